// Throughput and growth of the reader, the import and the library file.
// Every benchmark reports "per_item": seconds per object or entry, which must
// stay flat from the smallest to the largest size (linear growth).
//
//   oidwright_bench [benchmark flags]
//   oidwright_bench --write-library PATH ENTRIES   (a library file for other tools)

#include "bench/mibgen.h"
#include "import/importer.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/toiddata.h"
#include "oidlibrary/toidfile.h"
#include "platform/heap.h"
#include "platform/simd.h"
#include "proptables/zelproperty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString sourceDir = QStringLiteral(OIDWRIGHT_SOURCE_DIR);

void perItem(benchmark::State &state, int64_t items)
{
    state.counters["per_item"] =
        benchmark::Counter(double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toLatin1()) < 0)
        std::abort();
}

// A library of `entries` entries: four in five are table columns, one in
// four has a lookup table, and those share one table per twenty entries.
std::unique_ptr<TOidFile> makeLibrary(int entries)
{
    auto lib = std::make_unique<TOidFile>();
    for (int i = 0; i < entries; ++i) {
        auto *d = new TOidData;
        d->name = QStringLiteral("BENCH-MIB|group %1|object number %2").arg(i / 50).arg(i);
        d->oid = QStringLiteral("1.3.6.1.4.1.64999.%1.%2.1.%3").arg(i / 50).arg(i % 50).arg(i);
        d->description = QStringLiteral("Description of object %1 with <markup> & \"quotes\"\r\nand a second line.").arg(i);
        d->units = QStringLiteral("bytes");
        if (i % 4 == 0) {
            const QString table = QStringLiteral("oid.bench-mib.group.table%1").arg(i / 20);
            d->lookupname = table;
            TZelProperty *p = lib->Lookups.getitem(table);
            if (p->GetRowCount() == 0) {
                for (int r = 0; r < 4; ++r) {
                    p->AddRow();
                    p->SetStrings(r, QString::number(r + 1));
                    p->SetDescriptions(r, QStringLiteral("state%1").arg(r + 1));
                }
            }
        }
        lib->add(d);
    }
    return lib;
}

void BM_ParseModule(benchmark::State &state)
{
    const int objects = int(state.range(0));
    const QString text = mibgen::module(objects);
    auto run = [&] {
        tmibfile reader;
        reader.loadfromtext(text, QStringLiteral("BENCH-GEN-MIB.mib"));
        reader.parse();
        benchmark::DoNotOptimize(reader.getvaluecount());
    };
    run(); // warm-up: the first run of a size pays for growing the heap
    for (auto _ : state)
        run();
    perItem(state, objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void BM_ImportModule(benchmark::State &state)
{
    const int objects = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("BENCH-GEN-MIB.mib"));
    writeFile(file, mibgen::module(objects));
    const QString user = dir.path() + QLatin1Char('/');
    const QString std = sourceDir + QStringLiteral("/stdmib/");
    int64_t entries = 0;
    auto run = [&] {
        TOidFile lib;
        if (!importfrommib(lib, file, user, std, sourceDir))
            state.SkipWithError("import returned false");
        entries = lib.count();
    };
    run(); // warm-up, as above
    for (auto _ : state)
        run();
    perItem(state, objects);
    state.counters["entries"] = double(entries);
}

void BM_SaveLibrary(benchmark::State &state)
{
    const int entries = int(state.range(0));
    auto lib = makeLibrary(entries);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.oidlib"));
    lib->savetofile(path); // warm-up, as above
    for (auto _ : state)
        lib->savetofile(path);
    perItem(state, entries);
}

void BM_LoadLibrary(benchmark::State &state)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.oidlib"));
    makeLibrary(entries)->savetofile(path);
    auto run = [&] {
        TOidFile lib;
        const QString msg = lib.loadfromfile(path);
        if (!msg.isEmpty() || lib.count() != entries)
            state.SkipWithError("library did not load");
    };
    run(); // warm-up, as above
    for (auto _ : state)
        run();
    perItem(state, entries);
}

// Adds `n` entries into a library that already holds `n` entries; with
// `replacing`, every second one replaces an existing name, otherwise all
// names are new (no entry is freed).
void addIntoLibrary(benchmark::State &state, bool replacing)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = makeLibrary(n);
        std::vector<TOidData *> fresh;
        fresh.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto *d = new TOidData;
            d->name = (replacing && i % 2 == 0) ? QStringLiteral("BENCH-MIB|group %1|object number %2").arg(i / 50).arg(i)
                                                : QStringLiteral("BENCH-MIB|new|object %1").arg(i);
            fresh.push_back(d);
        }
        state.ResumeTiming();
        for (TOidData *d : fresh)
            lib->add(d);
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    perItem(state, n);
}

// Adds `n` entries, half of them replacing an existing name, into a library
// that already holds `n` entries.
void BM_AddIntoLibrary(benchmark::State &state)
{
    addIntoLibrary(state, true);
}

// The same with new names only: the look-up and the append without freeing.
void BM_AddNewIntoLibrary(benchmark::State &state)
{
    addIntoLibrary(state, false);
}

} // namespace

BENCHMARK(BM_ParseModule)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportModule)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLibrary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLibrary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddIntoLibrary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNewIntoLibrary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    platform::tunesimd();
    platform::tuneheap();
    if (argc == 4 && std::strcmp(argv[1], "--write-library") == 0) {
        makeLibrary(std::atoi(argv[3]))->savetofile(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-module") == 0) {
        writeFile(QString::fromLocal8Bit(argv[2]), mibgen::module(std::atoi(argv[3])));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
