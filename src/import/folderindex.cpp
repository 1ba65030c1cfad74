// The folders an import run searches: their listings and first headers.

#include "import/folderindex.h"

#include "import/modulesearch.h"
#include "import/names.h"
#include "common/asciicase.h"
#include "common/folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace mibimport {

// Lists a folder once and answers from that listing which file has a given name or which file's
// first header names a given module. A header is read when first asked for, taken from the shared
// store if that has it at the same size and time, and kept with its stamp. A scan walks the files
// of one suffix in name order and, after a walk that read every header without a match, looks
// modules up in a hash. The header store has a lock; an index has none, so two threads must not
// use one index at once.
tfilestamp stampOf(const QString &path)
{
#if defined(Q_OS_UNIX)
    // stat itself: QFileInfo gives the time as a local QDateTime, whose
    // making costs more than the call and reads the time zone settings,
    // which two threads must not do at once.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The seconds are widened to 64 bits before the multiplication: 1700000000 s and 5 ns give
    // 1700000000000000005.
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
#else
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
#endif
}

std::optional<QString> theaderstore::find(const QString &path, const tfilestamp &stamp)
{
    const std::lock_guard guard(flock);
    const auto it = fheaders.constFind(path);
    // A different stamp counts as a miss; the old entry stays until add replaces it under the same
    // path.
    if (it == fheaders.cend() || it->stamp != stamp)
        return std::nullopt;
    return it->header;
}

void theaderstore::add(const QString &path, const tfilestamp &stamp, const QString &header)
{
    const std::lock_guard guard(flock);
    fheaders.insert(path, {stamp, header});
}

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
    // Insert replaces the value of an equal key, so walking backwards leaves the lowest index:
    // with FOO.mib at 3 and foo.mib at 4, the key FOO.MIB gets 4, then 3.
    for (qsizetype i = fnames.size() - 1; i >= 0; --i) {
        ffiles[size_t(i)].lowername = asciicase::toLower(fnames[i]);
        fexact.insert(fnames[i], i);
        fcaseblind.insert(asciicase::toUpper(fnames[i]), i); // the first of equal names is inserted last
    }
}

qsizetype tfolderindex::find(const QString &name) const
{
    // The exact name goes first, so foo.mib finds its own entry even where FOO.mib is listed
    // before it.
    if (const auto it = fexact.constFind(name); it != fexact.cend())
        return it.value();
    return fcaseblind.value(asciicase::toUpper(name), -1);
}

const QString &tfolderindex::header(qsizetype i)
{
    tfile &f = ffiles[size_t(i)];
    if (!f.header) {
        const QString path = fprefix + fnames[i];
        // The stamp is taken before the file is read. If the file changes in between, the stamp
        // kept is the older one and checkedheader reads the header again.
        const tfilestamp stamp = stampOf(path);
        if (std::optional<QString> known = fheaders ? fheaders->find(path, stamp) : std::nullopt) {
            f.header = std::move(known);
        } else {
            f.header = fileHeaderModuleName(path);
            if (fheaders)
                fheaders->add(path, stamp, *f.header);
        }
        f.stamp = stamp;
    }
    return *f.header;
}

const QString &tfolderindex::checkedheader(qsizetype i)
{
    // Dropping the header makes header(i) take a new stamp and look again. A header not read yet
    // needs no check, as header(i) reads it now.
    tfile &f = ffiles[size_t(i)];
    if (f.header) {
        if (stampOf(fprefix + fnames[i]) != f.stamp)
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
        // Lower-case comparison covers ASCII letters alone. A tail with other characters goes
        // through Qt's Unicode comparison, which may match letters the short way would miss.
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
    // A caller with progress wants to hear of the files examined, so it gets the walk even when
    // the hash is ready.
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
            // A skipped file is not read here, so the hash may be built only if its header is
            // known already; the loop that fills it dereferences every header.
            allread = allread && ffiles[size_t(i)].header.has_value();
            continue;
        }
        if (progress)
            progress(fnames[i]);
        const QString &h = header(i);
        // The header in memory is compared first, so only a match costs a stat. An empty header
        // matches nothing, not even an empty module name. checkedheader may replace the string h
        // refers to, so h is not used after it.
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

} // namespace mibimport
