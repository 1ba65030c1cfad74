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
// already built); select <= 10 ms.

#include "editor/teditordialogs.h"
#include "editor/teditorsettings.h"
#include "editor/tform1.h"
#include "editor/tlibrarytree.h"
#include "oidlibrary/toidfile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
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
        filllibrary(form->oidlist);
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
    if (w.form->current == nullptr)
        state.SkipWithError("no entry shown");
}

} // namespace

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
