#include "import/importcache.h"

#include "import/libaccess.h"
#include "import/modulesearch.h"
#include "import/names.h"
#include "common/asciicase.h"
#include "common/folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace mibimport {

namespace {

struct tfilestamp {
    qint64 size = -1;
    qint64 modified = 0; // ns since the epoch (ms where there is no stat)
};

tfilestamp stampOf(const QString &path)
{
#if defined(Q_OS_UNIX)
    // stat itself: QFileInfo gives the time as a local QDateTime, whose
    // making costs more than the call and reads the time zone settings,
    // which two threads must not do at once.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
#else
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
#endif
}

} // namespace

// Module headers read in a run, by path, with the size and time of the file
// they were read at: the run's folder indexes and those of the thread that
// parses ahead put them here and take them from here.
class theaderstore {
public:
    std::optional<QString> find(const QString &path, const tfilestamp &stamp)
    {
        const std::lock_guard guard(flock);
        const auto it = fheaders.constFind(path);
        if (it == fheaders.cend() || it->stamp.size != stamp.size || it->stamp.modified != stamp.modified)
            return std::nullopt;
        return it->header;
    }
    void add(const QString &path, const tfilestamp &stamp, const QString &header)
    {
        const std::lock_guard guard(flock);
        fheaders.insert(path, {stamp, header});
    }

private:
    struct theader {
        tfilestamp stamp;
        QString header;
    };
    std::mutex flock;
    QHash<QString, theader> fheaders;
};

