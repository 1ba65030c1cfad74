#include "import/importcache.h"

#include "import/libaccess.h"
#include "import/modulesearch.h"
#include "common/asciicase.h"
#include "common/folders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace mibimport {

namespace {

struct tfilestamp {
    qint64 size = -1;
    qint64 modified = 0;
};

tfilestamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace

tfolderindex::tfolderindex(const QString &folder)
    : fprefix(asprefix(folder))
{
    QDir d(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Name order, so the scan gives the same result on every file system:
    // case-blind, and names that differ only in case capitals first.
    // Sorted here, as QDir's own sorting costs five times the listing.
    fnames = d.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(fnames.begin(), fnames.end(), [](const QString &a, const QString &b) {
        const int blind = QString::compare(a, b, Qt::CaseInsensitive);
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
        f.header = fileHeaderModuleName(path);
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

timportcache::timportcache() = default;
timportcache::~timportcache() = default;

tfolderindex &timportcache::folder(const QString &folder)
{
    auto it = ffolders.find(folder);
    if (it == ffolders.end())
        it = ffolders.insert(folder, std::make_shared<tfolderindex>(folder));
    return **it;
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
    if (const auto it = fparsed.constFind(path); it != fparsed.cend()) {
        const tparsed &p = **it;
        if (p.size == stamp.size && p.modified == stamp.modified && (p.haslines || !showlines)) {
            if (loaded)
                loaded();
            if (showlines) {
                for (const QString &line : p.lines)
                    reader.status(line);
            }
            reader.addmodule(p.module);
            return;
        }
    }

    // A reader of its own, whose status lines go on to the reader's as they
    // arise (also those before a parse error) and are kept for later copies.
    auto parsed = std::make_shared<tparsed>();
    tmibfile own;
    own.setverbose(reader.verbose());
    if (showlines) {
        parsed->haslines = true;
        own.setonstatus([&reader, &parsed](const void *, const QString &line) {
            parsed->lines << line;
            reader.status(line);
        });
    }
    own.loadfromfile(path);
    if (loaded)
        loaded();
    own.parse();
    if (!keep) {
        // The reader takes the parse over as it is.
        reader.addmodule(own.takemodule());
        return;
    }
    parsed->module = own.takemodule();
    parsed->size = stamp.size;
    parsed->modified = stamp.modified;
    reader.addmodule(parsed->module);
    fparsed.insert(path, std::move(parsed));
}

} // namespace mibimport
