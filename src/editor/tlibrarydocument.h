#pragma once
// The library the importer's window edits, without any widget: the entries,
// the file they came from, whether they hold unsaved changes, the undo
// history, and the file commands' work (new, open, save, partial save, save
// for the server). The window shows it; tests and benchmarks use it
// directly.
//
// Every change of the library goes through `pushedit` as one step of the
// undo stack; the changed flag follows the stack's clean state (saving marks
// it clean, undoing back to it clears the flag).

#include "editor/tlibraryedit.h"
#include "oidlibrary/toidfile.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QUndoStack;

namespace oidwright {

class TLibraryDocument : public QObject {
    Q_OBJECT
public:
    explicit TLibraryDocument(QObject *parent = nullptr);
    ~TLibraryDocument() override;

    // The library being edited. Change it through `pushedit`; code that
    // changes it directly (an import run) takes a TLibrarySnapshot first and
    // hands its difference to `pushedit` with `applied` set.
    TOidFile oidlist;
    // Full path of the library's file; empty when never saved.
    QString filename;

    // The library holds changes made since it was opened, created or saved.
    bool changed() const;
    // Marks the present state as unsaved (true) or as the saved one (false).
    void setchanged(bool changed);

    // The undo history; its actions and texts serve the Edit menu.
    QUndoStack &undostack() { return *fstack; }

    // Adds one undoable step named `text` (the Edit menu shows "Undo text")
    // and does it, unless `applied` says the library holds it already. An
    // empty step is not added. Returns false for an empty step.
    //
    // This is the one public way to change entries: fill a TLibraryEdit with
    // the entries to give new values (`replaced`, positions before the step),
    // to remove (`removed`, positions before the step) and to insert
    // (`inserted`, positions after the step), all ascending.
    bool pushedit(const QString &text, TLibraryEdit edit, bool applied = false);

    // An empty library without file; the history is cleared.
    void newlibrary();
    // Reads `file` into a library of its own; only when that succeeded it
    // replaces the open one (history cleared, file name set, unchanged).
    // Returns the empty text, or the reason, naming the file.
    QString open(const QString &file);
    // Writes the library to `file`; on success marks it saved under that
    // name when `becomesfile` (Save, Save As), else leaves name and flag
    // (a copy elsewhere). Returns the empty text or the error.
    QString save(const QString &file, bool becomesfile = true);
    // Writes the given entries (library order) with the lookup tables they
    // use to `file`. Returns the empty text or the error.
    QString savepartial(const QString &file, const QList<const TOidData *> &entries) const;

    // The window's title for `caption` ("... - "): caption + file name and
    // the modified mark placeholder "[*]" (a "[*]" in the name shows as written).
    QString title(const QString &caption) const;

    // The position of an entry the library holds, or -1.
    int indexof(const TOidData *entry) const;

signals:
    // Before and after a step is done or undone, and after the library was
    // replaced (new, open): views that refer to entries drop them before,
    // and rebuild after.
    void aboutToChange();
    void libraryChanged(bool nameschanged);
    // The changed flag flipped.
    void changedChanged(bool changed);

private:
    class tstep;
    void emitchanged();

    QUndoStack *fstack;
    bool fdirty = false;  // changed outside the history (no clean state to return to)
    bool flastchanged = false;
};

// The message of a library file that could not be read or written.
QString libraryerror(const std::exception &e);

} // namespace oidwright
