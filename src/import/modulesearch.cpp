#include "import/modulesearch.h"

#include "import/importcache.h"
#include "import/names.h"
#include "textfile/asciicase.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace mibimport {

namespace {

// Splits a prefix path such as "/a/b/" or "/a/b/x" into its folder ("/a/b")
// and the rest.
std::pair<QString, QString> splitPrefix(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash + 1), path.mid(slash + 1)};
}

} // namespace

tmodulefinder::tmodulefinder(const QString &importingfile, tscanprogress progress, timportcache *cache)
    : fskipname(asciicase::toLower(QFileInfo(importingfile).fileName())), fprogress(std::move(progress)),
      fowncache(cache ? nullptr : std::make_unique<timportcache>()), fcache(cache ? *cache : *fowncache)
{
}

tmodulefinder::~tmodulefinder() = default;

QString tmodulefinder::existingFile(const QString &path)
{
    // Module names are written in any case in IMPORTS clauses; on a file
    // system that tells case apart, a case-blind match in the folder finds
    // what the same search finds on Windows.
    const auto [dir, name] = splitPrefix(path);
    const tfolderindex &index = fcache.folder(dir);
    const qsizetype i = index.find(name);
    if (i < 0)
        return QString();
    const QString &entry = index.names()[i];
    // Where the file system itself ignores case, the path as written names it.
    if (entry == name || QFileInfo(path).isFile())
        return path;
    return dir + entry;
}

QString tmodulefinder::findModuleFile(const QString &module, const QString &mask)
{
    const QString wanted = asciicase::toUpper(module);
    const auto [dir, pattern] = splitPrefix(mask);
    const QString suffix = pattern.startsWith(u'*') ? pattern.mid(1) : pattern;
    const QString lowersuffix = asciicase::toLower(suffix);
    // Where both ends are ASCII, ignoring case is comparing lower case.
    const auto isascii = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const bool asciisuffix = isascii(suffix);
    tfolderindex &index = fcache.folder(dir);
    const QStringList &names = index.names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &entry = names[i];
        const bool matches = asciisuffix && isascii(QStringView(entry).right(suffix.size()))
                                 ? index.lowername(i).endsWith(lowersuffix)
                                 : entry.endsWith(suffix, Qt::CaseInsensitive);
        if (!matches)
            continue;
        if (index.lowername(i) == fskipname)
            continue;
        if (fprogress)
            fprogress(wanted, entry);
        if (!index.header(i).isEmpty() && index.header(i) == wanted && index.checkedheader(i) == wanted)
            return dir + entry;
    }
    return QString();
}

QString fileHeaderModuleName(const QString &path, qint64 firstread)
{
    // The header nearly always stands in the first lines; more of the file
    // is read, in growing steps, only while what was read does not settle
    // the answer.
    for (qint64 part = qMax<qint64>(firstread, 1);; part *= 16) {
        if (part > (qint64(1) << 40))
            return headerModuleName(stripComments(textfile::readText(path)));
        bool whole = false;
        const QString start = textfile::readTextStart(path, part, &whole);
        if (whole)
            return headerModuleName(stripComments(start));
        if (const std::optional<QString> name = headerModuleNameOfStart(start))
            return *name;
    }
}

QString tmodulefinder::searchFolder(const QString &folder, const QString &module)
{
    const QStringList suffixes = {
        QStringLiteral(".mib"),    QStringLiteral(".my"),     QStringLiteral(".txt"),
        QStringLiteral("SMI.mib"), QStringLiteral("SMI.my"), QStringLiteral("-V1SMI.my"),
    };
    for (const QString &s : suffixes) {
        const QString found = existingFile(folder + module + s);
        if (!found.isEmpty())
            return found;
    }
    qsizetype cut = module.indexOf(QStringLiteral("-MIB"), 0, Qt::CaseSensitive);
    if (cut < 0)
        cut = module.indexOf(QStringLiteral("-mib"), 0, Qt::CaseSensitive);
    if (cut >= 0) {
        QString shortname = module;
        shortname.remove(cut, 4);
        const QString found = existingFile(folder + shortname + QStringLiteral(".mib"));
        if (!found.isEmpty())
            return found;
    }
    for (const char16_t *ext : {u"*.mib", u"*.my", u"*.txt"}) {
        const QString found = findModuleFile(module, folder + QString::fromUtf16(ext));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace mibimport
