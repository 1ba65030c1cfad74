#pragma once
// The work an import run does once for all its files: reading the folders
// that are searched for imported modules, and parsing modules.
//
// A run is what the user started at once: every file of one command-line
// import, every file chosen in one "Import MIB File..." of the window. The
// caller creates one timportcache for the run, hands it to importfrommib for
// each file and drops it when the run ends; nothing is kept from one run to
// the next, so a file changed between two runs is read afresh.
//
// What is kept, and what it is keyed on:
// - per searched folder (the folder part of the prefix): its regular files
//   in name order, as first listed in the run, and each file's first module
//   header, read when first needed together with the file's size and
//   modification time (a header the thread parsing ahead read already, at
//   the same size and time, is taken from it). A file the header scan picks
//   is checked against that size and time before it is taken; a changed
//   file has its header read again. Files added to a folder during the run
//   are not seen by it. Per folder and module, the file the module search
//   finds by its first names (module + ".mib" and so on), which follows from
//   the listings.
// - per module file (its path as given to the reader) that the run parsed as
//   the standard module or as an imported module: what parsing it added to a
//   reader (tmibmodule), with the file's size and modification time and,
//   when they were shown, the reader's status lines of that parse. Parsing
//   reads none of the reader's tables, so a reader given the kept parse is
//   the same as one that parses the file; the readers share its objects
//   (tmibfile::addmodule), and only the imported mark of the values depends
//   on the reader, which keeps it per row. A file whose size
//   or time changed is parsed again. A parse that fails keeps nothing. The
//   files the user chose are kept only when one of them is imported by
//   another, before the file's turn or, as far as the thread parsing ahead
//   has seen by then, after it: most are read once, and they are the bulk of
//   a run's text.
// - when the caller names the run's files up front (prefetch): their parses
//   and those of the modules they import, made on a thread of the cache's
//   own a few files ahead of the run, each with the file's size and
//   modification time, the reader's verbosity and, when asked for, the status
//   lines. A parse is taken by the first parse of its path (for a file named
//   twice, of its turn), used when the file's size and time are unchanged
//   (and the verbosity and lines fit), and dropped either way; a file the
//   thread has not begun when it is needed is parsed by the run itself. A
//   file of the list that a file after its turn imports, and that the run did
//   not keep, is parsed ahead once more; a file the run keeps is not parsed
//   ahead again. The thread ends when the cache is dropped.
// - per list of alias files: the module aliases read from them, with each
//   file's size and modification time; read again when one has changed.
// - the index of the library's lookup tables by content (tlookupindex), built
//   at the first enumeration of the run and kept right by the run's imports,
//   the only changes to the tables while the run goes on. It is built again
//   for another library, or when the number of tables is not what the last
//   import left.
//
// Without a cache given, importfrommib makes one for the file: a run of one.

#include "import/lookupindex.h"
#include "import/modulesearch.h"
#include "mibreader/tmibfile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TOidFile;

namespace mibimport {

class theaderstore;

// The regular files of one folder and their first module headers.
class tfolderindex {
public:
    // folder: "" for the current folder; otherwise as QDir takes it.
    // headers: where headers read in the run are kept, shared with the other
    // indexes of the run; none: each is read by the index.
    explicit tfolderindex(const QString &folder, std::shared_ptr<theaderstore> headers = {});

    // File names in name order: case-blind, names that differ only in case
    // capitals first.
    const QStringList &names() const { return fnames; }
    // The name in lower case (ASCII letters).
    const QString &lowername(qsizetype i) const { return ffiles[size_t(i)].lowername; }
    // The listed file named exactly name, else the first one whose name equals
    // name ignoring ASCII case; -1 when there is none.
    qsizetype find(const QString &name) const;
    // The module name of the file's first header in capitals (empty when it
    // has none), read once. Throws textfile::efileerror for an unreadable file.
    const QString &header(qsizetype i);
    // header(i), read again when the file's size or modification time is not
    // what it was when the header was read.
    const QString &checkedheader(qsizetype i);

