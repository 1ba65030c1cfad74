// The importer window's tree at the scale of a large library: 100,000 entries
// (10 agents x 100 groups x 100 names, each agent in five runs that are not
// next to each other). Side by side: the tree model alone, the window's
// BuildTree (model and view), and the stock QTreeWidget building the same
// nodes, the peer that the model replaces. Selecting a Name node and showing
// its entry is timed in the window.
//
//   editor_bench [benchmark flags]      (runs offscreen; no display needed)
//
// Targets: BuildTree <= 0.5 s and <= 100 MB beyond the library ("tree_MB":
// heap bytes in use after the first build less those before it, library
// already built); select <= 10 ms. Editing at that scale: undo and redo of a
// Replace over every name <= 1 s each (document alone, and in the window with
// the rebuild that keeps the user's place, two steps per iteration); the
// rebuild after a step keeps the place within BuildTree's 0.5 s; an import
// step's memory grows with what the import replaced and added (per_entry_KB
// stays the same from 100 to 10,000 touched entries, far below library_MB).

#include "editor/teditordialogs.h"
#include "editor/teditorsettings.h"
#include "editor/tform1.h"
#include "editor/tlibrarydocument.h"
#include "editor/tlibraryedit.h"
#include "editor/tlibrarytree.h"
#include "oidlibrary/toidfile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace {

constexpr int rounds = 5, agents = 10, groupsperround = 20, names = 100;

void filllibrary(TOidFile &lib)
{
    for (int round = 0; round < rounds; ++round)
        for (int a = 0; a < agents; ++a)
            for (int g = round * groupsperround; g < (round + 1) * groupsperround; ++g)
                for (int n = 0; n < names; ++n) {
                    auto *e = new TOidData;
                    e->name = QStringLiteral("AGENT%1-MIB|group number %2|object name %3").arg(a).arg(g).arg(n);
                    e->oid = QStringLiteral("1.3.6.1.4.1.64999.%1.%2.%3").arg(a).arg(g).arg(n);
                    e->description = QStringLiteral("Description of object %1\r\nsecond line").arg(n);
                    lib.insert(lib.count(), e);
                }
}

// Bytes in use on the C library's heap (this program does not link the
// programs' heap policy, so every allocation, Qt's included, lands there).
double committedmb()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Answers nothing: the benchmarks never ask.
struct tsilentdialogs : oidwright::TEditorDialogs {
    oidwright::TAnswer askwarning(const QString &) override { return oidwright::TAnswer::no; }
    oidwright::TAnswer askconfirmation(const QString &) override { return oidwright::TAnswer::no; }
    void showinformation(const QString &) override {}
    void showerror(const QString &) override {}
    QString chooseopenfile(const oidwright::TFileDialogSetup &) override { return {}; }
    QStringList chooseopenfiles(const oidwright::TFileDialogSetup &) override { return {}; }
    QString choosesavefile(const oidwright::TFileDialogSetup &) override { return {}; }
    bool opendocument(const QString &) override { return false; }
};

struct twindow {
    QTemporaryDir dir;
    std::unique_ptr<oidwright::TForm1> form;
    twindow()
    {
        form = std::make_unique<oidwright::TForm1>(
            std::make_unique<tsilentdialogs>(),
            std::make_unique<oidwright::TEditorSettings>(dir.filePath("i.ini"), dir.filePath("s.ini")));
        form->show();
        filllibrary(form->document().oidlist);
    }
};

void BM_TreeModelBuild(benchmark::State &state)
{
    TOidFile lib;
    filllibrary(lib);
    oidwright::TLibraryTreeModel model;
    const double before = committedmb();
    model.build(lib);
    state.counters["tree_MB"] = committedmb() - before;
    for (auto _ : state)
        model.build(lib);
    state.counters["nodes"] = model.nodecount();
}

