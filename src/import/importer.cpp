// The import run: module resolution and the conversion of objects into entries.

#include "import/importer.h"
#include "import/importcache.h"
#include "import/lookupindex.h"
#include "import/libaccess.h"
#include "import/modulesearch.h"
#include "import/clauses.h"
#include "import/names.h"
#include "import/oidwalk.h"
#include "import/units.h"

#include "mibreader/tmibfile.h"
#include "oidlibrary/timportstat.h"
#include "oidlibrary/toiddata.h"
#include "common/asciicase.h"
#include "common/trim.h"
#include "common/decimal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

using namespace mibimport;
using toidline = timportstat::toidline;

eimporterror::eimporterror(const QString &message, const QString &filename)
    : std::runtime_error(message.toStdString()), fmessage(message), ffilename(filename)
{
}

QString standardModulePath(const QString &programfolder)
{
    return QDir(programfolder).filePath(QStringLiteral("stdmib/ZELQUOR-STANDARD-MIB.mib"));
}

namespace {

const QString objectType = QStringLiteral("OBJECT-TYPE");
const QString counterMessage = counterProgress.toString(); // sent once per value

QString paramValue(const tmibentry &v, const QString &name) { return mibimport::paramValue(v.params(), name); }

// The type codes of the reader (tasntype::typ, findsyntax) that the import
// tells apart.
enum class tsyntax { other, integer, gauge, counter, string, sequence };

tsyntax syntaxOf(QStringView code)
{
    static const std::pair<QStringView, tsyntax> codes[] = {
        {u"@integer", tsyntax::integer}, {u"@gauge", tsyntax::gauge},       {u"@counter", tsyntax::counter},
        {u"@string", tsyntax::string},   {u"@sequence", tsyntax::sequence},
    };
    for (const auto &[text, syntax] : codes) {
        if (code == text)
            return syntax;
    }
    return tsyntax::other;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The working state of one import run.
class timportrun {
public:
    timportrun(TOidFile &lib, const QString &name, const QString &usermibpath, const QString &stdmibpath,
               const QString &programfolder, const QStringList &extrafolders, timportcache &cache)
        : flib(lib), fname(name), fusermibpath(usermibpath),
          fsearchfolders(importSearchFolders(name, usermibpath, stdmibpath, extrafolders)),
          fstdmibpath(stdmibpath.isEmpty() ? folderOf(name) : stdmibpath), fprogramfolder(programfolder),
          fcache(cache),
          ffinder(name,
                  hasProgress(lib) ? tscanprogress([&lib](const QString &module, const QString &file) {
                      progressOf(lib, module, file);
                  })
                                   : tscanprogress(),
                  &cache)
    {
    }

    bool run();

private:
    void parseModule(const QString &path, bool keep, const std::function<void()> &loaded = {},
                     bool descriptions = true);
    bool isLoaded(const QString &module) const;
    void resolveImports();
    QString findModule(const QString &module);
    // The file of a module that stands in for `module`, or empty; sets
    // *standin to that module's name.
    QString findStandIn(const QString &module, QString *standin);
    // The file of a module named without an extension, or empty.
    QString findModuleWithoutExtension(const QString &module);
    void convert(int index);
    void reportCounter(int index);
    bool tableGroup(const tmibentry &parent, const QString &oid, QString *group, QString *suffix);
    // What tableGroup finds for the columns of one table entry, and what it
    // does besides: the status line of a missing base table, the member
    // types recorded as not found.
    struct ttablegroup {
        QString tableprefix; // the OID of the table entry and "."
        bool converted = false;
        QString group;
        QString suffix;
        bool basemissing = false;
        QStringList missingtypes;
    };
    ttablegroup findTableGroup(const tmibentry &parent, const QString &tableprefix);
    void setUnits(TOidData &entry, const tmibentry &object, const QString &readablename);
    void addToLibrary(std::unique_ptr<TOidData> entry, const tmibentry &object, const twalk &chain);
    QString memberOid(const tmibentry &member);
    const QString &readableGroup(const QString &group);
    bool isSequence(const tmibentry &parent);
    struct tnamingcolumn {
        QString oid;
        QStringList missingtypes; // member types defined nowhere, in the order met
    };
    tnamingcolumn namingColumn(const tmibentry &indexvalue);
    const tasntype &entryType(const tmibentry &tableentry) const;

    TOidFile &flib;
    tmibfile freader;
    QString fname;
    QString fusermibpath;
    QStringList fsearchfolders; // importSearchFolders
    QString fstdmibpath;
    tmodulealiases faliases;
    QString fprogramfolder;
    timportcache &fcache; // what the run this file belongs to has read and parsed
    tmodulefinder ffinder;
    QStringList floaded;
    QString fmainmodule;
    tdescriptionwords fwords;
    QStringList freplacelist;
    // The run's, taken at the first enumeration; the map changes only
    // through this run until optimizeLookups.
    tlookupindex *flookupindex = nullptr;
    bool fresult = true;
    // Per-run caches of the conversion: the reader's tables no longer change
    // once the imports are resolved, and many objects share a parent (every
    // column of a table) and a group name.
    toidwalks fwalks{freader};
    QHash<QString, QString> freadablegroups;
    QHash<const tmibentry *, bool> fsequences;
    // Every column of a table has the same group: found once per table
    // entry, it takes a third off the conversion of a batch (juniper, 150
    // files: 178 to 115 million instructions) and a tenth off that of
    // powernet (85 to 75).
    QHash<const tmibentry *, ttablegroup> ftablegroups;
};

bool timportrun::isLoaded(const QString &module) const
{
    for (const QString &m : floaded) {
        if (asciicase::equals(m, module))
            return true;
    }
    return false;
}

// Loads and parses path into the reader; loaded is called in between. keep:
// the parse is kept for the run's later files. descriptions: see
// timportcache::parse.
void timportrun::parseModule(const QString &path, bool keep, const std::function<void()> &loaded,
                             bool descriptions)
{
    fcache.parse(freader, path, keep, loaded, descriptions);
}

bool timportrun::run()
{
    statusOf(flib, QStringLiteral("Load: ") + fname);
    freplacelist = loadReplaceList(fprogramfolder);
    const QString ownaliases = QDir(fprogramfolder).filePath(QStringLiteral("stdmib/") + moduleAliasFileName);
    QStringList aliasfiles = {ownaliases};
    const QString stdaliases = fstdmibpath + moduleAliasFileName;
    if (!fcache.samefile(stdaliases, ownaliases))
        aliasfiles << stdaliases;
    faliases = fcache.moduleAliases(aliasfiles);
    statOf(flib).clear();
    freader.setonstatus(onstatusOf(flib));
    freader.setverbose(verboseOf(flib));

    parseModule(standardModulePath(fprogramfolder), true);

    parseModule(fname, false, [this] {
        statOf(flib).filename = fname;
        freader.setimporting(false);
    });
    fmainmodule = freader.mibname();
    floaded << fmainmodule;
    statusOf(flib, QStringLiteral("MIB: ") + fmainmodule);

    freader.setimporting(true);
    fresult = true;
    resolveImports();

    const int count = freader.getvaluecount();
    for (int i = 0; i < count; ++i)
        convert(i);
    return fresult;
}

QString timportrun::findModule(const QString &module)
{
    progressOf(flib, module, QString());
    QString found;
    for (qsizetype i = 0; found.isEmpty() && i < fsearchfolders.size(); ++i)
        found = ffinder.searchFolder(fsearchfolders.at(i), module);
    return found;
}

// Module files named without an extension ("FOO-MIB"), looked for only
// where the search by extension and the aliases have found nothing, so an
// import that finds its modules by them is not changed by such files.
QString timportrun::findModuleWithoutExtension(const QString &module)
{
    QString found;
    for (qsizetype i = 0; found.isEmpty() && i < fsearchfolders.size(); ++i)
        found = ffinder.searchFolderWithoutExtension(fsearchfolders.at(i), module);
    return found;
}

QString timportrun::findStandIn(const QString &module, QString *standin)
{
    for (const QString &successor : faliases.value(asciicase::toUpper(module))) {
        *standin = successor;
        if (isLoaded(successor))
            return QString();
        if (const QString path = findModule(successor); !path.isEmpty())
            return path;
    }
    standin->clear();
    return QString();
}

void timportrun::resolveImports()
{
    bool loadedsome = true;
    while (loadedsome) {
        loadedsome = false;
        // The list grows while modules are parsed; lines added during a pass
        // are visited in the same pass.
        for (qsizetype i = 0; i < freader.imports().size(); ++i) {
            const QString line = freader.imports().at(i);
            const QString module = line.left(line.indexOf(u':'));
            if (isLoaded(module))
                continue;
            QString path = findModule(module);
            QString standin;
            if (path.isEmpty() && !fusermibpath.isEmpty())
                path = findStandIn(module, &standin);
            if (!standin.isEmpty()) {
                statusOf(flib, QStringLiteral("Module ") + standin + QStringLiteral(" stands in for ") + module);
                if (path.isEmpty()) { // loaded already
                    statOf(flib).addimported(module, true);
                    floaded << module;
                    continue;
                }
            }
            if (path.isEmpty() && !fusermibpath.isEmpty())
                path = findModuleWithoutExtension(module);
            if (path.isEmpty()) {
                if (fusermibpath.isEmpty())
                    continue;
                const QString importingfile = freader.importfile().at(i);
                const int pos = freader.importpos().at(i);
                freader.loadfromfile(importingfile);
                freader.setpos(pos);
                freader.niceposerror(QStringLiteral("Missing import module: ") + module);
            }
            statusOf(flib, QStringLiteral("Load: ") + path);
            statOf(flib).addimported(module, true);
            // Its objects are imported, never converted (convert).
            parseModule(path, true, {}, false);
            statusOf(flib, QStringLiteral("MIB: ") + freader.mibname());
            floaded << module;
            if (!standin.isEmpty())
                floaded << standin;
            loadedsome = true;
        }
    }
}

QString timportrun::memberOid(const tmibentry &member)
{
    QString oid;
    fwalks.chain(member, &oid);
    return oid;
}

const QString &timportrun::readableGroup(const QString &group)
{
    auto it = freadablegroups.find(group);
    if (it == freadablegroups.end())
        it = freadablegroups.insert(group, readableName(group, nullptr, freplacelist));
    return *it;
}

// Whether the syntax of parent is a SEQUENCE: the parent of a table column.
bool timportrun::isSequence(const tmibentry &parent)
{
    auto it = fsequences.find(&parent);
    if (it == fsequences.end())
        it = fsequences.insert(&parent, syntaxOf(freader.findsyntax(&parent)) == tsyntax::sequence);
    return *it;
}

const tasntype &timportrun::entryType(const tmibentry &tableentry) const
{
    const QString syntax = paramValue(tableentry, QStringLiteral("SYNTAX"));
    const int t = freader.findtype(syntax);
    if (t < 0)
        throw eimporterror(QStringLiteral("The table entry %1 has the SYNTAX \"%2\", which names no known type.")
                               .arg(tableentry.name(), syntax),
                           fname);
    return *freader.gettype(t);
}

// The OID of the naming column of the other table whose column indexvalue
// is: its first string column, else its first column. Empty when that table
// has no type of its own or the column is defined nowhere.
timportrun::tnamingcolumn timportrun::namingColumn(const tmibentry &indexvalue)
{
    tnamingcolumn found;
    const QString parentname = indexvalue.value().isEmpty() ? QString() : indexvalue.value().first();
    const tmibentry *othertable = freader.searchvalue(parentname);
    if (!othertable)
        throw eimporterror(QStringLiteral("The index column %1 belongs to %2, which is defined nowhere.")
                               .arg(indexvalue.name(), parentname),
                           fname);
    const int t2 = freader.findtype(paramValue(*othertable, QStringLiteral("SYNTAX")));
    if (t2 < 0)
        return found;
    const QStringList &members = freader.gettype(t2)->choice;
    QString chosen;
    for (const QString &m : members) {
        const qsizetype eq = m.indexOf(u'=');
        const QString membername = eq < 0 ? m : m.left(eq);
        const QString type = eq < 0 ? QString() : m.mid(eq + 1);
        if (syntaxOf(type) == tsyntax::string) {
            chosen = membername;
            break;
        }
        if (type.startsWith(u'@'))
            continue;
        const int tt = freader.findtype(type);
        if (tt < 0) {
            // BITS is the SMI's own construct, which the reader keeps by
            // name rather than as a type of its table: no type is missing.
            if (type != QLatin1StringView("BITS"))
                found.missingtypes << type;
            continue;
        }
        if (syntaxOf(freader.gettype(tt)->typ()) == tsyntax::string) {
            chosen = membername;
            break;
        }
    }
    if (chosen.isEmpty() && !members.isEmpty()) {
        const QString &m = members.first();
        chosen = m.left(m.indexOf(u'=') < 0 ? m.size() : m.indexOf(u'='));
    }
    const tmibentry *column = chosen.isEmpty() ? nullptr : freader.searchvalue(chosen);
    if (column)
        found.oid = memberOid(*column);
    return found;
}

// "raw counter N/M" for value index, as progress.
void timportrun::reportCounter(int index)
{
    const int count = freader.getvaluecount();
    // Made for every value, so built in place rather than with arg().
    char16_t digits[20];
    QString detail;
    detail.reserve(40);
    detail += QLatin1StringView("raw counter ");
    detail += textfile::decimal(index + 1, digits);
    detail += u'/';
    detail += textfile::decimal(count, digits);
    progressOf(flib, counterMessage, detail);
}

// The group of a table column (parent is its table entry) with the index
// items that name its rows ("group: #[oid]"), and in *suffix the items of
// further index columns. False when the column is not converted: its first
// index names nothing.
bool timportrun::tableGroup(const tmibentry &parent, const QString &oid, QString *group, QString *suffix)
{
    const QStringView tableprefix = QStringView(oid).left(oid.lastIndexOf(u'.') + 1);
    auto it = ftablegroups.constFind(&parent);
    if (it == ftablegroups.cend() || it->tableprefix != tableprefix) {
        // A column whose OID does not start as its table's first column's
        // did (its walk ran into a ring) is not kept.
        const bool keep = it == ftablegroups.cend();
        ttablegroup found = findTableGroup(parent, tableprefix.toString());
        if (!keep) {
            *group = found.group;
            *suffix = found.suffix;
            return found.converted;
        }
        it = ftablegroups.insert(&parent, std::move(found));
    } else {
        // What the first column did besides finding the group, done again.
        if (it->basemissing) {
            statusOf(flib, QStringLiteral("base table ") + parent.augments() + QStringLiteral("not found"));
            fresult = false;
        }
        for (const QString &type : it->missingtypes)
            statOf(flib).addoid(type, type, toidline::notfound);
    }
    *group = it->group;
    *suffix = it->suffix;
    return it->converted;
}

timportrun::ttablegroup timportrun::findTableGroup(const tmibentry &parent, const QString &tableprefix)
{
    ttablegroup found;
    found.tableprefix = tableprefix;
    QString *const group = &found.group;
    QString *const suffix = &found.suffix;
    *group = parent.value().isEmpty() ? QString() : parent.value().first();
    const qsizetype t = indexOfTable(*group);
    if (t >= 0)
        group->remove(t, 5);

    const tmibentry *base = &parent;
    bool augmented = false;
    if (!parent.augments().isEmpty()) {
        if (const tmibentry *b = freader.searchvalue(parent.augments())) {
            base = b;
            augmented = true;
        } else {
            statusOf(flib, QStringLiteral("base table ") + parent.augments() + QStringLiteral("not found"));
            fresult = false;
            found.basemissing = true;
        }
    }
    const tasntype &entrytype = entryType(*base);
    const QString indexclause = paramValue(*base, QStringLiteral("INDEX"));
    const qsizetype comma = indexclause.indexOf(u',');
    const QString firstindex = comma < 0 ? indexclause : indexclause.left(comma);
    const QString furtherindex = comma < 0 ? QString() : indexclause.mid(comma + 1).left(1024);

    const int k = entrytype.findchoice(firstindex);
    if (k >= 0) {
        const QString prefix = augmented ? memberOid(*base) + u'.' : tableprefix;
        *group += QStringLiteral(": #[") + prefix + QString::number(k + 1) + u']';
    } else {
        const tmibentry *indexvalue = freader.searchvalue(firstindex);
        // The first index name alone decides whether a column is
        // converted; further names only add their suffix items below.
        if (!indexvalue)
            return found;
        const tnamingcolumn naming = namingColumn(*indexvalue);
        for (const QString &type : naming.missingtypes)
            statOf(flib).addoid(type, type, toidline::notfound);
        found.missingtypes = naming.missingtypes;
        if (!naming.oid.isEmpty())
            *group += QStringLiteral(": #[") + naming.oid + u']';
    }

    if (!furtherindex.isEmpty()) {
        for (const QString &further : furtherindex.split(u',')) {
            const int kf = entrytype.findchoice(further);
            if (kf < 0)
                continue;
            if (suffix->isEmpty())
                *suffix = QStringLiteral(":");
            *suffix += QStringLiteral(" #[") + tableprefix + QString::number(kf + 1) + u']';
        }
    }
    found.converted = true;
    return found;
}

// The indicator, units and scale the object's name suggests; readablename
// is the readable form of the name.
void timportrun::setUnits(TOidData &entry, const tmibentry &object, const QString &readablename)
{
    const tunitguess unit = guessUnit(object.name());
    // Most names hold no unit token: their indicator is the name.
    entry.indicator =
        unit.indicator == object.name() ? readablename : readableName(unit.indicator, &fwords, freplacelist);
    entry.units = unit.units;
    entry.unittype = unit.unitclass == tunitclass::bytes     ? sutBytes
                     : unit.unitclass == tunitclass::percent ? sutPercent
                                                             : sutCustom;
    entry.scale = unit.scale;
    entry.scalemultiply = unit.multiply;
    entry.max = entry.unittype == sutPercent ? 100 : 0;
}

// Adds the entry to the library with its lookup table, and records it.
void timportrun::addToLibrary(std::unique_ptr<TOidData> entry, const tmibentry &object, const twalk &chain)
{
    TOidData *added = entry.get();
    addEntry(flib, entry.release());
    if (!flookupindex)
        flookupindex = &fcache.lookupindex(flib);
    mibimport::syncLookups(flib, *added, object, freader, flookupindex);
    statOf(flib).addoid(added->name, added->oid, toidline::used);

    if (verboseOf(flib) >= 2 && hasStatus(flib))
        statusOf(flib, toidwalks::traceLine(object, chain));
}

// Converts value index into an entry of the library when it is an
// OBJECT-TYPE of a type the library shows, with a parent.
void timportrun::convert(int index)
{
    if (hasProgress(flib))
        reportCounter(index);
    // An imported value is passed over without reading it.
    if (freader.isimported(index))
        return;
    const tmibentry &object = *freader.getvalue(index);
    if (object.typ() != objectType)
        return;
    const tsyntax syntax = syntaxOf(freader.findsyntax(&object));
    if (syntax == tsyntax::other || syntax == tsyntax::sequence)
        return;

    timportstat &stat = statOf(flib);
    QString oid;
    const twalk chain = fwalks.chain(object, &oid);
    stat.addoid(object.name(), object.typ(), chain.rooted() ? toidline::valid : toidline::invalid);
    if (!chain.rooted())
        fresult = false;
    if (chain.size == 1)
        return;

    auto entry = std::make_unique<TOidData>();
    entry->description = cutDescription(paramValue(object, QStringLiteral("DESCRIPTION")));
    collectDescriptionWords(entry->description, fwords);
    entry->typ = syntax == tsyntax::counter ? vmDiff : syntax == tsyntax::string ? vmString : vmAbsolute;
    entry->isunsigned = object.isunsigned();
    entry->is64bit = object.is64bit();

    if (chain.rooted()) {
        stat.addoid(object.name(), oid, toidline::valid);
    } else {
        stat.addoid(object.name(), chain.unresolved + u'.' + oid, toidline::invalid);
        fresult = false;
    }

    const tmibentry &parent = *chain.second();
    QString group;
    QString suffix;
    if (!isSequence(parent)) {
        group = parent.name();
        entry->kind = mkDirect;
        oid += QStringLiteral(".0");
    } else {
        entry->kind = mkTable;
        if (!tableGroup(parent, oid, &group, &suffix))
            return;
    }
    entry->oid = oid;

    const QString readablename = readableName(object.name(), &fwords, freplacelist);
    setUnits(*entry, object, readablename);
    entry->name = trimControls(fmainmodule + u'|' + readableGroup(group) + u'|' + readablename + suffix);
    addToLibrary(std::move(entry), object, chain);
}

} // namespace

QStringList importSearchFolders(const QString &name, const QString &usermibpath, const QString &stdmibpath,
                                const QStringList &extrafolders)
{
    if (usermibpath.isEmpty())
        return {};
    return QStringList{usermibpath} << extrafolders << (stdmibpath.isEmpty() ? folderOf(name) : stdmibpath);
}

bool importfrommib(TOidFile &lib, const QString &name, const QString &usermibpath, const QString &stdmibpath,
                   const QString &programfolder, const QStringList &extrafolders, timportcache *cache)
{
    // A file imported on its own is a run of one.
    std::optional<timportcache> own;
    timportcache &runcache = cache ? *cache : own.emplace();
    // Shared tables get their final names however the run ends.
    struct toptimizeatexit {
        TOidFile &lib;
        timportcache &cache;
        ~toptimizeatexit() { mibimport::optimizeLookups(lib, cache.existinglookupindex(lib)); }
    } optimize{lib, runcache};
    timportrun run(lib, name, usermibpath, stdmibpath, programfolder, extrafolders, runcache);
    return run.run();
}