    // The header scan of one mask: the first file whose name ends with
    // suffix (ignoring case), whose lower-case name is not skip and whose
    // header names module (in capitals), taken when checkedheader still says
    // so; -1 when there is none. progress, when given, is called with the
    // name of each file examined, in order. Once every file of a suffix has
    // had its header read, scans without progress look the module up among
    // the headers instead of walking the files.
    qsizetype scan(const QString &suffix, const QString &module, const QString &skip,
                   const std::function<void(const QString &)> &progress);

private:
    struct tsuffix {
        std::vector<qsizetype> files; // the files of the suffix, in order
        bool indexed = false;         // byheader holds every file's header
        QHash<QString, std::vector<qsizetype>> byheader;
    };
    tsuffix &suffixfiles(const QString &suffix);

    struct tfile {
        QString lowername;
        std::optional<QString> header;
        qint64 size = -1;
        qint64 modified = 0; // as stampOf gives it
    };

    std::shared_ptr<theaderstore> fheaders;
    QString fprefix; // folder as a prefix of its files' paths
    QStringList fnames;
    std::vector<tfile> ffiles;
    QHash<QString, qsizetype> fexact;     // name -> index
    QHash<QString, qsizetype> fcaseblind; // upper-case name -> first index
    QHash<QString, tsuffix> fsuffixes;
};

class timportcache {
public:
    timportcache();
    ~timportcache();
    timportcache(const timportcache &) = delete;
    timportcache &operator=(const timportcache &) = delete;

    // The index of folder, listed at its first use in the run.
    tfolderindex &folder(const QString &folder);

    // What find() gives for folder and module, found once in the run: the
    // file that the first names tried by a module search name (tmodulefinder),
    // which depends only on folder listings, the run's from its first use.
    QString namedfile(const QString &folder, const QString &module, const std::function<QString()> &find);

    // Loads and parses the file path into reader as loadfromfile and parse
    // do, status lines included, reusing an earlier parse of the same file.
    // loaded, when given, is called between the two. keep: the parse is kept
    // for later readers. Throws what those throw.
    void parse(tmibfile &reader, const QString &path, bool keep, const std::function<void()> &loaded = {});

    // Starts parsing paths, in order, on a thread of its own while the run
    // imports the files before them, each file followed by the modules it
    // imports as found in its searchfolders (importSearchFolders): parsing is
    // most of a run's work, and needs nothing of the run. verbose: the
    // verbosity the run's readers have; withlines: whether their status lines
    // are shown. At most one prefetch per cache.
    void prefetch(const QStringList &paths, const QList<QStringList> &searchfolders, int verbose, bool withlines);

    // Whether the two paths name the same file (as QFileInfo compares them,
    // resolving links), found once per pair in the run.
    bool samefile(const QString &a, const QString &b);

    // The aliases loadModuleAliases adds from each of files in turn.
    tmodulealiases moduleAliases(const QStringList &files);

    // The index of lib's lookup tables, built when there is none for lib.
    tlookupindex &lookupindex(TOidFile &lib);
    // The index of lib's lookup tables when there is one, else nullptr.
    tlookupindex *existinglookupindex(TOidFile &lib);

private:
    struct tparsed {
        tmibmodule module;
        qint64 size = -1;
        qint64 modified = 0; // as stampOf gives it
        bool haslines = false; // the status lines were recorded
        QStringList lines;
    };

    // Held by pointer: references handed out stay valid while the hashes grow.
    QHash<QString, std::shared_ptr<tfolderindex>> ffolders;
    std::shared_ptr<theaderstore> fheaders; // of all the run's folder indexes
    QHash<std::pair<QString, QString>, QString> fnamed;
    QHash<std::pair<QString, QString>, bool> fsamefiles;
    QHash<QString, std::shared_ptr<tparsed>> fparsed;
    struct taliases {
        std::vector<std::pair<qint64, qint64>> stamps; // size and time per file
        tmodulealiases aliases;
    };
    QHash<QStringList, taliases> faliases;
    const TOidFile *flookuplib = nullptr;
    std::optional<tlookupindex> flookupindex;
    class tprefetch;
    std::unique_ptr<tprefetch> fprefetch; // declared last: its thread ends first
};

} // namespace mibimport
