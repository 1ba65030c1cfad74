#pragma once
// Fakes for the search tests: the tree model with the search state and the search
// dialog, each recording what it was asked. The window's message boxes are
// the shared recording fake (editortesthelpers.h).

#include "editor/searchreplace.h"
#include "editor/tlibrarytree.h"
#include "oidlibrary/toidfile.h"
#include "editortesthelpers.h"

#include <QList>
#include <QStringList>

namespace searchtest {

using namespace oidwright;
using trecordingdialogs = editortest::TRecordingDialogs;
using editortest::ensureapplication;

// The window's tree model with the window's search state around it.
class tfaketree : public TSearchHost {
public:
    explicit tfaketree(TOidFile &lib) : flib(lib), frenamer(lib) { build(); }

    void build()
    {
        model.build(flib);
        ffindpos = -1;
    }

    qsizetype nodecount() const override { return model.nodecount(); }
    TOidData *nodeentry(qsizetype pos) const override { return model.entry(int(pos)); }
    qsizetype findpos() const override { return ffindpos; }
    void setfindpos(qsizetype pos) override { ffindpos = pos; }
    void selectnode(qsizetype pos) override { selected << pos; }
    void renameentry(TOidData &entry, const QString &name) override
    {
        frenamer.rename(entry, name);
        ++renames;
    }
    void entriesreplaced() override
    {
        ++replacedcalls;
        build();
    }

    // The name of the entry selected last, or "" when nothing was selected.
    QString selectedname() const { return selected.isEmpty() ? QString() : model.entry(int(selected.last()))->name; }

    TLibraryTreeModel model;
    QList<qsizetype> selected;
    int renames = 0;
    int replacedcalls = 0;

private:
    TOidFile &flib;
    TEntryRenamer frenamer;
    qsizetype ffindpos = -1;
};

class tfakesearchdialog : public TSearchDialog {
public:
    bool execute(TSearchMode mode) override
    {
        modes << mode;
        return answer;
    }
    TSearchSettings settings() const override { return s; }

    TSearchSettings s;
    bool answer = true;
    QList<TSearchMode> modes;
};



inline TSearchSettings findsettings(const QString &text, bool casesensitive = false)
{
    TSearchSettings s;
    s.findtext = text;
    s.casesensitive = casesensitive;
    return s;
}

} // namespace searchtest
