#pragma once
// Search and replace over the library tree, without widgets: the matching
// rules, "Find Next"/"Find Previous" walking the tree's nodes from the last
// search position, and replacing text in the entries of every Name node.
// The window binds the tree through TSearchHost and the search dialog
// through TSearchDialog; tests answer both with fakes.

#include <QHash>
#include <QString>
#include <QStringView>

class TOidData;
class TOidFile;

namespace oidwright {

class TEditorDialogs;

// What the search dialog holds: the texts, the searched fields (tried in
// this order) and the case option.
struct TSearchSettings {
    QString findtext;
    QString replacetext;
    bool inname = true;         // "Agent/Group/Name": the whole name with its "|"
    bool indescription = false; // "Description"
    bool inindicator = false;   // "Indicator"
    bool inunits = false;       // "Unit": the unit text
    bool inoid = false;         // "OID"
    bool casesensitive = false; // "Case Sensitive"
};

// A Find text prepared for many tests. Without case sensitivity only the
// letters A to Z are folded; an empty text is contained nowhere.
class TTextMatcher {
public:
    TTextMatcher(const QString &findtext, bool casesensitive);

    // Whether text contains the Find text.
    bool containedin(QStringView text) const;
    // text with every occurrence replaced by replacement, occurrences found
    // from left to right in the original text (inserted text is not searched
    // again). Sets *changed when something was replaced. An empty Find text
    // changes nothing.
    QString replacedin(const QString &text, const QString &replacement, bool *changed = nullptr) const;

private:
    // text as compared: itself, or folded into fscratch.
    QStringView compared(QStringView text) const;

    QString ffind; // folded unless case-sensitive
    bool fcasesensitive;
    mutable QString fscratch;
};

// Whether the entry matches: one of the chosen fields, tried in order,
// contains the Find text.
bool EntryMatches(const TOidData &entry, const TSearchSettings &settings, const TTextMatcher &matcher);
bool EntryMatches(const TOidData &entry, const TSearchSettings &settings);

// The tree as search and replace see it: its nodes in depth-first order
// (an Agent node, its first Group node, that group's Name nodes, the next
// Group node, ...), with the window state they use.
class TSearchHost {
public:
    virtual ~TSearchHost() = default;
    // Number of nodes of the tree.
    virtual qsizetype nodecount() const = 0;
    // The entry of the node at depth-first position pos when it is a Name node, else nullptr.
    virtual TOidData *nodeentry(qsizetype pos) const = 0;
    // `findpos` as a depth-first position, -1 for none.
    virtual qsizetype findpos() const = 0;
    virtual void setfindpos(qsizetype pos) = 0;
    // Selects the node as a click does (change guard, editor shows the entry).
    virtual void selectnode(qsizetype pos) = 0;
    // Gives an entry a new name (the one way the window renames entries).
    virtual void renameentry(TOidData &entry, const QString &name) = 0;
    // After a replace: the library counts as changed and the tree is rebuilt
    // (which forgets `findpos`).
    virtual void entriesreplaced() = 0;
    // Replaces the Find text in the entries of the tree's Name nodes;
    // returns the number of entries changed. By default ReplaceInEntries;
    // the window plans the change first, so that it can refuse it and undo it.
    virtual int replace(const TSearchSettings &settings);
};

// The next node from `from` (-1: the first node) in the given direction
// whose entry matches, or -1.
qsizetype FindNextEntry(const TSearchHost &tree, qsizetype from, bool forwards, const TSearchSettings &settings);

// Replaces the Find text in the chosen fields of the entry of every Name
// node, in tree order; entries without a node of their own stay as they
// are. Returns the number of entries changed. Does not rebuild anything.
int ReplaceInEntries(TSearchHost &tree, const TSearchSettings &settings);

// An entry with the Find text replaced in the chosen fields; *changed tells
// whether anything was replaced.
TOidData replacedentry(const TOidData &entry, const TSearchSettings &settings, const TTextMatcher &matcher,
                       bool *changed);

// Renames entries of one library given the entries themselves. The library
// renames by position, and finding an entry's position walks the library:
// once per entry of a replace over a large library that would cost the
// square of its size, so the positions are taken once and checked on use.
class TEntryRenamer {
public:
    explicit TEntryRenamer(TOidFile &lib) : flib(lib) {}
    // Gives `entry` the name; an entry the library does not hold is left alone.
    void rename(TOidData &entry, const QString &name);

private:
    TOidFile &flib;
    QHash<const TOidData *, int> fpositions;
};

// How the search dialog is shown.
enum class TSearchMode { find, replace };

// The search dialog, created once and kept for the whole run so that its
// texts and check marks stay as the user left them.
class TSearchDialog {
public:
    virtual ~TSearchDialog() = default;
    // Shows it modally for searching or replacing; true when closed with OK.
    virtual bool execute(TSearchMode mode) = 0;
    // Its present texts and check marks.
    virtual TSearchSettings settings() const = 0;
};

// The four commands of the Edit menu over one tree, one dialog and the
// window's message boxes.
class TSearchCommands {
public:
    TSearchCommands(TSearchHost &host, TSearchDialog &dialog, TEditorDialogs &dialogs)
        : fhost(host), fdialog(dialog), fdialogs(dialogs)
    {
    }

    // "Find...": the dialog for searching; on OK a search from the top.
    void FindActionExecute();
    // "Find Next" and "Find Previous": a search from `findpos` with the dialog's present settings.
    void FindNextActionExecute() { FindNext(true); }
    void FindPreviousActionExecute() { FindNext(false); }
    // "Replace...": the dialog for replacing; on OK the replacement, then `entriesreplaced`.
    void replacetext();

    // One search step; selects and keeps the node found, or reports the text as not found.
    void FindNext(bool forwards);

    // The message of a search that found nothing.
    static QString notfoundmessage(const QString &findtext);

private:
    TSearchHost &fhost;
    TSearchDialog &fdialog;
    TEditorDialogs &fdialogs;
};

} // namespace oidwright