void BM_WindowBuildTree(benchmark::State &state)
{
    twindow w;
    const double before = committedmb();
    w.form->BuildTree();
    QCoreApplication::processEvents();
    state.counters["tree_MB"] = committedmb() - before;
    for (auto _ : state) {
        w.form->BuildTree();
        // The view lays out and paints once after the rebuild.
        w.form->Treeview->repaint();
    }
    state.counters["names"] = w.form->treemodel().namecount();
}

// The peer: the stock tree widget fed the same nodes by the same rules.
void BM_StockTreeWidgetBuild(benchmark::State &state)
{
    TOidFile lib;
    filllibrary(lib);
    QTreeWidget tree;
    tree.show();
    for (auto _ : state) {
        tree.setUpdatesEnabled(false);
        tree.clear();
        QTreeWidgetItem *agent = nullptr, *group = nullptr;
        QString pa, pg, pn;
        for (TOidData *e : lib.Data()) {
            const TNameParts p = splitname(e->name);
            bool newagent = false, newgroup = false;
            if (!agent || p.agent != pa) {
                agent = new QTreeWidgetItem(&tree, QStringList{p.agent});
                newagent = true;
            }
            if (newagent || p.group != pg) {
                group = new QTreeWidgetItem(agent, QStringList{p.group});
                newgroup = true;
            }
            if (newgroup || p.name != pn)
                new QTreeWidgetItem(group, QStringList{p.name});
            pa = p.agent;
            pg = p.group;
            pn = p.name;
        }
        tree.setUpdatesEnabled(true);
        tree.repaint();
    }
}

void BM_WindowSelectNameNode(benchmark::State &state)
{
    twindow w;
    w.form->BuildTree();
    // Two Name nodes far apart, the second near the end of the tree.
    const oidwright::TLibraryTreeModel &m = w.form->treemodel();
    const int first = 2;
    const int last = m.nodecount() - 1;
    bool flip = false;
    for (auto _ : state) {
        w.form->selectnode(flip ? first : last);
        flip = !flip;
    }
    if (w.form->editor().current == nullptr)
        state.SkipWithError("no entry shown");
}

