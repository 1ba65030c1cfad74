#pragma once
// Fakes for the search tests: the tree as a list of nodes, the search
// dialog and the window's message boxes, each recording what it was asked.

#include "editor/searchreplace.h"
#include "editor/teditordialogs.h"
#include "htmlexport/htmlpage.h"
#include "oidlibrary/toidfile.h"

#include <QApplication>
#include <QList>
#include <QStringList>

namespace searchtest {

using namespace oidwright;

// The application object widget tests need, made once.
inline void ensureapp()
{
    if (qApp)
        return;
    static int argc = 1;
    static char name[] = "editor_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The tree as the window builds it: Agent, Group and Name nodes in
// depth-first order, a Name node only where the name differs from the
// entry before it.
class tfaketree : public TSearchHost {
public:
    explicit tfaketree(TOidFile &lib) : flib(lib), frenamer(lib) { build(); }

    void build()
    {
        nodes.clear();
        ffindpos = -1;
        QString agent, group, name;
        bool first = true;
        for (TOidData *e : flib.Data()) {
            const htmlexport::tnameparts p = htmlexport::splitname(e->name);
            const bool newagent = first || p.agent != agent;
            const bool newgroup = newagent || p.group != group;
            if (newagent)
                nodes.push_back(nullptr);
            if (newgroup)
                nodes.push_back(nullptr);
            if (newgroup || p.name != name)
                nodes.push_back(e);
            agent = p.agent;
            group = p.group;
            name = p.name;
            first = false;
        }
    }

    qsizetype nodecount() const override { return nodes.size(); }
    TOidData *nodeentry(qsizetype pos) const override { return nodes.at(pos); }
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
    QString selectedname() const { return selected.isEmpty() ? QString() : nodes.at(selected.last())->name; }

    QList<TOidData *> nodes;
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

class trecordingdialogs : public TEditorDialogs {
public:
    TAnswer askwarning(const QString &) override { return TAnswer::cancel; }
    TAnswer askconfirmation(const QString &) override { return TAnswer::cancel; }
    void showinformation(const QString &text) override { informations << text; }
    void showerror(const QString &text) override { errors << text; }
    QString chooseopenfile(const TFileDialogSpec &) override { return {}; }
    QStringList chooseopenfiles(const TFileDialogSpec &) override { return {}; }
    QString choosesavefile(const TFileDialogSpec &) override { return {}; }
    bool opendocument(const QString &path) override
    {
        opened << path;
        return true;
    }

    QStringList informations;
    QStringList errors;
    QStringList opened;
};


inline TSearchSettings findsettings(const QString &text, bool casesensitive = false)
{
    TSearchSettings s;
    s.findtext = text;
    s.casesensitive = casesensitive;
    return s;
}

} // namespace searchtest
