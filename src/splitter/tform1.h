#pragma once
// The splitter's window. It only passes input to TModuleSplitter and shows
// its messages; the file dialog and error boxes go through TSplitterDialogs.

#include "splitter/tmodulesplitter.h"
#include "splitter/tsplitterdialogs.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace modcleaver {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Without dialogs the window uses real ones (TWidgetDialogs).
    explicit TForm1(std::unique_ptr<TSplitterDialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    // Reads and checks path, showing the outcome (the window's own "open").
    void AnalyseFile(const QString &path);

    const TModuleSplitter &splitter() const { return fsplitter; }

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *Button3 = nullptr;

public slots:
    void Button1Click();
    void OkButtonClick();
    void Button3Click();

private:
    void FormCreate();
    void showmessages();

    TModuleSplitter fsplitter;
    std::unique_ptr<TSplitterDialogs> fdialogs;
};

} // namespace modcleaver