// A Replace over every name as one step of the document: undoing it and
// doing it again, each within 1 s (no window: the library and the history).
void BM_DocumentUndoRedoReplaceAll(benchmark::State &state)
{
    oidwright::TLibraryDocument doc;
    filllibrary(doc.oidlist);
    oidwright::TLibraryEdit edit;
    const QList<TOidData *> &entries = doc.oidlist.Data();
    edit.replaced.reserve(std::size_t(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i) {
        TOidData after = *entries.at(i);
        after.name.replace(QStringLiteral("object name"), QStringLiteral("renamed object"));
        edit.replaced.push_back({i, *entries.at(i), std::move(after)});
    }
    doc.pushedit(QStringLiteral("Replace"), std::move(edit));
    const bool undo = state.range(0) == 0;
    for (auto _ : state) {
        // Each round times one direction; the other puts the library back.
        state.PauseTiming();
        if (!undo)
            doc.undostack().undo();
        state.ResumeTiming();
        if (undo)
            doc.undostack().undo();
        else
            doc.undostack().redo();
        state.PauseTiming();
        if (undo)
            doc.undostack().redo();
        state.ResumeTiming();
    }
    state.counters["entries"] = doc.oidlist.count();
}

// The same in the window: the step plus the rebuild that keeps the user's
// place (expanded agents and groups, the selected node).
void BM_WindowUndoRedoReplaceAll(benchmark::State &state)
{
    twindow w;
    w.form->BuildTree();
    const oidwright::TLibraryTreeModel &m = w.form->treemodel();
    for (int top : m.toplevel()) {
        w.form->Treeview->expand(m.indexof(top));
        w.form->Treeview->expand(m.indexof(m.child(top, 0)));
    }
    w.form->selectnode(m.nodecount() - 1);
    oidwright::TLibraryEdit edit;
    const QList<TOidData *> &entries = w.form->document().oidlist.Data();
    for (int i = 0; i < int(entries.size()); ++i) {
        TOidData after = *entries.at(i);
        after.name.replace(QStringLiteral("object name"), QStringLiteral("renamed object"));
        edit.replaced.push_back({i, *entries.at(i), std::move(after)});
    }
    w.form->document().pushedit(QStringLiteral("Replace"), std::move(edit));
    for (auto _ : state) {
        w.form->undo();
        w.form->Treeview->repaint();
        w.form->redo();
        w.form->Treeview->repaint();
    }
    state.counters["steps_per_iteration"] = 2;
    if (w.form->selectednode() < 0)
        state.SkipWithError("the selection was lost");
}

// The rebuild after a one-entry step that keeps the place, beside the plain
// BuildTree above: within BuildTree's 0.5 s.
void BM_WindowRebuildKeepingPlace(benchmark::State &state)
{
    twindow w;
    w.form->BuildTree();
    const oidwright::TLibraryTreeModel &m = w.form->treemodel();
    for (int top : m.toplevel())
        for (int r = 0; r < m.childcount(top); ++r)
            w.form->Treeview->expand(m.indexof(m.child(top, r)));
    w.form->selectnode(m.nodecount() - 1);
    TOidFile &lib = w.form->document().oidlist;
    int round = 0;
    for (auto _ : state) {
        oidwright::TLibraryEdit edit;
        TOidData after = *lib.GetOidData(0);
        after.description = QStringLiteral("round %1").arg(++round);
        edit.replaced.push_back({0, *lib.GetOidData(0), after});
        w.form->document().pushedit(QStringLiteral("Apply"), std::move(edit));
        w.form->Treeview->repaint();
    }
    if (w.form->selectednode() != m.nodecount() - 1)
        state.SkipWithError("the selection moved");
}

// What an import step keeps: an import into the 100,000-entry library that
// replaces `replaced` entries and adds as many new ones. step_MB is the heap
// the stored step holds; per_entry_KB divides it by the entries it touched,
// library_MB is the library's own size for comparison.
void BM_ImportStepMemory(benchmark::State &state)
{
    const int changed = int(state.range(0));
    double stepmb = 0, librarymb = 0;
    int touched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double empty = committedmb();
        auto doc = std::make_unique<oidwright::TLibraryDocument>();
        filllibrary(doc->oidlist);
        librarymb = committedmb() - empty;
        state.ResumeTiming();
        auto snapshot = std::make_unique<oidwright::TLibrarySnapshot>(doc->oidlist);
        std::vector<TOidData *> replacements;
        for (int i = 0; i < changed; ++i) {
            replacements.push_back(new TOidData(*doc->oidlist.GetOidData(i * 7)));
            replacements.back()->oid += QStringLiteral(".1");
        }
        for (int i = 0; i < changed; ++i) {
            doc->oidlist.add(replacements[std::size_t(i)]);
            auto *n = new TOidData;
            n->name = QStringLiteral("NEW-MIB|group|object %1").arg(i);
            n->description = QStringLiteral("Description of object %1\r\nsecond line").arg(i);
            doc->oidlist.add(n);
        }
        oidwright::TLibraryEdit edit = snapshot->difference(doc->oidlist);
        snapshot.reset();
        state.PauseTiming();
        touched = edit.entrycount();
        const double before = committedmb();
        doc->pushedit(QStringLiteral("Import"), std::move(edit), true);
        // The edit was moved into the history; measure what the history holds
        // by clearing it.
        const double with = committedmb();
        doc->undostack().clear();
        stepmb = with - committedmb();
        (void)before;
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["step_MB"] = stepmb;
    state.counters["library_MB"] = librarymb;
    state.counters["touched"] = touched;
    state.counters["per_entry_KB"] = touched ? stepmb * 1024.0 / touched : 0;
}

} // namespace

BENCHMARK(BM_DocumentUndoRedoReplaceAll)->Arg(0)->Arg(1)->ArgName("redo")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowUndoRedoReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WindowRebuildKeepingPlace)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportStepMemory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeModelBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WindowBuildTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StockTreeWidgetBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WindowSelectNameNode)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
