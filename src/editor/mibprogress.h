#pragma once
// The progress window of an import: a small window without title-bar buttons
// that stays on top, centred on the main window, with one label that renders
// simple HTML.

#include <QWidget>

class QLabel;

namespace oidwright {

class TProgressForm : public QWidget {
    Q_OBJECT
public:
    // mainwindow: the window it is centred on (may be null: then the screen).
    explicit TProgressForm(QWidget *mainwindow = nullptr);

    // Shows the window centred on the main window, in front of it.
    void showcentred();
    void setlabel(const QString &html);
    QString label() const;
    // The small line under the label: which file of the run is imported.
    void setcount(const QString &text);
    QString count() const;

    QLabel *Label1 = nullptr;
    QLabel *CountLabel = nullptr;

private:
    void centre();

    QWidget *fmainwindow;
    QString flabel;
};

} // namespace oidwright
