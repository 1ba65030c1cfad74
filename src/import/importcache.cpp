// The run cache: the memo of parsed modules and the run's smaller memos.

#include "import/importcache.h"

#include "import/libaccess.h"
#include "import/parseahead.h"

#include <QFileInfo>

namespace mibimport {

// Keeps what the files of one run would otherwise each work out again, from folder listings and
// path comparisons to whole parses. A parse request first takes the result made ahead for the
// path, if any, then prefers a kept parse, then the one made ahead, and parses on the spot when
// neither fits. Reused parses replay the loaded callback and the status lines, so the caller meets
// the same events in the same order. File stamps decide whether parses and aliases still hold.
timportcache::timportcache(std::shared_ptr<theaderstore> headers)
    : fheaders(std::move(headers))
{
}
// Defined here because the unique_ptr needs the complete tparseahead to delete it, and the header
// only declares that class.
timportcache::~timportcache() = default;

void timportcache::prefetch(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose,
                            bool withlines)
{
    if (!fprefetch && !paths.isEmpty())
        fprefetch = std::make_unique<tparseahead>(paths, searchfolders, verbose, withlines, fheaders);
}

tfolderindex &timportcache::folder(const QString &folder)
{
    auto it = ffolders.find(folder);
    if (it == ffolders.end())
        it = ffolders.insert(folder, std::make_shared<tfolderindex>(folder, fheaders));
    return **it;
}

QString timportcache::namedfile(const QString &folder, const QString &module, const std::function<QString()> &find)
{
    const std::pair<QString, QString> key(folder, module);
    auto it = fnamed.constFind(key);
    // An empty result is stored as well, so a search that found nothing is not repeated.
    if (it == fnamed.cend())
        it = fnamed.insert(key, find());
    return *it;
}

bool timportcache::samefile(const QString &a, const QString &b)
{
    const std::pair<QString, QString> key(a, b);
    auto it = fsamefiles.constFind(key);
    if (it == fsamefiles.cend())
        it = fsamefiles.insert(key, QFileInfo(a) == QFileInfo(b));
    return *it;
}

tmodulealiases timportcache::moduleAliases(const QStringList &files)
{
    // Stamps are taken before the files are read, so a change during the reading shows up at the
    // next call. A missing file has size -1, so its appearing later also causes a new read.
    std::vector<tfilestamp> stamps;
    for (const QString &file : files)
        stamps.push_back(stampOf(file));
    auto it = faliases.find(files);
    if (it == faliases.end() || it->stamps != stamps) {
        taliases read;
        for (const QString &file : files)
            loadModuleAliases(file, read.aliases);
        read.stamps = std::move(stamps);
        it = faliases.insert(files, std::move(read));
    }
    return it->aliases;
}

tlookupindex &timportcache::lookupindex(TOidFile &lib)
{
    if (!existinglookupindex(lib)) {
        flookupindex.emplace(lookupsOf(lib));
        flookuplib = &lib;
    }
    return *flookupindex;
}

tlookupindex *timportcache::existinglookupindex(TOidFile &lib)
{
    // The index is dropped when it belongs to another library or its count differs from the
    // library's tables. Pointers and references to it handed out earlier end with it.
    if (flookupindex && (flookuplib != &lib || flookupindex->count() != lookupsOf(lib).Count()))
        flookupindex.reset();
    return flookupindex ? &*flookupindex : nullptr;
}

void timportcache::parse(tmibfile &reader, const QString &path, bool keep, const std::function<void()> &loaded,
                         bool descriptions)
{
    const tfilestamp stamp = stampOf(path);
    const bool showlines = reader.verbose() >= 2 && reader.onstatus();
    // A parse made ahead for this turn of the path is taken in any case, so
    // the thread does not wait for its turn to be used.
    std::optional<tparseahead::tresult> ahead = fprefetch ? fprefetch->take(path) : std::nullopt;
    // A parse made earlier: what its loading and parsing showed, in turn.
    const auto replay = [&](const QStringList &lines) {
        if (loaded)
            loaded();
        if (showlines) {
            for (const QString &line : lines)
                reader.status(line);
        }
    };
    if (const auto it = fparsed.constFind(path); it != fparsed.cend()) {
        const tparsed &p = **it;
        // A parse holding more than is asked for will do, one holding less will not: without
        // recorded lines it cannot serve a reader that shows them.
        if (p.stamp == stamp && (p.haslines || !showlines) && (p.descriptions || !descriptions)) {
            replay(p.lines);
            // The pointer leads to the module but shares ownership of the whole tparsed, so the
            // module outlives its entry in fparsed while a reader holds it.
            reader.addmodule(std::shared_ptr<const tmibmodule>(*it, &p.module));
            return;
        }
    }

    // Unlike a kept parse, one made ahead must also have been made at the reader's own verbosity.
    const bool fits = ahead && ahead->parsed.stamp == stamp && ahead->verbose == reader.verbose() &&
                      (ahead->parsed.haslines || !showlines) && (ahead->parsed.descriptions || !descriptions);
    tparseahead::tresult result;
    if (fits) {
        result = std::move(*ahead);
        // A failed load is thrown before the replay, so loaded is not called for it. A parse error
        // is thrown further down, after the lines that preceded it were shown.
        if (result.loadfailed)
            std::rethrow_exception(result.error);
        replay(result.parsed.lines);
    } else {
        // Parsed here the same way, the status lines going on to the reader
        // as they arise (also those before a parse error).
        const auto online = [&reader](const QString &line) { reader.status(line); };
        result = tparseahead::parsefile(path, reader.verbose(), showlines, nullptr, loaded, online, descriptions);
    }
    if (result.error)
        std::rethrow_exception(result.error);
    // The module is moved out here, so result must not be used afterwards. A parse that is wanted
    // again goes on to be shared instead.
    if (!keep && !result.importedlater) {
        // The reader takes the parse over as it is.
        reader.addmodule(std::move(result.parsed.module));
        return;
    }
    auto parsed = std::make_shared<tparsed>(std::move(result.parsed));
    reader.addmodule(std::shared_ptr<const tmibmodule>(parsed, &parsed->module));
    // This replaces an entry whose stamp, lines or descriptions did not fit; readers given the
    // earlier parse still own it.
    fparsed.insert(path, std::move(parsed));
    if (fprefetch)
        fprefetch->kept(path);
}

} // namespace mibimport
