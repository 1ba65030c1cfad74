// The window's import, update, comparison, log and About commands, and its
// progress and status channels: TForm1's side of TImportCommand,
// TUpdateCommand and the import windows.

#include "editor/about.h"
#include "editor/mibprogress.h"
#include "editor/showlogv2.h"
#include "editor/teditorsettings.h"
#include "editor/tform1.h"
#include "editor/timportcommand.h"
#include "editor/timportwindows.h"
#include "editor/tlogsaver.h"
#include "editor/tupdatereviewdlg.h"
#include "editor/updatecommand.h"
#include "oidlibrary/libraryupdate.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QScopeGuard>

namespace oidwright {

namespace {

// The import's windows and run, kept as a child of the main window (made at
// the first import or "Show Import Log...").
class TImportFeature : public QObject {
public:
    explicit TImportFeature(TForm1 &form)
        : QObject(&form),
          fform(form),
          saver(form.dialogs(), TForm1::programfolder()),
          progress(new TProgressForm(&form)),
          log(new Tlogwindow(saver, &form)),
          windows(&form, progress, *log, form.dialogs()),
          command(form.document().oidlist, windows, TForm1::programfolder())
    {
        setObjectName(QStringLiteral("ImportFeature"));
    }

    // While a run lasts, the main window takes no clicks, keys, shortcuts or
    // close requests: the import replaces entries the tree and the editor
    // panel refer to, and pending events run at every progress step. It
    // still repaints and scrolls; the progress window, the parse error dialog
    // and the log window are windows of their own and work as usual.
    void blockinput(bool on)
    {
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

    TForm1 &fform;
    TLogSaver saver;
    TProgressForm *progress;
    Tlogwindow *log;
    TImportWindows windows;
    TImportCommand command;
    bool updating = false; // an update's scratch import, or a review, is running

    // An import or an update runs: no other may start (a drop still reaches
    // the window while its input is blocked).
    bool busy() const { return command.running() || updating; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return inmainwindow(watched);
        case QEvent::Close:
            // A close event left accepted would close the window all the same.
            if (watched != &fform)
                return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    bool inmainwindow(QObject *o) const
    {
        // Actions are no widgets: their parent tells where they belong.
        while (o && !o->isWidgetType())
            o = o->parent();
        return o && static_cast<QWidget *>(o)->window() == &fform;
    }
};

TImportFeature *existingfeature(TForm1 &form)
{
    return form.findChild<TImportFeature *>(QStringLiteral("ImportFeature"), Qt::FindDirectChildrenOnly);
}

TImportFeature &feature(TForm1 &form)
{
    if (TImportFeature *f = existingfeature(form))
        return *f;
    return *new TImportFeature(form);
}

} // namespace

void TForm1::importmibfiles()
{
    TImportFeature &f = feature(*this);
    if (f.busy())
        return;
    fcurrentmibfile.clear();
    f.command.clearcurrentmibfile();
    const QStringList files = dialogs().chooseopenfiles(mibfiledialogsetup(mibpath));
    if (files.isEmpty())
        return;
    ImportFiles(files);
}

void TForm1::ImportFiles(const QStringList &files)
{
    TImportFeature &f = feature(*this);
    if (f.busy() || files.isEmpty())
        return;
    mibpath = folderprefix(files.first());
    settings().writeimporter(QStringLiteral("mibpath"), mibpath);

    f.blockinput(true);
    const auto unblock = qScopeGuard([&f] { f.blockinput(false); });
    // The run changes the library directly; what it replaced and added
    // becomes one undoable step.
    const TLibrarySnapshot before(document().oidlist);
    f.command.run(files);
    ShowLogAction->setEnabled(true);
    fcurrentmibfile = f.command.currentmibfile();
    // Imported entries may have replaced the one the panel showed.
    ShowEntry(TEditorState::none);
    if (!document().pushedit(QStringLiteral("Import"), before.difference(document().oidlist), true))
        BuildTree();
    scheduleupdate();
}

void TForm1::updatefrommib()
{
    TImportFeature &f = feature(*this);
    if (f.busy())
        return;
    const QStringList files = dialogs().chooseopenfiles(mibfiledialogsetup(mibpath));
    if (files.isEmpty())
        return;
    mibpath = folderprefix(files.first());
    settings().writeimporter(QStringLiteral("mibpath"), mibpath);

    std::optional<tupdateedits> edits;
    {
        f.blockinput(true);
        f.updating = true;
        const auto unblock = qScopeGuard([&f] {
            f.updating = false;
            f.blockinput(false);
        });
        // The files are imported into a library of their own; the review
        // then tells what would change here. Nothing changes until Apply.
        TUpdateReviewDlg review(this);
        edits = TUpdateCommand(document().oidlist, f.windows, review, programfolder()).update(files);
        ShowLogAction->setEnabled(true);
    }
    if (!edits || edits->isEmpty()) {
        scheduleupdate();
        return;
    }
    // The edits free entries the tree and the panel refer to: both let go
    // first, the tree remembering where the user was. The change becomes
    // one undoable step, as an import does.
    ShowEntry(TEditorState::none);
    libraryabouttochange();
    const TLibrarySnapshot before(document().oidlist);
    applyedits(document().oidlist, *edits);
    if (!document().pushedit(QStringLiteral("Update from MIB"), before.difference(document().oidlist), true))
        librarychanged();
    scheduleupdate();
}

void TForm1::comparewithlibrary()
{
    TImportFeature &f = feature(*this);
    if (f.busy())
        return;
    const QString file = dialogs().chooseopenfile(librarysetup(oidpath));
    if (file.isEmpty())
        return;
    rememberoidpath(file);
    f.updating = true;
    const auto done = qScopeGuard([&f] { f.updating = false; });
    // Read only: the window shows the differences and changes nothing.
    TUpdateReviewDlg review(this);
    TUpdateCommand(document().oidlist, f.windows, review, programfolder()).compare(file);
}

void TForm1::showimportlog()
{
    // Before any import there is no log to show.
    if (!ShowLogAction->isEnabled())
        return;
    feature(*this).log->showorraise();
}

void TForm1::aboutbox()
{
    showabout(this, aboutstring);
}

void TForm1::ImportProgress(const void *sender, const QString &message, const QString &detail)
{
    // Before the first import there is no progress window to update.
    if (TImportFeature *f = existingfeature(*this))
        f->command.ImportProgress(sender, message, detail);
}

void TForm1::ImportStatus(const void *sender, const QString &text)
{
    if (TImportFeature *f = existingfeature(*this))
        f->command.ImportStatus(sender, text);
}

} // namespace oidwright
