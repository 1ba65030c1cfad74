#pragma once
// Finding the file of an imported module: ten file names tried in one folder,
// the last three by reading the module header of every file of a kind; and
// the header scan that reads a file's module name.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace mibimport {

class timportcache;

// The text without "--" line comments and without its first simple block
// comment; only for finding a module header, never for parsing. Done by the
// regular expressions of stripCommentsByExpression.
QString stripComments(const QString &text);
// The same by its defining regular expressions (which match nothing in text
// that is not valid UTF-16); the start-of-file scan below gives the same
// result with plain walks.
QString stripCommentsByExpression(const QString &text);

// Module name of the first "NAME DEFINITIONS ::=" header of a comment-free
// text, in capitals; empty when the first DEFINITIONS is no header.
QString headerModuleName(const QString &strippedtext);

// headerModuleName(stripComments(text)) judged from the start of text only:
// `start` is text cut after one of its line feeds (textfile::readTextStart).
// nullopt when what follows the start could change the answer.
std::optional<QString> headerModuleNameOfStart(const QString &start);

// (module searched for in capitals, file name being examined)
using tscanprogress = std::function<void(const QString &module, const QString &filename)>;

// headerModuleName(stripComments(textfile::readText(path))), reading no more
// of the file than the answer needs: firstread bytes first, then sixteen
// times more at each step. Throws textfile::efileerror for a file that
// cannot be read.
QString fileHeaderModuleName(const QString &path, qint64 firstread = 2 * 1024);

// The file of module aliases, "module-aliases.txt", in a standard folder.
extern const QString moduleAliasFileName;

// Module aliases: for an obsolete or misspelt module name (in capitals), the
// modules that stand in for it, in the order they are tried.
using tmodulealiases = QHash<QString, QStringList>;

// Adds the aliases of the file at path to aliases: one line per name, the
// name followed by its successors, separated by blanks; "#" starts a
// comment; lines with fewer than two names are ignored. A missing file adds
// nothing. Throws textfile::efileerror when the file exists but can't be read.
void loadModuleAliases(const QString &path, tmodulealiases &aliases);

// The module search of one imported file. Folder listings and the header
// names of files come from the run's cache, so a folder is read once per run
// however many modules are looked for in it; the progress report is made for
// every file examined all the same.
class tmodulefinder {
public:
    // importingfile: path of the file being imported; a file of that name is
    // never taken for one of its imports.
    // cache: the run's; nullptr: one of its own.
    tmodulefinder(const QString &importingfile, tscanprogress progress, timportcache *cache = nullptr);
    ~tmodulefinder();

    // The file for module in folder (used as a prefix, so it ends with a
    // separator), or empty. Tries folder + module + ".mib", ".my", ".txt",
    // "SMI.mib", "SMI.my", "-V1SMI.my", the name without "-MIB" + ".mib", then
    // the header scan of "*.mib", "*.my", "*.txt". Each name is tried as
    // written and then matched case-blind among the folder's files.
    QString searchFolder(const QString &folder, const QString &module);

    // The last resort where searchFolder finds the module in no folder:
    // folder + module with no extension, then the first file of the folder
    // whose name has no extension and whose first module header names the
    // module (the file being imported passed over). Empty when neither is
    // there. Throws textfile::efileerror for a file that cannot be read.
    QString searchFolderWithoutExtension(const QString &folder, const QString &module);

    // Among the regular files matching mask (folder + "*.ext"), the first
    // whose first module header names module; empty when none does.
    // Throws textfile::efileerror for a file that cannot be read.
    QString findModuleFile(const QString &module, const QString &mask);

private:
    QString existingFile(const QString &path);
    // The first files searchFolder tries: folder + module + ".mib" and so on.
    QString fileByName(const QString &folder, const QString &module);

    QString fskipname;
    tscanprogress fprogress;
    std::unique_ptr<timportcache> fowncache;
    timportcache &fcache;
};

} // namespace mibimport
