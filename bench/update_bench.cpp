// Keeping a library up to date, each beside the plain operation it adds to,
// timed side by side in the same iteration so that the ratio sees the same
// machine state:
//   BM_UpdateFromFolder  update of a ~50,000-entry library from 1,000 MIB
//                        files (fresh import of the files into a scratch
//                        library, plan, resolve, apply) beside a plain
//                        import of the same files; target ratio <= 2.
//   BM_DiffLibraries     loading two 100,000-entry library files and
//                        comparing them beside loading them; target <= 2.
// Times are processor times. Counters: "ratio" (time over the peer's),
// "peer_s", "items" (library entries), "changes" (plan items or difference
// lines); for the update also "plan_s" (planupdate and resolveupdate) and
// "apply_s" (applyedits).
//
//   oidwright_update_bench [benchmark flags]

#include "import/importcache.h"
#include "import/importer.h"
#include "mibgen.h"
#include "oidlibrary/librarydiff.h"
#include "oidlibrary/libraryupdate.h"
#include "oidlibrary/toidfile.h"
#include "platform/heap.h"
#include "platform/simd.h"
#include "proptables/zelproperty.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

const QString sourceDir = QStringLiteral(OIDWRIGHT_SOURCE_DIR);

// Processor time of the process, both threads of an import run included:
// the machine these run on is shared, and wall time there mostly measures
// the neighbours.
double cpunow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reports the manual time of an iteration and keeps the sums for the ratio.
struct tsidebyside {
    double own = 0;
    double peer = 0;
    void report(benchmark::State &state, double items, double changes)
    {
        const double n = double(state.iterations());
        state.counters["peer_s"] = peer / n;
        state.counters["ratio"] = own / peer;
        state.counters["items"] = items;
        state.counters["changes"] = changes;
    }
};

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toLatin1()) < 0)
        std::abort();
}

// A vendor folder of `files` generated modules, each under its own
// enterprise number; with `newer`, every tenth module's Counter32 objects
// became Counter64.
QStringList writeFolder(const QString &dir, int files, bool newer)
{
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("BENCH-V%1-MIB").arg(i);
        QString text = mibgen::module(75, name);
        text.replace(QStringLiteral("{ enterprises 64999 }"), QStringLiteral("{ enterprises %1 }").arg(70000 + i));
        if (newer && i % 10 == 0)
            text.replace(QStringLiteral("Counter32"), QStringLiteral("Counter64"));
        const QString path = dir + u'/' + name + QStringLiteral(".mib");
        writeFile(path, text);
        paths << path;
    }
    return paths;
}

// The files imported as one run, as oidwright-cli does.
void importRun(TOidFile &lib, const QStringList &files, const QString &user)
{
    const QString std = sourceDir + QStringLiteral("/stdmib/");
    mibimport::timportcache cache;
    QList<QStringList> folders;
    for (const QString &f : files)
        folders << importSearchFolders(f, user, std);
    cache.prefetch(files, folders, 0, false);
    for (const QString &f : files)
        importfrommib(lib, f, user, std, sourceDir, {}, &cache);
}

