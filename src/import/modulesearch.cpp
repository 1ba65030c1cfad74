#include "import/modulesearch.h"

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

QString dirForListing(const QString &folder) { return folder.isEmpty() ? QStringLiteral(".") : folder; }

} // namespace

tmodulefinder::tmodulefinder(const QString &importingfile, tscanprogress progress)
    : fskipname(asciicase::toLower(QFileInfo(importingfile).fileName())), fprogress(std::move(progress))
{
}

const QStringList &tmodulefinder::listing(const QString &dir)
{
    auto it = flistings.find(dir);
    if (it == flistings.end()) {
        QDir d(dirForListing(dir));
        // Name order, so the scan gives the same result on every file system:
        // case-blind, and names that differ only in case capitals first.
        // Sorted here, as QDir's own sorting costs five times the listing.
        QStringList names = d.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            const int blind = QString::compare(a, b, Qt::CaseInsensitive);
            return blind != 0 ? blind < 0 : a < b;
        });
        it = flistings.insert(dir, names);
    }
    return it.value();
}

QString tmodulefinder::existingFile(const QString &path)
{
    if (QFileInfo(path).isFile())
        return path;
    // Module names are written in any case in IMPORTS clauses; on a file
    // system that tells case apart, a case-blind match in the folder finds
    // what the same search finds on Windows.
    const auto [dir, name] = splitPrefix(path);
    for (const QString &entry : listing(dir)) {
        if (asciicase::equals(entry, name))
            return dir + entry;
    }
    return QString();
}

QString tmodulefinder::findModuleFile(const QString &module, const QString &mask)
{
    const QString wanted = asciicase::toUpper(module);
    const auto [dir, pattern] = splitPrefix(mask);
    const QString suffix = pattern.startsWith(u'*') ? pattern.mid(1) : pattern;
    for (const QString &entry : listing(dir)) {
        if (!entry.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        if (asciicase::toLower(entry) == fskipname)
            continue;
        const QString path = dir + entry;
        if (fprogress)
            fprogress(wanted, entry);
        auto it = fheaders.find(path);
        if (it == fheaders.end())
            it = fheaders.insert(path, fileHeaderModuleName(path));
        if (!it.value().isEmpty() && it.value() == wanted)
            return path;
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
