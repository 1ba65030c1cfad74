// The thread that parses a run's files ahead of it.

#include "import/parseahead.h"

#include "import/importcache.h"
#include "import/modulesearch.h"

#include <QSet>
#include <system_error>

namespace mibimport {

// Sets up one turn per path, in the order given, and starts the thread last, because work() walks
// fturns and must find it filled. A path listed twice gets two turns, and fturnsof holds both
// indexes in order.
tparseahead::tparseahead(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose,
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

tparseahead::~tparseahead()
{
    // Set ahead of the lock so that a parse in progress, which was handed fcancel as its stop
    // flag, can end early instead of holding up the join.
    fcancel = true;
    {
        // Changed under the lock, or the thread could test its wait condition just before the
        // change, fall asleep just after the notification and never be joined.
        const std::lock_guard guard(flock);
        fstop = true;
    }
    fchanged.notify_all();
    if (fworker.joinable())
        fworker.join();
}

// Finds the path's first turn not yet taken, so for a path listed twice the first take gets the
// first turn and the next take the second. The caller holds flock.
tparseahead::tturn *tparseahead::turnof(const QString &path)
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

// Reserves an import's file for the thread: only a waiting job is handed out, and it turns to
// running under the lock, so a take() from then on waits for the result instead of parsing too.
tparseahead::tjob *tparseahead::claim(const QString &path)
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

// Falls back to fextras when the path has no turn left. The caller holds flock, since looking up a
// new path adds an entry.
tparseahead::tjob *tparseahead::jobof(const QString &path)
{
    if (tturn *turn = turnof(path))
        return &turn->job;
    tjob &extra = fextras[path];
    extra.extra = true;
    return &extra;
}

tparseahead::tresult tparseahead::parsefile(const QString &path, int verbose, bool withlines,
                                                                    const std::atomic<bool> *stop,
                                                                    const std::function<void()> &loaded,
                                                                    const std::function<void(const QString &)> &online,
                                                                    bool descriptions)
{
    tresult result;
    result.verbose = verbose;
    // Stamped before loading, so a file that changes while it is read keeps the earlier stamp.
    result.parsed.stamp = stampOf(path);
    result.parsed.descriptions = descriptions;
    tmibfile own;
    own.setverbose(verbose);
    own.setdescriptions(descriptions);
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
        // Errors travel inside the result because the parse may run on another thread than the one
        // that takes it. loadfailed tells a file that could not be loaded from one that failed in
        // parse().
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

QStringList tparseahead::parseinto(tjob &job, const QString &path)
{
    tresult result = parsefile(path, fverbose, fwithlines, &fcancel, {}, {}, !job.extra);
    QStringList imports;
    // Cut at the first colon; without one, indexOf gives -1 and left(-1) keeps the whole line.
    // This has to come before the result is moved into the job.
    for (const QString &line : std::as_const(result.parsed.module.imports))
        imports << line.left(line.indexOf(u':'));
    {
        const std::lock_guard guard(flock);
        job.result = std::move(result);
        job.state = tstate::ready;
        // Only files parsed in their turn count towards the limits that guess() waits on; take()
        // subtracts the same clamped size.
        if (job.inorder) {
            ++fready;
            freadysize += qMax<qint64>(job.result.parsed.stamp.size, 0);
        }
    }
    fchanged.notify_all();
    return imports;
}

void tparseahead::work()
{
    try {
        guess();
    } catch (...) {
        // Out of memory, most likely: the run parses what is left itself.
        {
            const std::lock_guard guard(flock);
            // Running jobs go back to waiting so that a take() blocked on one wakes up and returns
            // nothing. Results already ready can still be taken.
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

void tparseahead::guess()
{
    // The thread's own folder indexes, for its guesses; the headers they
    // read go to the run's.
    timportcache guesses(fheaders);
    for (tturn &turn : fturns) {
        tjob *job = nullptr;
        {
            std::unique_lock guard(flock);
            fchanged.wait(guard, [this] {
                // With nothing ready the next file is parsed whatever its size, so one file above
                // maxreadysize cannot block the thread for good.
                return fstop || fready == 0 || (fready < maxready && freadysize < maxreadysize);
            });
            if (fstop)
                return;
            // The run got to this file first, so its imports are not followed either.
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
        // The list grows while it is walked: imports of imports are added at the end, hence the
        // index loop and the copied name. The sought set ends rings, as when A imports B and B
        // imports A.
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

// Hands over a finished result, waiting if the thread is in the middle of it. An empty return
// means the caller has to parse the file itself.
std::optional<tparseahead::tresult> tparseahead::take(const QString &path)
{
    std::unique_lock guard(flock);
    tjob *job = jobof(path);
    // Only an extra can be met in this state, as turnof() passes over taken turns.
    if (job->state == tstate::taken)
        return std::nullopt;
    if (job->state == tstate::waiting) {
        // Marking it taken keeps the thread from starting on a file the caller is about to parse.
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
        freadysize -= qMax<qint64>(job->result.parsed.stamp.size, 0);
    }
    std::optional<tresult> result(std::move(job->result));
    job->result = tresult();
    guard.unlock();
    // The thread may be waiting for fready or freadysize to fall.
    fchanged.notify_all();
    return result;
}

// Withdraws a job the thread has not started; one that is running or ready stays as it is.
void tparseahead::kept(const QString &path)
{
    const std::lock_guard guard(flock);
    tjob *job = jobof(path);
    if (job->state == tstate::waiting)
        job->state = tstate::taken;
}

} // namespace mibimport
