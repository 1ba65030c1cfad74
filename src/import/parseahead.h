#pragma once
// The thread that parses a run's files, and the modules they import, a few
// files ahead of the run: parsing is most of a run's work and needs nothing
// of the run.
//
// | kept                                  | key                 | checked by                    | dropped                      |
// |---------------------------------------|---------------------|-------------------------------|------------------------------|
// | a parse of each file of the list, at  | the file's turn     | the file's stamp, the reader's| taken by the run's first     |
// | most maxready files or maxreadysize   |                     | verbosity, status lines kept  | parse of the path, used or   |
// | bytes ahead                           |                     | when the run shows them       | not; all when the cache goes |
// | a parse of each module those import,  | path                | the same                      | the same                     |
// | as found in the file's search folders |                     |                               |                              |
//
// It guesses: the run still looks every module up itself and takes a parse
// made ahead only for the same path. A file the thread has not begun when
// the run needs it is parsed by the run. A file of the list that a later
// file imports is marked (importedlater), so the run keeps its parse; a
// file the run keeps is not parsed ahead again.

#include "import/folderindex.h"
#include "mibreader/tmibfile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace mibimport {

// What parsing one module file added to a reader, with the file's stamp and,
// when they were recorded, the reader's status lines of that parse.
struct tparsed {
    tmibmodule module;
    tfilestamp stamp;
    bool haslines = false; // the status lines were recorded
    QStringList lines;
    bool descriptions = true; // parsed with them (tmibfile::setdescriptions)
};

class tparseahead {
public:
    struct tresult {
        tparsed parsed;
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
    // (tmibfile::setstop), or nullptr. descriptions: as
    // tmibfile::setdescriptions.
    static tresult parsefile(const QString &path, int verbose, bool withlines, const std::atomic<bool> *stop,
                             const std::function<void()> &loaded = {},
                             const std::function<void(const QString &)> &online = {}, bool descriptions = true);

    // Starts the thread on paths, in order, each file followed by the modules
    // it imports as found in its searchfolders (importSearchFolders).
    // verbose: the verbosity the run's readers have; withlines: whether their
    // status lines are shown. headers: the run's.
    tparseahead(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose, bool withlines,
                std::shared_ptr<theaderstore> headers);
    // Stops the thread, a parse under way included.
    ~tparseahead();
    tparseahead(const tparseahead &) = delete;
    tparseahead &operator=(const tparseahead &) = delete;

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
        // A module not in the list, or a file of it once all its turns are
        // taken: only imported from then on, so parsed without descriptions.
        bool extra = false;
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

} // namespace mibimport
