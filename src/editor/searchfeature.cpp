/*
 * Connects the main window with the search and replace commands. One feature object per window,
 * made at first use, holds the host through which the commands reach the tree and the library, and
 * the commands built on that host and a dialog. The form's search handlers fetch this object and
 * forward to it, while the HTML and help handlers call functions of their own. A replacement is
 * first planned on copies, then checked for name collisions, and reaches the document as a single
 * edit.
 */
#include "editor/searchfeature.h"

#include "editor/helpandpage.h"
#include "editor/tform1.h"
#include "editor/tsearchdlg.h"
#include "oidlibrary/toidfile.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace oidwright {

// The window's tree, `findpos` and library as search and replace use them.
class TSearchFeature::thost : public TSearchHost {
public:
    explicit thost(TForm1 &window) : fwindow(window), frenamer(window.document().oidlist) {}

    qsizetype nodecount() const override { return fwindow.treemodel().nodecount(); }
    TOidData *nodeentry(qsizetype pos) const override { return fwindow.treemodel().entry(int(pos)); }
    qsizetype findpos() const override { return fwindow.findpos; }
    void setfindpos(qsizetype pos) override { fwindow.findpos = int(pos); }
    void selectnode(qsizetype pos) override { fwindow.selectnode(int(pos)); }
    void renameentry(TOidData &entry, const QString &name) override { frenamer.rename(entry, name); }
    void entriesreplaced() override
    {
        fwindow.findpos = -1;
        // The panel would otherwise show the old texts, and "Apply" would
        // write them back over the replacement.
        fwindow.refreshshownentry();
    }
    int replace(const TSearchSettings &settings) override;

private:
    TForm1 &fwindow;
    TEntryRenamer frenamer;
};

QString TSearchFeature::collisionquestion(int count, const QStringList &examples)
{
    return QStringLiteral("This replacement would give %1 entries the name of another entry, for instance:\n\n%2\n\n"
                          "A library keeps one entry per name: the others would be lost when it is opened again.\n"
                          "Replace anyway?")
        .arg(count)
        .arg(examples.join(u'\n'));
}

int TSearchFeature::thost::replace(const TSearchSettings &settings)
{
    if (settings.findtext.isEmpty())
        return 0;
    // Planned on copies: nothing changes before the user has seen what would collide.
    TLibraryDocument &doc = fwindow.document();
    const QList<TOidData *> &entries = doc.oidlist.Data();
    // The edit addresses entries by their index in the library, but the loop below walks the tree,
    // so each entry's index is looked up here.
    QHash<const TOidData *, int> positions;
    positions.reserve(entries.size());
    for (int i = 0; i < int(entries.size()); ++i)
        positions.insert(entries.at(i), i);
    const TTextMatcher matcher(settings.findtext, settings.casesensitive);
    TLibraryEdit edit;
    QSet<const TOidData *> seen;
    const TLibraryTreeModel &tree = fwindow.treemodel();
    for (int node = 0; node < tree.nodecount(); ++node) {
        // Nodes without an entry are passed over, and an entry that several nodes show is planned
        // once.
        const TOidData *e = tree.entry(node);
        if (!e || seen.contains(e))
            continue;
        seen.insert(e);
        bool changed = false;
        TOidData after = replacedentry(*e, settings, matcher, &changed);
        if (changed)
            edit.replaced.push_back({positions.value(e), *e, std::move(after)});
    }
    // The changes were collected in tree order; sorting puts them in library order, which also
    // decides the examples the question shows.
    std::sort(edit.replaced.begin(), edit.replaced.end(),
              [](const auto &a, const auto &b) { return a.index < b.index; });
    // The names after the replacement: any held by more than one entry collides.
    QHash<QString, int> names;
    names.reserve(entries.size());
    // Holds pointers to names inside the library and inside edit.replaced, so neither list may
    // grow, shrink or be reordered until the names are counted.
    std::vector<const QString *> finalnames(std::size_t(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i)
        finalnames[std::size_t(i)] = &entries.at(i)->name;
    for (const auto &r : edit.replaced)
        finalnames[std::size_t(r.index)] = &r.after.name;
    for (const QString *n : finalnames)
        ++names[*n];
    int collisions = 0;
    QStringList examples;
    for (const auto &r : edit.replaced) {
        // Only entries whose own name changes count, not duplicates that were there before. With
        // a, b and c, renaming a to b makes b occur twice and counts one collision; renaming b to
        // d in the same run leaves none. The count covers all collisions, the examples stop at
        // five.
        if (r.after.name != r.before.name && names.value(r.after.name) > 1) {
            ++collisions;
            if (examples.size() < 5)
                examples << QStringLiteral("%1  ->  %2").arg(r.before.name, r.after.name);
        }
    }
    // Without collisions no question is asked. A refusal returns before the edit is pushed, so the
    // library stays as it was.
    if (collisions > 0 && !fwindow.dialogs().askdestructive(collisionquestion(collisions, examples))) {
        fwindow.flashstatus(QStringLiteral("Nothing replaced"));
        return 0;
    }
    // Taken before the edit is moved into the document, after which its list can no longer be
    // relied on.
    const int count = int(edit.replaced.size());
    doc.pushedit(QStringLiteral("Replace"), std::move(edit));
    fwindow.flashstatus(count == 1 ? QStringLiteral("1 entry changed") : QStringLiteral("%1 entries changed").arg(count));
    return count;
}

TSearchFeature::TSearchFeature(TForm1 &window) : QObject(&window), fhost(std::make_unique<thost>(window))
{
    setObjectName(QStringLiteral("SearchFeature"));
    auto *dlg = new Tsearchdlg(&window);
    dlg->setObjectName(QStringLiteral("searchdlg"));
    // The window owns this dialog as its child; fowneddialog takes part only once setdialog
    // supplies another.
    fdialog = dlg;
    fcommands = std::make_unique<TSearchCommands>(*fhost, *fdialog, window.dialogs());
}

// Defined here because deleting the host through its unique_ptr needs the complete type of thost.
TSearchFeature::~TSearchFeature() = default;

TSearchFeature &TSearchFeature::of(TForm1 &window)
{
    // The lookup goes by type, as no name is given. A new feature becomes the window's child, so
    // the next call finds it.
    if (auto *feature = window.findChild<TSearchFeature *>(QString(), Qt::FindDirectChildrenOnly))
        return *feature;
    return *new TSearchFeature(window);
}

void TSearchFeature::setdialog(std::unique_ptr<TSearchDialog> dialog)
{
    fowneddialog = std::move(dialog);
    fdialog = fowneddialog.get();
    // The former commands were built on the former dialog, so they are made anew. The cast holds
    // because the constructor takes a TForm1 as parent.
    fcommands = std::make_unique<TSearchCommands>(*fhost, *fdialog, static_cast<TForm1 *>(parent())->dialogs());
}

// The Edit menu's search commands, "Write to HTML" and "Help...".

void TForm1::FindActionExecute()
{
    TSearchFeature::of(*this).commands().FindActionExecute();
}

void TForm1::FindNextActionExecute()
{
    TSearchFeature::of(*this).commands().FindNextActionExecute();
}

void TForm1::FindPreviousActionExecute()
{
    TSearchFeature::of(*this).commands().FindPreviousActionExecute();
}

void TForm1::replacetext()
{
    TSearchFeature::of(*this).commands().replacetext();
}

void TForm1::writehtml()
{
    writehtmlpage(document().oidlist, htmlpagepath(programfolder()), dialogs());
}

void TForm1::showhelp()
{
    openhelppage(programfolder(), dialogs());
}

} // namespace oidwright
