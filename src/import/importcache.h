#pragma once
// The work an import run does once for all its files. A run is what the
// user started at once: every file of one command-line import, every file
// chosen in one "Import MIB File..." of the window; a file imported on its
// own is a run of one. The caller makes one timportcache for the run, hands
// it to importfrommib for each file and drops it when the run ends; nothing
// is kept from one run to the next.
//
// | kept                                  | key               | checked by                       | dropped                        |
// |---------------------------------------|-------------------|----------------------------------|--------------------------------|
// | a module file's parse (tparsed): the  | path              | the file's stamp; status lines   | parsed again when the stamp    |
// | standard module, imported modules, a  |                   | recorded when the reader shows   | changed; a failed parse keeps  |
// | chosen file that another imports      |                   | them                             | nothing                        |
// | folder indexes (folderindex.h)        | folder            | see there                        | with the run                   |
// | the file a module's first names find  | folder, module    | not at all: follows the listings | with the run                   |
// | whether two paths are the same file   | the two paths     | not at all                       | with the run                   |
// | module aliases of a list of files     | the list          | each file's stamp                | read again when one changed    |
// | the index of lookup tables            | the library       | its number of tables             | built again when it differs    |
// | parses made ahead (parseahead.h)      | see there         | see there                        | the thread ends with the cache |
//
// Parsing reads none of the reader's tables, so a reader given a kept parse
// is the same as one that parses the file; readers share its objects
// (tmibfile::addmodule), and only the imported mark of the values depends on
// the reader, which keeps it per row. The files the user chose are kept only
// when one of them is imported by another, before the file's turn or, as far
// as the parse-ahead thread has seen by then, after it: most are read once,
// and they are the bulk of a run's text.

#include "import/folderindex.h"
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

struct tparsed;
class tparseahead;

class timportcache {
public:
    // headers: the header store to share with another cache (the parse-ahead
    // thread's folder indexes share the run's); none: a store of its own.
    explicit timportcache(std::shared_ptr<theaderstore> headers = std::make_shared<theaderstore>());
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
    // for later readers. descriptions: false when the module's objects are
    // only imported (tmibfile::setdescriptions); a parse without them is
    // not used where they are asked for. Throws what those throw.
    void parse(tmibfile &reader, const QString &path, bool keep, const std::function<void()> &loaded = {},
               bool descriptions = true);

    // Starts parsing paths ahead of the run (tparseahead). At most one
    // prefetch per cache.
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
    // Held by pointer: references handed out stay valid while the hashes grow.
    QHash<QString, std::shared_ptr<tfolderindex>> ffolders;
    std::shared_ptr<theaderstore> fheaders; // of all the run's folder indexes
    QHash<std::pair<QString, QString>, QString> fnamed;
    QHash<std::pair<QString, QString>, bool> fsamefiles;
    QHash<QString, std::shared_ptr<tparsed>> fparsed;
    struct taliases {
        std::vector<tfilestamp> stamps; // one per file
        tmodulealiases aliases;
    };
    QHash<QStringList, taliases> faliases;
    const TOidFile *flookuplib = nullptr;
    std::optional<tlookupindex> flookupindex;
    std::unique_ptr<tparseahead> fprefetch; // declared last: its thread ends first
};

} // namespace mibimport