void BM_UpdateFromFolder(benchmark::State &state)
{
    const int files = int(state.range(0));
    QTemporaryDir olddir, newdir;
    const QStringList oldfiles = writeFolder(olddir.path(), files, false);
    const QStringList newfiles = writeFolder(newdir.path(), files, true);
    const QString user = newdir.path() + u'/';
    // The curated library: the older files, every entry's units edited and
    // one in twenty deleted (the update brings them back).
    TOidFile curated;
    importRun(curated, oldfiles, olddir.path() + u'/');
    for (int i = curated.count() - 1; i >= 0; --i) {
        if (i % 20 == 0)
            curated.Delete(i);
        else
            curated.GetOidData(i)->units = QStringLiteral("edited");
    }
    const QString libfile = olddir.filePath(QStringLiteral("curated.oidlib"));
    curated.savetofile(libfile);
    const int entries = curated.count();

    tsidebyside times;
    qsizetype changes = 0;
    double planning = 0, applying = 0;
    for (auto _ : state) {
        TOidFile lib;
        lib.loadfromfile(libfile);
        double start = cpunow();
        {
            TOidFile plain;
            importRun(plain, newfiles, user);
            benchmark::DoNotOptimize(plain.count());
        }
        times.peer += cpunow() - start;
        start = cpunow();
        {
            TOidFile fresh;
            importRun(fresh, newfiles, user);
            const double merge = cpunow();
            const tupdateplan plan = planupdate(lib, fresh);
            const tupdateedits edits = resolveupdate(lib, plan);
            const double apply = cpunow();
            applyedits(lib, edits);
            planning += apply - merge;
            applying += cpunow() - apply;
            changes = plan.items.size();
            benchmark::DoNotOptimize(lib.count());
        }
        const double own = cpunow() - start;
        times.own += own;
        state.SetIterationTime(own);
    }
    times.report(state, entries, double(changes));
    state.counters["plan_s"] = planning / double(state.iterations());
    state.counters["apply_s"] = applying / double(state.iterations());
}

// A library of `entries` entries with a lookup table per twenty.
std::unique_ptr<TOidFile> makeLibrary(int entries, bool newer)
{
    auto lib = std::make_unique<TOidFile>();
    for (int i = 0; i < entries; ++i) {
        auto *d = new TOidData;
        d->name = QStringLiteral("BENCH-MIB|group %1|object number %2").arg(i / 50).arg(i);
        d->oid = QStringLiteral("1.3.6.1.4.1.64999.%1.%2.1.%3").arg(i / 50).arg(i % 50).arg(i);
        d->description = QStringLiteral("Description of object %1.").arg(i);
        d->units = QStringLiteral("bytes");
        if (newer) {
            // One in twenty changed, one in a hundred renamed, one in a
            // hundred replaced by another object.
            if (i % 20 == 1)
                d->is64bit = true;
            if (i % 100 == 2)
                d->name += QStringLiteral(" renamed");
            if (i % 100 == 3)
                d->oid += QStringLiteral(".9");
        }
        if (i % 20 == 0) {
            const QString table = QStringLiteral("oid.bench-mib.group.table%1").arg(i / 20);
            d->lookupname = table;
            TZelProperty *p = lib->Lookups.getitem(table);
            for (int r = 0; r < (newer && i % 400 == 0 ? 5 : 4); ++r) {
                p->AddRow();
                p->SetStrings(r, QString::number(r + 1));
                p->SetDescriptions(r, QStringLiteral("state%1").arg(r + 1));
            }
        }
        lib->add(d);
    }
    return lib;
}

void BM_DiffLibraries(benchmark::State &state)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("old.oidlib"));
    const QString newer = dir.filePath(QStringLiteral("new.oidlib"));
    makeLibrary(entries, false)->savetofile(older);
    makeLibrary(entries, true)->savetofile(newer);
    tsidebyside times;
    qsizetype lines = 0;
    for (auto _ : state) {
        double start = cpunow();
        {
            TOidFile a, b;
            a.loadfromfile(older);
            b.loadfromfile(newer);
            benchmark::DoNotOptimize(a.count() + b.count());
        }
        times.peer += cpunow() - start;
        start = cpunow();
        {
            TOidFile a, b;
            a.loadfromfile(older);
            b.loadfromfile(newer);
            lines = difflines(difflibraries(a, b)).size();
            benchmark::DoNotOptimize(lines);
        }
        const double own = cpunow() - start;
        times.own += own;
        state.SetIterationTime(own);
    }
    times.report(state, entries, double(lines));
}

BENCHMARK(BM_UpdateFromFolder)->Arg(1000)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_DiffLibraries)->Arg(100000)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    platform::tunesimd();
    platform::tuneheap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
