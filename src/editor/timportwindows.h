#pragma once
// The windows of an import run on screen: the progress window, the parse
// error dialog, the log window and a message box.

#include "editor/timportcommand.h"

class QWidget;

namespace oidwright {

class TEditorDialogs;
class TProgressForm;
class Tlogwindow;

class TImportWindows : public TImportUi {
public:
    // progress may be null (no progress shown); the others must outlive this.
    TImportWindows(QWidget *mainwindow, TProgressForm *progress, Tlogwindow &log, TEditorDialogs &dialogs);

    void showprogress() override;
    void hideprogress() override;
    void setprogresscaption(const QString &caption) override;
    void setprogresslabel(const QString &html) override;
    void setprogresscount(const QString &text) override;
    void processevents() override;
    void showmessage(const QString &text) override;
    TParseErrorAnswer askparseerror(const TParseErrorReport &report) override;
    void setlogtext(const QStringList &lines) override;
    void showlogmodal() override;

private:
    QWidget *fmainwindow;
    TProgressForm *fprogress;
    Tlogwindow &flog;
    TEditorDialogs &fdialogs;
};

} // namespace oidwright
