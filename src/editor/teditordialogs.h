#pragma once
// What the importer's window asks of the user or tells in a box of its own,
// behind one interface so that tests answer with a recording fake instead of
// a real dialog. Features with a dialog of their own (search, parse error)
// keep their own small interface beside their logic object.

#include <QString>
#include <QStringList>

class QWidget;

namespace oidwright {

// The answer to a question with the buttons Yes, No and Cancel. A box closed
// in any other way answers cancel.
enum class TAnswer { yes, no, cancel };

// One file dialog: where it opens, what it suggests and which file types it
// offers.
struct TFileDialogSetup {
    QString title;            // empty: the platform's default caption
    QString startfolder;      // folder the dialog opens in
    QString suggestedname;    // file name shown at start (save dialogs)
    // File types in order, each the caption shown followed by its patterns in
    // parentheses: "Zelquor SNMP Library (*.oidlib)" shows "Zelquor SNMP Library".
    QStringList filters;
    QString defaultsuffix;    // added to a name typed without one, no dot ("oidlib")
};

class TEditorDialogs {
public:
    virtual ~TEditorDialogs() = default;

    // A warning with Yes, No and Cancel (unsaved changes).
    virtual TAnswer askwarning(const QString &text) = 0;
    // A confirmation with Yes, No and Cancel (unapplied edits).
    virtual TAnswer askconfirmation(const QString &text) = 0;
    // An information box with OK (a refused file, a search that found nothing).
    virtual void showinformation(const QString &text) = 0;
    // An error box with OK (a failed save or write).
    virtual void showerror(const QString &text) = 0;
    // A warning box with OK (a file that could not be opened).
    virtual void showwarning(const QString &text) { showinformation(text); }
    // A question with Yes and No before a step that changes or replaces
    // much; its default answer (Enter, Escape, closing the box) is No.
    // True only for Yes.
    virtual bool askdestructive(const QString &text) { return askconfirmation(text) == TAnswer::yes; }

    // The file the user picks to open, or an empty text when cancelled.
    virtual QString chooseopenfile(const TFileDialogSetup &setup) = 0;
    // The files the user picks to open (several at once), or none when cancelled.
    virtual QStringList chooseopenfiles(const TFileDialogSetup &setup) = 0;
    // The file the user names to save to, or an empty text when cancelled.
    virtual QString choosesavefile(const TFileDialogSetup &setup) = 0;

    // Opens a document with the system's default handler; false when that failed.
    virtual bool opendocument(const QString &path) = 0;
};

} // namespace oidwright
