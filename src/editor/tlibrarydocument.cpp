/*
 * Holds one library together with its file name, undo history and modified state, and tells views
 * when any of it changes. Edits enter through pushedit and live on the undo stack as steps that
 * change the library between aboutToChange and libraryChanged. Replacing the whole library clears
 * that history first, since its steps belong to the old content. Loading and saving report failure
 * as message text, and an empty string means success.
 */
#include "editor/tlibrarydocument.h"

#include "oidlibrary/libraryload.h"
#include "proptables/zelproperty.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoCommand>
#include <QUndoStack>

namespace oidwright {

// Casting a pointer yields null on a mismatch, so the types with a message() of their own are
// tried in turn before what() is read as UTF-8.
QString libraryerror(const std::exception &e)
{
    if (const auto *f = dynamic_cast<const textfile::efileerror *>(&e))
        return f->message();
    if (const auto *x = dynamic_cast<const exmlerror *>(&e))
        return x->message();
    if (const auto *p = dynamic_cast<const epropertyerror *>(&e))
        return p->message();
    return QString::fromUtf8(e.what());
}

// One step of the history: the edit, done and undone on the document's library.
class TLibraryDocument::tstep : public QUndoCommand {
public:
    tstep(TLibraryDocument &doc, const QString &text, TLibraryEdit edit, bool applied)
        : QUndoCommand(text), fdoc(doc), fedit(std::move(edit)), fskip(applied)
    {
    }
    void redo() override
    {
        // QUndoStack::push calls redo() at once, which would apply an edit the library already
        // holds a second time. The flag is used up here, so a redo after an undo does apply it.
        if (fskip) { // the library holds it already: only the views follow
            fskip = false;
            emit fdoc.libraryChanged(fedit.changesnames());
            return;
        }
        emit fdoc.aboutToChange();
        fedit.redo(fdoc.oidlist);
        emit fdoc.libraryChanged(fedit.changesnames());
    }
    void undo() override
    {
        emit fdoc.aboutToChange();
        fedit.undo(fdoc.oidlist);
        emit fdoc.libraryChanged(fedit.changesnames());
    }

private:
    TLibraryDocument &fdoc;
    TLibraryEdit fedit;
    bool fskip;
};

TLibraryDocument::TLibraryDocument(QObject *parent) : QObject(parent), fstack(new QUndoStack(this))
{
    setObjectName(QStringLiteral("LibraryDocument"));
    // Undo and redo can reach or leave the saved state without setchanged being called.
    connect(fstack, &QUndoStack::cleanChanged, this, [this] { emitchanged(); });
}

TLibraryDocument::~TLibraryDocument()
{
    // The steps refer to the library: they go first.
    fstack->clear();
}

bool TLibraryDocument::changed() const
{
    // Saving after three steps and undoing one makes this true, and redoing it makes it false
    // again; fdirty stays set whatever the history does.
    return fdirty || !fstack->isClean();
}

void TLibraryDocument::setchanged(bool changed)
{
    // Set before setClean, whose cleanChanged signal runs emitchanged at once and must see the new
    // value; the call below then finds nothing new to report.
    fdirty = changed;
    if (!changed)
        fstack->setClean();
    emitchanged();
}

void TLibraryDocument::emitchanged()
{
    const bool now = changed();
    if (now == flastchanged)
        return;
    flastchanged = now;
    emit changedChanged(now);
}

bool TLibraryDocument::pushedit(const QString &text, TLibraryEdit edit, bool applied)
{
    // An empty edit leaves no step behind that would undo nothing.
    if (edit.empty())
        return false;
    fstack->push(new tstep(*this, text, std::move(edit), applied));
    return true;
}

void TLibraryDocument::newlibrary()
{
    emit aboutToChange();
    fstack->clear();
    oidlist.clear();
    filename.clear();
    setchanged(false);
    emit libraryChanged(true);
}

QString TLibraryDocument::open(const QString &file)
{
    // Loaded into a library of its own, so a failure leaves the current content, history and file
    // name untouched.
    TOidFile loaded;
    if (const std::optional<tlibraryfault> f = loadlibraryfile(loaded, file)) {
        QString message = f->message;
        // A refusal of a file that is no library does not say which file.
        const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        if (!message.contains(shown) && !message.contains(file))
            message = shown + QStringLiteral(":\n") + message;
        return message;
    }
    emit aboutToChange();
    fstack->clear();
    oidlist.takeall(loaded);
    filename = QFileInfo(file).absoluteFilePath();
    setchanged(false);
    emit libraryChanged(true);
    return {};
}

QString TLibraryDocument::save(const QString &file, bool becomesfile)
{
    try {
        oidlist.savetofile(file, false);
    } catch (const std::exception &e) {
        return libraryerror(e);
    }
    // Saving a copy keeps the old name and modified state, and a failed save returns before
    // reaching this.
    if (becomesfile) {
        filename = QFileInfo(file).absoluteFilePath();
        setchanged(false);
    }
    return {};
}

QString TLibraryDocument::savepartial(const QString &file, const QList<const TOidData *> &entries) const
{
    TOidFile part;
    for (const TOidData *e : entries) {
        auto *copy = new TOidData(*e);
        part.add(copy);
        if (!copy->lookupname.isEmpty()) {
            // Asked of the partial library, where creating the missing table is wanted.
            TZelProperty *table = part.Lookups.getitem(copy->lookupname);
            // Only read the full library's table: asking its map for a
            // missing name would add an empty table to it.
            if (oidlist.Lookups.IndexOf(copy->lookupname) >= 0)
                table->Assign(*oidlist.Lookups.getproperties(oidlist.Lookups.IndexOf(copy->lookupname)));
        }
    }
    try {
        part.savetofile(file, false);
    } catch (const std::exception &e) {
        return libraryerror(e);
    }
    return {};
}

QString TLibraryDocument::title(const QString &caption) const
{
    // "[*]" in a title is Qt's placeholder for the modified mark; doubled it
    // shows as written.
    QString name = filename;
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    QString shown = caption;
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // Only this last mark stays single, so "a[*].x" gives "a[*][*].x[*]" after the caption.
    return shown + name + QStringLiteral("[*]");
}

int TLibraryDocument::indexof(const TOidData *entry) const
{
    // Compares addresses, so a copy with equal content is not found; null and unknown entries both
    // give -1.
    return entry ? int(oidlist.Data().indexOf(const_cast<TOidData *>(entry))) : -1;
}

} // namespace oidwright
