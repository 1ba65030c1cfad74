/*
 * Forwards what an import run wants shown to the widgets that show it, keeping no state of its own
 * beyond the pointers and references passed in, so the order of calls is entirely up to
 * TImportCommand.
 */
#include "editor/timportwindows.h"

#include "editor/mibprogress.h"
#include "editor/parseerror.h"
#include "editor/showlogv2.h"
#include "editor/teditordialogs.h"

#include <QCoreApplication>

namespace oidwright {

TImportWindows::TImportWindows(QWidget *mainwindow, TProgressForm *progress, Tlogwindow &log,
                               TEditorDialogs &dialogs)
    : fmainwindow(mainwindow), fprogress(progress), flog(log), fdialogs(dialogs)
{
}

void TImportWindows::showprogress()
{
    if (fprogress)
        fprogress->showcentred();
}

void TImportWindows::hideprogress()
{
    if (fprogress)
        fprogress->hide();
}

void TImportWindows::setprogresscaption(const QString &caption)
{
    if (fprogress)
        fprogress->setWindowTitle(caption);
}

void TImportWindows::setprogresslabel(const QString &html)
{
    if (fprogress)
        fprogress->setlabel(html);
}

void TImportWindows::setprogresscount(const QString &text)
{
    if (fprogress)
        fprogress->setcount(text);
}

void TImportWindows::processevents()
{
    // Slots and event handlers run inside this call, in the middle of an import, so a caller must
    // expect state they can reach to differ on return.
    QCoreApplication::processEvents();
}

void TImportWindows::showmessage(const QString &text)
{
    fdialogs.showinformation(text);
}

TParseErrorAnswer TImportWindows::askparseerror(const TParseErrorReport &report)
{
    // The namespace has to be spelled out: the bare name would find this member, which hides the
    // free function and takes no parent window.
    return oidwright::askparseerror(fmainwindow, report);
}

void TImportWindows::setlogtext(const QStringList &lines)
{
    flog.setlines(lines);
}

void TImportWindows::showlogmodal()
{
    // The window may be open on its own already ("Show Import Log...").
    flog.hide();
    flog.exec();
}

} // namespace oidwright
