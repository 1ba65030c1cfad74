#include "import/modulesearch.h"

#include "common/asciicase.h"
#include "import/importcache.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace mibimport {

namespace {

// The line breaks of (*ANY): "." stops at them and "$" matches before them.
bool isanynewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool hasbrokenutf16(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // Most texts hold no surrogate at all: a pass over blocks of a fixed
    // size, which the compiler turns into vector instructions, settles those.
    constexpr qsizetype block = 16;
    bool anysurrogate = false;
    qsizetype i = 0;
    for (; i + block <= n && !anysurrogate; i += block) {
        unsigned hits = 0;
        for (qsizetype k = 0; k < block; ++k)
            hits |= unsigned((p[i + k] & 0xF800) == 0xD800);
        anysurrogate = hits != 0;
    }
    for (; i < n && !anysurrogate; ++i)
        anysurrogate = (p[i] & 0xF800) == 0xD800;
    if (!anysurrogate)
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        if (QChar::isHighSurrogate(p[k])) {
            if (k + 1 >= n || !QChar::isLowSurrogate(p[k + 1]))
                return true;
            ++k;
        } else if (QChar::isLowSurrogate(p[k])) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// "--.*$", multi-line: every "--" up to the next line break goes. The
// search jumps from one "-" to the next (QStringView::indexOf looks for a
// character with vector instructions): a header's start is mostly text
// without any.
QString stripLineComments(const QString &text)
{
    const QStringView view(text);
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype from = 0;
    for (qsizetype i = view.indexOf(u'-'); i >= 0 && i + 1 < n; i = view.indexOf(u'-', i + 1)) {
        if (p[i + 1] != u'-')
            continue;
        out.append(QStringView(p + from, i - from));
        qsizetype j = i + 2;
        while (j < n && !isanynewline(p[j]))
            ++j;
        from = j;
        if (j >= n)
            break;
        i = j - 1;
    }
    out.append(QStringView(p + from, n - from));
    return out;
}

// "/\*[^*^/]*\*/": the first "/*" whose next "*", "^" or "/" is the "*" of a
// "*/". A "/" that could start a later match is one of those characters, so
// the search never goes back. Removes that match from text and returns true;
// otherwise returns false and sets *open to where a search ran into the end
// of the text (text.size() when none did): in a longer text that begins with
// this one, a match could start there, and only there or later.
bool removeFirstBlockComment(QString &text, qsizetype *open)
{
    const QStringView view(text);
    const char16_t *o = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype m = text.size();
    *open = m;
    for (qsizetype s = view.indexOf(u'/'); s >= 0 && s + 1 < m;) {
        if (o[s + 1] != u'*') {
            s = view.indexOf(u'/', s + 1);
            continue;
        }
        qsizetype q = s + 2;
        while (q < m && o[q] != u'*' && o[q] != u'^' && o[q] != u'/')
            ++q;
        if (q + 1 < m && o[q] == u'*' && o[q + 1] == u'/') {
            text.remove(s, q + 2 - s);
            return true;
        }
        if (q + 1 >= m) {
            *open = s;
            return false;
        }
        // The next "/" at or after q, which may open a comment itself.
        s = view.indexOf(u'/', q);
    }
    // A "/" as the last character may begin a match with what follows.
    if (m > 0 && o[m - 1] == u'/')
        *open = m - 1;
    return false;
}

// headerModuleName of a stripped text of which only the first `known`
// characters are certain (the whole text when complete); nullopt when the
// answer depends on what follows them.
std::optional<QString> headerModuleNameIn(QStringView text, qsizetype known, bool complete)
{
    static constexpr char16_t word[] = u"DEFINITIONS";
    constexpr qsizetype wordlength = 11;
    qsizetype d = -1;
    for (qsizetype i = 0; i + wordlength <= known; ++i) {
        if (asciicase::upper(text[i].unicode()) != u'D')
            continue;
        qsizetype k = 1;
        while (k < wordlength && asciicase::upper(text[i + k].unicode()) == word[k])
            ++k;
        if (k == wordlength) {
            d = i;
            break;
        }
    }
    if (d < 0)
        return complete ? std::optional<QString>(QString()) : std::nullopt;
    // The one character after the word is skipped unseen: "DEFINITIONS::="
    // loses its first colon and is no header.
    qsizetype e = d + wordlength + 1;
    while (e < known && text[e].unicode() <= 32)
        ++e;
    if (e + 3 > known)
        return complete ? std::optional<QString>(QString()) : std::nullopt;
    if (text.mid(e, 3) != u"::=")
        return QString();
    QStringView head = text.left(d);
    while (!head.isEmpty() && head.front().unicode() <= 32)
        head = head.mid(1);
    while (!head.isEmpty() && head.back().unicode() <= 32)
        head.chop(1);
    qsizetype cut = -1;
    for (qsizetype i = head.size() - 1; i >= 0; --i) {
        const char16_t c = head[i].unicode();
        if (c == u' ' || c == u'\n' || c == u'\r' || c == 8) {
            cut = i;
            break;
        }
    }
    return asciicase::toUpper(head.mid(cut + 1));
}

} // namespace

QString stripComments(const QString &text)
{
    // On a whole module the expressions are the faster form (about 30 ms
    // against 187 ms for a walk over a 19 MB module); the walks below serve
    // only the start of a file, where they also tell how much is certain.
    return stripCommentsByExpression(text);
}

std::optional<QString> headerModuleNameOfStart(const QString &start)
{
    if (start.isEmpty() || !start.endsWith(u'\n') || hasbrokenutf16(start))
        return std::nullopt;
    // A line comment ends at the final line feed, so the start's stripped
    // form begins the whole text's. The first block comment is the same in
    // both when the start holds it whole; otherwise nothing before the point
    // where a search for one ran into the end can change.
    QString stripped = stripLineComments(start);
    qsizetype open;
    const qsizetype known = removeFirstBlockComment(stripped, &open) ? stripped.size() : open;
    return headerModuleNameIn(stripped, known, false);
}

QString stripCommentsByExpression(const QString &text)
{
    // (*ANY): every line break ends a line comment, also a lone CR.
    static const QRegularExpression linecomment(QStringLiteral("(*ANY)--.*$"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression blockcomment(QStringLiteral("/\\*[^*^/]*\\*/"));
    QString out = text;
    out.replace(linecomment, QString());
    const QRegularExpressionMatch m = blockcomment.match(out);
    if (m.hasMatch())
        out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

QString headerModuleName(const QString &strippedtext)
{
    return *headerModuleNameIn(strippedtext, strippedtext.size(), true);
}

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
    tfolderindex &index = fcache.folder(dir);
    std::function<void(const QString &)> examined;
    if (fprogress)
        examined = [&](const QString &entry) { fprogress(wanted, entry); };
    const qsizetype found = index.scan(suffix, wanted, fskipname, examined);
    return found < 0 ? QString() : dir + index.names()[found];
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

QString tmodulefinder::fileByName(const QString &folder, const QString &module)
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
        return existingFile(folder + shortname + QStringLiteral(".mib"));
    }
    return QString();
}

QString tmodulefinder::searchFolder(const QString &folder, const QString &module)
{
    // The same module is looked for in the same folders by file after file
    // of a run; the names depend only on the listings, read once a run.
    const QString found = fcache.namedfile(folder, module, [&] { return fileByName(folder, module); });
    if (!found.isEmpty())
        return found;
    for (const char16_t *ext : {u"*.mib", u"*.my", u"*.txt"}) {
        const QString found = findModuleFile(module, folder + QString::fromUtf16(ext));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString tmodulefinder::searchFolderWithoutExtension(const QString &folder, const QString &module)
{
    if (const QString named = existingFile(folder + module); !named.isEmpty())
        return named;
    const QString wanted = asciicase::toUpper(module);
    const QString dir = splitPrefix(folder).first;
    tfolderindex &index = fcache.folder(dir);
    for (qsizetype i = 0; i < index.names().size(); ++i) {
        const QString &name = index.names()[i];
        if (name.contains(u'.') || index.lowername(i) == fskipname)
            continue;
        if (fprogress)
            fprogress(wanted, name);
        if (index.checkedheader(i) == wanted)
            return dir + name;
    }
    return QString();
}

const QString moduleAliasFileName = QStringLiteral("module-aliases.txt");

void loadModuleAliases(const QString &path, tmodulealiases &aliases)
{
    if (!QFileInfo(path).isFile())
        return;
    for (const QString &line : textfile::readLines(path)) {
        const QStringList names = line.left(line.indexOf(u'#')).split(u' ', Qt::SkipEmptyParts);
        // Tabs count as blanks too.
        QStringList words;
        for (const QString &n : names)
            words += n.split(u'\t', Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        QStringList &successors = aliases[asciicase::toUpper(words.first())];
        for (qsizetype i = 1; i < words.size(); ++i)
            successors.append(words.at(i));
    }
}

} // namespace mibimport
