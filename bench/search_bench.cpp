// Search and replace on a 100,000-entry library (10 agents x 100 groups x
// 100 names), on the window's tree model: "Find Next" from the top to a
// match near the end, and a "Replace..." over every entry with the tree
// model rebuilt. Targets: at most 1 s each. Beside each, a peer: the same
// scan with Qt's own case-blind QString::contains and QString::replace,
// which fold all of Unicode and so are not what the command may do, but
// show what a plain loop over the library costs.
//
//   search_bench [benchmark flags]

#include "editor/searchreplace.h"
#include "editor/tlibrarytree.h"
#include "oidlibrary/toidfile.h"

#include <QList>
#include <benchmark/benchmark.h>

using namespace oidwright;

namespace {

constexpr int agents = 10, groups = 100, names = 100;

std::unique_ptr<TOidFile> makeLibrary()
{
    auto lib = std::make_unique<TOidFile>();
    for (int a = 0; a < agents; ++a)
        for (int g = 0; g < groups; ++g)
            for (int n = 0; n < names; ++n) {
                auto *e = new TOidData;
                e->name = QStringLiteral("AGENT-%1-MIB|ifTableGroup%2|ifInOctetsValue%3").arg(a).arg(g).arg(n);
                e->oid = QStringLiteral("1.3.6.1.4.1.64999.%1.%2.%3").arg(a).arg(g).arg(n);
                e->description = QStringLiteral("The number of octets received on the interface, including "
                                                "framing characters, counter number %1.")
                                     .arg((a * groups + g) * names + n);
                e->indicator = QStringLiteral("In Octets");
                e->units = QStringLiteral("KB");
                lib->add(e);
            }
    // The one match of the search, near the end.
    lib->GetOidData(lib->count() - 3)->description += QStringLiteral(" Needle-in-the-Haystack");
    return lib;
}

// The window's tree model with the window's search state.
class tmodelhost : public TSearchHost {
public:
    explicit tmodelhost(TOidFile &lib) : flib(lib), frenamer(lib) { model.build(lib); }

    qsizetype nodecount() const override { return model.nodecount(); }
    TOidData *nodeentry(qsizetype pos) const override { return model.entry(int(pos)); }
    qsizetype findpos() const override { return ffindpos; }
    void setfindpos(qsizetype pos) override { ffindpos = pos; }
    void selectnode(qsizetype) override {}
    void renameentry(TOidData &entry, const QString &name) override { frenamer.rename(entry, name); }
    void entriesreplaced() override
    {
        ffindpos = -1;
        model.build(flib);
    }

    TLibraryTreeModel model;

private:
    TOidFile &flib;
    TEntryRenamer frenamer;
    qsizetype ffindpos = -1;
};

TSearchSettings findsettings()
{
    TSearchSettings s;
    s.findtext = QStringLiteral("needle-in-the-haystack");
    s.indescription = s.inindicator = s.inunits = s.inoid = true; // every field: the slowest search
    return s;
}

void BM_FindNextFromTopToNearTheEnd(benchmark::State &state)
{
    auto lib = makeLibrary();
    tmodelhost tree(*lib);
    const TSearchSettings s = findsettings();
    for (auto _ : state) {
        const qsizetype pos = FindNextEntry(tree, -1, true, s);
        if (pos < 0)
            state.SkipWithError("no match");
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK(BM_FindNextFromTopToNearTheEnd)->Unit(benchmark::kMillisecond);

void BM_PeerContainsScan(benchmark::State &state)
{
    auto lib = makeLibrary();
    const QString find = findsettings().findtext;
    for (auto _ : state) {
        qsizetype found = -1;
        const QList<TOidData *> &entries = lib->Data();
        for (qsizetype i = 0; i < entries.size() && found < 0; ++i) {
            const TOidData *e = entries[i];
            if (e->name.contains(find, Qt::CaseInsensitive) || e->description.contains(find, Qt::CaseInsensitive)
                || e->indicator.contains(find, Qt::CaseInsensitive) || e->units.contains(find, Qt::CaseInsensitive)
                || e->oid.contains(find, Qt::CaseInsensitive))
                found = i;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PeerContainsScan)->Unit(benchmark::kMillisecond);

// Every name and description changes; the next iteration changes them back.
void BM_ReplaceOverAllEntries(benchmark::State &state)
{
    auto lib = makeLibrary();
    tmodelhost tree(*lib);
    TSearchSettings there;
    there.findtext = QStringLiteral("octets");
    there.replacetext = QStringLiteral("Bytes|");
    there.indescription = true;
    TSearchSettings back = there;
    back.findtext = there.replacetext;
    back.replacetext = QStringLiteral("Octets");
    bool forth = true;
    for (auto _ : state) {
        const int changed = ReplaceInEntries(tree, forth ? there : back);
        if (changed != lib->count())
            state.SkipWithError("not every entry changed");
        // The command's end: the tree model rebuilt (its view's share is in editor_bench).
        tree.entriesreplaced();
        forth = !forth;
    }
}
BENCHMARK(BM_ReplaceOverAllEntries)->Unit(benchmark::kMillisecond);

void BM_PeerReplaceLoop(benchmark::State &state)
{
    auto lib = makeLibrary();
    TLibraryTreeModel model;
    bool forth = true;
    for (auto _ : state) {
        const QString from = forth ? QStringLiteral("octets") : QStringLiteral("Bytes|");
        const QString to = forth ? QStringLiteral("Bytes|") : QStringLiteral("Octets");
        const QList<TOidData *> &entries = lib->Data();
        for (int i = 0; i < int(entries.size()); ++i) {
            lib->rename(i, QString(entries[i]->name).replace(from, to, Qt::CaseInsensitive));
            entries[i]->description.replace(from, to, Qt::CaseInsensitive);
        }
        model.build(*lib);
        forth = !forth;
    }
}
BENCHMARK(BM_PeerReplaceLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