tfolderindex::tfolderindex(const QString &folder, std::shared_ptr<theaderstore> headers)
    : fheaders(std::move(headers)), fprefix(asprefix(folder))
{
    QDir d(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Name order, so the scan gives the same result on every file system:
    // case-blind, and names that differ only in case capitals first.
    // Sorted here, as QDir's own sorting costs five times the listing.
    fnames = d.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(fnames.begin(), fnames.end(), [](const QString &a, const QString &b) {
        const int blind = caseBlindCompare(a, b);
        return blind != 0 ? blind < 0 : a < b;
    });
    ffiles.resize(size_t(fnames.size()));
    fexact.reserve(fnames.size());
    fcaseblind.reserve(fnames.size());
    for (qsizetype i = fnames.size() - 1; i >= 0; --i) {
        ffiles[size_t(i)].lowername = asciicase::toLower(fnames[i]);
        fexact.insert(fnames[i], i);
        fcaseblind.insert(asciicase::toUpper(fnames[i]), i); // the first of equal names is inserted last
    }
}

qsizetype tfolderindex::find(const QString &name) const
{
    if (const auto it = fexact.constFind(name); it != fexact.cend())
        return it.value();
    return fcaseblind.value(asciicase::toUpper(name), -1);
}

const QString &tfolderindex::header(qsizetype i)
{
    tfile &f = ffiles[size_t(i)];
    if (!f.header) {
        const QString path = fprefix + fnames[i];
        const tfilestamp stamp = stampOf(path);
        if (std::optional<QString> known = fheaders ? fheaders->find(path, stamp) : std::nullopt) {
            f.header = std::move(known);
        } else {
            f.header = fileHeaderModuleName(path);
            if (fheaders)
                fheaders->add(path, stamp, *f.header);
        }
        f.size = stamp.size;
        f.modified = stamp.modified;
    }
    return *f.header;
}

const QString &tfolderindex::checkedheader(qsizetype i)
{
    tfile &f = ffiles[size_t(i)];
    if (f.header) {
        const tfilestamp stamp = stampOf(fprefix + fnames[i]);
        if (stamp.size != f.size || stamp.modified != f.modified)
            f.header.reset();
    }
    return header(i);
}

tfolderindex::tsuffix &tfolderindex::suffixfiles(const QString &suffix)
{
    auto it = fsuffixes.find(suffix);
    if (it != fsuffixes.end())
        return *it;
    tsuffix files;
    const QString lowersuffix = asciicase::toLower(suffix);
    // Where both ends are ASCII, ignoring case is comparing lower case.
    const auto isascii = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const bool asciisuffix = isascii(suffix);
    for (qsizetype i = 0; i < fnames.size(); ++i) {
        const QString &name = fnames[i];
        const bool matches = asciisuffix && isascii(QStringView(name).right(suffix.size()))
                                 ? ffiles[size_t(i)].lowername.endsWith(lowersuffix)
                                 : name.endsWith(suffix, Qt::CaseInsensitive);
        if (matches)
            files.files.push_back(i);
    }
    return *fsuffixes.insert(suffix, std::move(files));
}

qsizetype tfolderindex::scan(const QString &suffix, const QString &module, const QString &skip,
                             const std::function<void(const QString &)> &progress)
{
    tsuffix &kind = suffixfiles(suffix);
    if (kind.indexed && !progress) {
        bool changed = false;
        for (const qsizetype i : kind.byheader.value(module)) {
            if (lowername(i) == skip)
                continue;
            if (checkedheader(i) == module)
                return i;
            changed = true;
            break;
        }
        if (!changed)
            return -1;
        kind.indexed = false;
    }
    bool allread = true;
    for (const qsizetype i : kind.files) {
        if (lowername(i) == skip) {
            allread = allread && ffiles[size_t(i)].header.has_value();
            continue;
        }
        if (progress)
            progress(fnames[i]);
        const QString &h = header(i);
        if (!h.isEmpty() && h == module && checkedheader(i) == module)
            return i;
    }
    if (allread && !kind.indexed) {
        kind.byheader.clear();
        for (const qsizetype i : kind.files)
            kind.byheader[*ffiles[size_t(i)].header].push_back(i);
        kind.indexed = true;
    }
    return -1;
}

// The parses of a run's files and of the modules they import, made ahead of
// the run on a thread of their own. The thread takes the files in order; after
// each it looks for the modules the file imports, and those modules import, in
// the file's search folders as the import will (tmodulefinder, with folder
// indexes of its own), and parses what it finds. It guesses: the run still
// looks every module up itself and takes a parse made ahead only for the same
// path, with the file unchanged.
class timportcache::tprefetch {
public:
    struct tresult {
        tparsed parsed; // the module, the file's stamp, the lines when recorded
        int verbose = 0;
        std::exception_ptr error; // loading or parsing failed
        bool loadfailed = false;  // loading did
        // A file of the list that a later file of the list imports, as far
        // as the thread has looked: the run keeps its parse from its turn on.
        bool importedlater = false;
    };
    // Loads and parses path with a reader of its own, keeping what the
    // reader would throw. withlines: the status lines are recorded, and sent
    // to online as they arise when it is given. loaded: called between
    // loading and parsing. stop: the reader's stop flag
    // (tmibfile::setstop), or nullptr.
    static tresult parsefile(const QString &path, int verbose, bool withlines, const std::atomic<bool> *stop,
                             const std::function<void()> &loaded = {},
                             const std::function<void(const QString &)> &online = {});

    tprefetch(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose, bool withlines,
              std::shared_ptr<theaderstore> headers);
    ~tprefetch();
    tprefetch(const tprefetch &) = delete;
    tprefetch &operator=(const tprefetch &) = delete;

    // The parse made ahead of path, waiting for it while the thread is at it:
    // for a file of the list, that of its first turn not yet taken, and once
    // all are, one more as for another file; for another file, the only one.
    // nullopt when there is none (the thread then does not begin one later)
    // or when it is taken already.
    std::optional<tresult> take(const QString &path);
    // The run keeps a parse of path: the thread parses it no more.
    void kept(const QString &path);

private:
    enum class tstate { waiting, running, ready, taken };
    struct tjob {
        tstate state = tstate::waiting;
        bool inorder = false; // parsed in its turn, counted in fready
        tresult result;
    };
    struct tturn {
        QString path;         // these two are set before the thread starts
        QStringList folders;  // and not changed after
        tjob job;
    };
    // The thread: guess(), and when that throws, the jobs under way handed back.
    void work();
    // Parses the files in order, each followed by the modules it imports.
    void guess();
    // Parses path into job, claimed by the thread; returns the modules it imports.
    QStringList parseinto(tjob &job, const QString &path);
    // The job for path, when the thread may parse it now (marked running).
    tjob *claim(const QString &path);
    // The first turn of path not taken, or nullptr.
    tturn *turnof(const QString &path);
    // The job of path: that of its first turn not taken, or when there is
    // none (all are, or path is no file of the list) its only other one, made
    // waiting when it is new: a file of the list that a file after its turn
    // imports is parsed ahead again. Under flock.
    tjob *jobof(const QString &path);

    // Files parsed in their turn and not yet taken, at most: enough to carry
    // the run over a few large files in a row (juniper's 150 files: 8 ahead
    // import in 0.164 s, 2 ahead in 0.179 s, with the same peak memory),
    // few enough not to hold a folder's parses at once.
    static constexpr int maxready = 8;
    // The same in bytes of the files: a few files of many megabytes hold as
    // much as the count allows of ordinary ones. The thread goes on while
    // nothing is ready, however large the next file.
    static constexpr qint64 maxreadysize = 8 << 20;

    const int fverbose;
    const bool fwithlines;
    const std::shared_ptr<theaderstore> fheaders;
    std::vector<tturn> fturns;
    QHash<QString, std::vector<size_t>> fturnsof; // path -> its turns; set before the thread starts

    std::atomic<bool> fcancel = false; // set when the cache is dropped: a parse under way stops

    std::mutex flock; // guards the jobs' state and result, fextras, fready, freadysize and fstop
    std::condition_variable fchanged;
    std::unordered_map<QString, tjob> fextras; // modules not in the list, by path
    int fready = 0;
    qint64 freadysize = 0;
    bool fstop = false;
    std::thread fworker;
};

timportcache::tprefetch::tprefetch(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose,
                                   bool withlines, std::shared_ptr<theaderstore> headers)
    : fverbose(verbose), fwithlines(withlines), fheaders(std::move(headers)), fturns(size_t(paths.size()))
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        fturns[size_t(i)].path = paths[i];
        fturns[size_t(i)].folders = searchfolders.value(i);
        fturnsof[paths[i]].push_back(size_t(i));
    }
    try {
        fworker = std::thread([this] { work(); });
    } catch (const std::system_error &) {
        // No thread: every take finds its turn waiting and the run parses.
    }
}

