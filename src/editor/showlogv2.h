#pragma once
// The import log window: the summary of an import run, or the status lines
// of the last one, which the user may edit and save.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace oidwright {

class TLogSaver;

class Tlogwindow : public QDialog {
    Q_OBJECT
public:
    // saver: what "Save..." does; it must outlive the window.
    explicit Tlogwindow(TLogSaver &saver, QWidget *parent = nullptr);

    // The text: each line followed by a line break, as a text of lines reads.
    void setlines(const QStringList &lines);
    QString text() const;
    // Shows the window without making it modal, or brings it forward.
    void showorraise();

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button2 = nullptr; // "Save..."
    QPushButton *Button1 = nullptr; // "Close"

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void filltext() const;

    TLogSaver &fsaver;
    mutable QStringList flines;
    mutable bool fpending = false;
};

} // namespace oidwright