timportcache::tprefetch::~tprefetch()
{
    fcancel = true;
    {
        const std::lock_guard guard(flock);
        fstop = true;
    }
    fchanged.notify_all();
    if (fworker.joinable())
        fworker.join();
}

timportcache::tprefetch::tturn *timportcache::tprefetch::turnof(const QString &path)
{
    const auto it = fturnsof.constFind(path);
    if (it == fturnsof.cend())
        return nullptr;
    for (const size_t i : *it) {
        if (fturns[i].job.state != tstate::taken)
            return &fturns[i];
    }
    return nullptr;
}

timportcache::tprefetch::tjob *timportcache::tprefetch::claim(const QString &path)
{
    const std::lock_guard guard(flock);
    if (fstop)
        return nullptr;
    tjob *job = jobof(path);
    // A file parsed in its turn and still waiting to be taken: the run will
    // need it again after that turn.
    if (job->state == tstate::ready && job->inorder)
        job->result.importedlater = true;
    if (job->state != tstate::waiting)
        return nullptr;
    job->state = tstate::running;
    return job;
}

timportcache::tprefetch::tjob *timportcache::tprefetch::jobof(const QString &path)
{
    if (tturn *turn = turnof(path))
        return &turn->job;
    return &fextras[path];
}

timportcache::tprefetch::tresult timportcache::tprefetch::parsefile(const QString &path, int verbose, bool withlines,
                                                                    const std::atomic<bool> *stop,
                                                                    const std::function<void()> &loaded,
                                                                    const std::function<void(const QString &)> &online)
{
    tresult result;
    result.verbose = verbose;
    const tfilestamp stamp = stampOf(path);
    result.parsed.size = stamp.size;
    result.parsed.modified = stamp.modified;
    tmibfile own;
    own.setverbose(verbose);
    own.setstop(stop);
    if (withlines) {
        result.parsed.haslines = true;
        own.setonstatus([&result, &online](const void *, const QString &line) {
            result.parsed.lines << line;
            if (online)
                online(line);
        });
    }
    try {
        own.loadfromfile(path);
    } catch (...) {
        result.error = std::current_exception();
        result.loadfailed = true;
        return result;
    }
    if (loaded)
        loaded();
    try {
        own.parse();
        result.parsed.module = own.takemodule();
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

QStringList timportcache::tprefetch::parseinto(tjob &job, const QString &path)
{
    tresult result = parsefile(path, fverbose, fwithlines, &fcancel);
    QStringList imports;
    for (const QString &line : std::as_const(result.parsed.module.imports))
        imports << line.left(line.indexOf(u':'));
    {
        const std::lock_guard guard(flock);
        job.result = std::move(result);
        job.state = tstate::ready;
        if (job.inorder) {
            ++fready;
            freadysize += qMax<qint64>(job.result.parsed.size, 0);
        }
    }
    fchanged.notify_all();
    return imports;
}

void timportcache::tprefetch::work()
{
    try {
        guess();
    } catch (...) {
        // Out of memory, most likely: the run parses what is left itself.
        {
            const std::lock_guard guard(flock);
            fstop = true;
            for (tturn &turn : fturns) {
                if (turn.job.state == tstate::running)
                    turn.job.state = tstate::waiting;
            }
            for (auto &[path, job] : fextras) {
                if (job.state == tstate::running)
                    job.state = tstate::waiting;
            }
        }
        fchanged.notify_all();
    }
}

void timportcache::tprefetch::guess()
{
    // The thread's own folder indexes, for its guesses; the headers they
    // read go to the run's.
    timportcache guesses;
    guesses.fheaders = fheaders;
    for (tturn &turn : fturns) {
        tjob *job = nullptr;
        {
            std::unique_lock guard(flock);
            fchanged.wait(guard, [this] {
                return fstop || fready == 0 || (fready < maxready && freadysize < maxreadysize);
            });
            if (fstop)
                return;
            if (turn.job.state != tstate::waiting)
                continue;
            turn.job.state = tstate::running;
            turn.job.inorder = true;
            job = &turn.job;
        }
        QStringList modules = parseinto(*job, turn.path);
        if (turn.folders.isEmpty())
            continue;
        // The imports of the file and of what it imports, as the import looks
        // for them: each module once, in the file's folders in order.
        tmodulefinder finder(turn.path, {}, &guesses);
        QSet<QString> sought;
        for (qsizetype m = 0; m < modules.size() && !fcancel; ++m) {
            const QString module = modules[m];
            if (sought.contains(module))
                continue;
            sought.insert(module);
            QString path;
            try {
                for (qsizetype f = 0; path.isEmpty() && f < turn.folders.size(); ++f)
                    path = finder.searchFolder(turn.folders[f], module);
            } catch (...) {
                continue; // an unreadable file: the import will tell
            }
            if (path.isEmpty())
                continue;
            if (tjob *found = claim(path))
                modules << parseinto(*found, path);
        }
    }
}

std::optional<timportcache::tprefetch::tresult> timportcache::tprefetch::take(const QString &path)
{
    std::unique_lock guard(flock);
    tjob *job = jobof(path);
    if (job->state == tstate::taken)
        return std::nullopt;
    if (job->state == tstate::waiting) {
        job->state = tstate::taken;
        return std::nullopt;
    }
    fchanged.wait(guard, [job] { return job->state != tstate::running; });
    const bool ready = job->state == tstate::ready;
    job->state = tstate::taken;
    if (!ready)
        return std::nullopt; // the thread gave up
    if (job->inorder) {
        --fready;
        freadysize -= qMax<qint64>(job->result.parsed.size, 0);
    }
    std::optional<tresult> result(std::move(job->result));
    job->result = tresult();
    guard.unlock();
    fchanged.notify_all();
    return result;
}

void timportcache::tprefetch::kept(const QString &path)
{
    const std::lock_guard guard(flock);
    tjob *job = jobof(path);
    if (job->state == tstate::waiting)
        job->state = tstate::taken;
}

timportcache::timportcache()
    : fheaders(std::make_shared<theaderstore>())
{
}
timportcache::~timportcache() = default;

void timportcache::prefetch(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose,
                            bool withlines)
{
    if (!fprefetch && !paths.isEmpty())
        fprefetch = std::make_unique<tprefetch>(paths, searchfolders, verbose, withlines, fheaders);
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
    std::vector<std::pair<qint64, qint64>> stamps;
    for (const QString &file : files) {
        const tfilestamp stamp = stampOf(file);
        stamps.emplace_back(stamp.size, stamp.modified);
    }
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
    if (flookupindex && (flookuplib != &lib || flookupindex->count() != lookupsOf(lib).Count()))
        flookupindex.reset();
    return flookupindex ? &*flookupindex : nullptr;
}

void timportcache::parse(tmibfile &reader, const QString &path, bool keep, const std::function<void()> &loaded)
{
    const tfilestamp stamp = stampOf(path);
    const bool showlines = reader.verbose() >= 2 && reader.onstatus();
    // A parse made ahead for this turn of the path is taken in any case, so
    // the thread does not wait for its turn to be used.
    std::optional<tprefetch::tresult> ahead = fprefetch ? fprefetch->take(path) : std::nullopt;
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
        if (p.size == stamp.size && p.modified == stamp.modified && (p.haslines || !showlines)) {
            replay(p.lines);
            reader.addmodule(std::shared_ptr<const tmibmodule>(*it, &p.module));
            return;
        }
    }

    const bool fits = ahead && ahead->parsed.size == stamp.size && ahead->parsed.modified == stamp.modified &&
                      ahead->verbose == reader.verbose() && (ahead->parsed.haslines || !showlines);
    tprefetch::tresult result;
    if (fits) {
        result = std::move(*ahead);
        if (result.loadfailed)
            std::rethrow_exception(result.error);
        replay(result.parsed.lines);
    } else {
        // Parsed here the same way, the status lines going on to the reader
        // as they arise (also those before a parse error).
        const auto online = [&reader](const QString &line) { reader.status(line); };
        result = tprefetch::parsefile(path, reader.verbose(), showlines, nullptr, loaded, online);
    }
    if (result.error)
        std::rethrow_exception(result.error);
    if (!keep && !result.importedlater) {
        // The reader takes the parse over as it is.
        reader.addmodule(std::move(result.parsed.module));
        return;
    }
    auto parsed = std::make_shared<tparsed>(std::move(result.parsed));
    reader.addmodule(std::shared_ptr<const tmibmodule>(parsed, &parsed->module));
    fparsed.insert(path, std::move(parsed));
    if (fprefetch)
        fprefetch->kept(path);
}

} // namespace mibimport
