// The import run: module resolution and the conversion of objects into entries.

#include "import/importer.h"
#include "import/importcache.h"
#include "import/lookupindex.h"
#include "import/libaccess.h"
#include "import/modulesearch.h"
#include "import/clauses.h"
#include "import/names.h"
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

QString paramValue(const tmibentry &v, const QString &name) { return mibimport::paramValue(v.params(), name); }

QString folderOf(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The working state of one import run.
class timportrun {
public:
    timportrun(TOidFile &lib, const QString &name, const QString &usermibpath, const QString &stdmibpath,
               const QString &programfolder, const QStringList &extrafolders, timportcache *cache)
        : flib(lib), fname(name), fusermibpath(usermibpath), fextrafolders(extrafolders),
          fstdmibpath(stdmibpath.isEmpty() ? folderOf(name) : stdmibpath), fprogramfolder(programfolder),
          fcache(cache),
          ffinder(name,
                  hasProgress(lib) ? tscanprogress([&lib](const QString &module, const QString &file) {
                      progressOf(lib, module, file);
                  })
                                   : tscanprogress(),
                  cache)
    {
    }

    bool run();

private:
    struct tparentwalk;
    struct tchain {
        QList<const tmibentry *> elements; // the object first, its highest existing ancestor last
        // When head is set, the chain is head followed by *tail (the cached
        // walk of its parent) and elements is empty.
        const tmibentry *head = nullptr;
        const QList<const tmibentry *> *tail = nullptr;
        const tparentwalk *walk = nullptr; // whose chain.elements tail is
        bool rooted = false;
        QString unresolved; // the first parent name that was not found

        qsizetype count() const { return head ? 1 + tail->size() : elements.size(); }
        const tmibentry *at(qsizetype i) const
        {
            if (!head)
                return elements[i];
            return i == 0 ? head : (*tail)[i - 1];
        }
    };
    // The walk up from one parent, as parentChain makes it for that parent,
    // with what is needed to extend it by a child: whether the walk met the
    // name "ISO" and whether it stopped at a repeated name.
    struct tparentwalk {
        tchain chain;
        bool sawiso = false;
        bool cycle = false;
        QString oid; // chainOid(chain)
        QStringList names; // the names of chain.elements
        const tparentwalk *above = nullptr; // the walk this one extends, if any
        // The status-line text of chain.elements, highest first, made at
        // the first line that needs it: every column of a table shares it.
        mutable std::optional<QString> trace;
    };

    void parseModule(const QString &path, bool keep, const std::function<void()> &loaded = {});
    bool isLoaded(const QString &module) const;
    void resolveImports();
    QString findModule(const QString &module);
    // The file of a module that stands in for `module`, or empty; sets
    // *standin to that module's name.
    QString findStandIn(const QString &module, QString *standin);
    void convert(int index);
    tchain parentChain(const tmibentry &object) const;
    tchain walkChain(const tmibentry &object, bool *sawiso, bool *cycle) const;
    const tparentwalk &parentWalk(const tmibentry &parent);
    tchain parentChain(const tmibentry &object, QString *oid);
    static QString chainOid(const tchain &chain);
    static void appendOwnNumbers(QString &oid, const tmibentry &el);
    using tparts = QVarLengthArray<QStringView, 64>;
    static void traceParts(tparts &parts, const tmibentry &el);
    static void appendParts(QString &text, const tparts &parts);
    static const QString &walkTrace(const tparentwalk &walk);
    static QString traceLine(const tmibentry &object, const tchain &chain);
    QString memberOid(const tmibentry &member);
    const QString &readableGroup(const QString &group);
    bool isSequence(const tmibentry &parent);
    int choiceIndex(const tasntype &type, const QString &name);
    QString namingColumnOid(const tmibentry &indexvalue);
    const tasntype &entryType(const tmibentry &tableentry) const;

    TOidFile &flib;
    tmibfile freader;
    QString fname;
    QString fusermibpath;
    QStringList fextrafolders;
    QString fstdmibpath;
    tmodulealiases faliases;
    QString fprogramfolder;
    timportcache *fcache; // nullptr: a run of this file alone
    tmodulefinder ffinder;
    QStringList floaded;
    QString fmainmodule;
    tdescriptionwords fwords;
    QStringList freplacelist;
    // Built at the first enumeration; the map changes only through this run
    // until optimizeLookups.
    tlookupindex *flookupindex = nullptr; // the run's, or fownlookupindex
    std::optional<tlookupindex> fownlookupindex;
    bool fresult = true;
    // Per-run caches of the conversion: the reader's tables no longer change
    // once the imports are resolved, and many objects share a parent (every
    // column of a table) and a group name.
    // Node-based: a chain refers to its parent's walk while further walks are added.
    std::unordered_map<const tmibentry *, tparentwalk> fparentwalks;
    QSet<const tmibentry *> fwalking; // parentWalk calls in progress
    QHash<QString, QString> freadablegroups;
    QHash<const tmibentry *, bool> fsequences;
    QHash<std::pair<const tasntype *, QString>, int> fchoices;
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
// the parse is kept for the run's later files.
void timportrun::parseModule(const QString &path, bool keep, const std::function<void()> &loaded)
{
    if (fcache) {
        fcache->parse(freader, path, keep, loaded);
        return;
    }
    freader.loadfromfile(path);
    if (loaded)
        loaded();
    freader.parse();
}

bool timportrun::run()
{
    statusOf(flib, QStringLiteral("Load: ") + fname);
    freplacelist = loadReplaceList(fprogramfolder);
    const QString ownaliases = QDir(fprogramfolder).filePath(QStringLiteral("stdmib/") + moduleAliasFileName);
    QStringList aliasfiles = {ownaliases};
    if (QFileInfo(fstdmibpath + moduleAliasFileName) != QFileInfo(ownaliases))
        aliasfiles << fstdmibpath + moduleAliasFileName;
    if (fcache) {
        faliases = fcache->moduleAliases(aliasfiles);
    } else {
        for (const QString &file : std::as_const(aliasfiles))
            loadModuleAliases(file, faliases);
    }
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
    if (fusermibpath.isEmpty())
        return QString();
    QString found = ffinder.searchFolder(fusermibpath, module);
    for (qsizetype i = 0; found.isEmpty() && i < fextrafolders.size(); ++i)
        found = ffinder.searchFolder(fextrafolders.at(i), module);
    if (found.isEmpty())
        found = ffinder.searchFolder(fstdmibpath, module);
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
            if (path.isEmpty()) {
                if (fusermibpath.isEmpty())
                    continue;
                const QString importingfile = freader.importfile().at(i);
                const int pos = freader.importpos().at(i).toInt();
                freader.loadfromfile(importingfile);
                freader.setpos(pos);
                freader.niceposerror(QStringLiteral("Missing import module: ") + module);
            }
            statusOf(flib, QStringLiteral("Load: ") + path);
            statOf(flib).addimported(module, true);
            parseModule(path, true);
            statusOf(flib, QStringLiteral("MIB: ") + freader.mibname());
            floaded << module;
            if (!standin.isEmpty())
                floaded << standin;
            loadedsome = true;
        }
    }
}

timportrun::tchain timportrun::walkChain(const tmibentry &object, bool *sawiso, bool *cycle) const
{
    tchain chain;
    chain.elements << &object;
    // The names on the chain so far; chains are short, a list is quickest.
    QVarLengthArray<QString, 32> seen;
    seen.append(object.name());
    for (;;) {
        const tmibentry *last = chain.elements.last();
        const QString parent = last->value().isEmpty() ? QString() : last->value().first();
        if (asciicase::equals(parent, u"ISO")) {
            chain.rooted = true;
            *sawiso = true;
        }
        const tmibentry *p = freader.searchvalue(parent);
        if (!p) {
            chain.unresolved = parent;
            break;
        }
        // A module whose OIDs lead back into themselves never reaches the
        // root; stop at the repeated name.
        const QString pname = p->name();
        if (std::find(seen.cbegin(), seen.cend(), pname) != seen.cend()) {
            chain.unresolved = parent;
            chain.rooted = false;
            *cycle = true;
            break;
        }
        seen.append(pname);
        chain.elements << p;
    }
    return chain;
}

timportrun::tchain timportrun::parentChain(const tmibentry &object) const
{
    bool sawiso = false, cycle = false;
    return walkChain(object, &sawiso, &cycle);
}

// The walk from parent is the walk from its own parent with one more step
// in front, unless a name on that walk equals parent's name (then it is
// walked in full), as parentChain has it for objects. Walks in progress
// (names that lead back into themselves) are walked in full too.
const timportrun::tparentwalk &timportrun::parentWalk(const tmibentry &parent)
{
    auto it = fparentwalks.find(&parent);
    if (it != fparentwalks.end())
        return it->second;
    tparentwalk walk;
    const QString grandname = parent.value().isEmpty() ? QString() : parent.value().first();
    const tmibentry *grand = freader.searchvalue(grandname);
    const tparentwalk *above = nullptr;
    // The depth is bounded so that a long line of names cannot exhaust the stack.
    if (grand && !fwalking.contains(grand) && fwalking.size() < 256) {
        fwalking.insert(&parent);
        above = &parentWalk(*grand);
        fwalking.remove(&parent);
        if (above->names.contains(parent.name()))
            above = nullptr;
    }
    if (above) {
        walk.above = above;
        walk.chain.elements.reserve(above->chain.elements.size() + 1);
        walk.chain.elements << &parent;
        walk.chain.elements << above->chain.elements;
        walk.chain.unresolved = above->chain.unresolved;
        walk.sawiso = above->sawiso || asciicase::equals(grandname, u"ISO");
        walk.cycle = above->cycle;
        walk.chain.rooted = walk.sawiso && !walk.cycle;
        walk.oid.reserve(above->oid.size() + 16);
        walk.oid.append(above->oid);
        appendOwnNumbers(walk.oid, parent);
        walk.names.reserve(above->names.size() + 1);
        walk.names.append(parent.name());
        walk.names.append(above->names);
    } else {
        walk.chain = walkChain(parent, &walk.sawiso, &walk.cycle);
        walk.oid = chainOid(walk.chain);
        walk.names.reserve(walk.chain.elements.size());
        for (const tmibentry *el : walk.chain.elements)
            walk.names.append(el->name());
    }
    return fparentwalks.emplace(&parent, std::move(walk)).first->second;
}

// The chain of `object` as parentChain gives it, and its OID (chainOid),
// built from the cached walk of its parent. The walk from the object is the
// walk from its parent with one more step in front, unless a name on the
// parent's walk equals the object's own name: then the object's walk stops
// there, and it is walked in full.
timportrun::tchain timportrun::parentChain(const tmibentry &object, QString *oid)
{
    const QString parentname = object.value().isEmpty() ? QString() : object.value().first();
    const tmibentry *p = freader.searchvalue(parentname);
    bool direct = p == nullptr;
    const tparentwalk *walk = nullptr;
    if (!direct) {
        walk = &parentWalk(*p);
        direct = walk->names.contains(object.name());
    }
    if (direct) {
        tchain chain = parentChain(object);
        *oid = chainOid(chain);
        return chain;
    }
    tchain chain;
    chain.head = &object;
    chain.tail = &walk->chain.elements;
    chain.walk = walk;
    chain.unresolved = walk->chain.unresolved;
    chain.rooted = !walk->cycle && (walk->sawiso || asciicase::equals(parentname, u"ISO"));
    // Room for the object's own numbers and the ".0" of a scalar.
    oid->reserve(walk->oid.size() + 16);
    oid->append(walk->oid);
    appendOwnNumbers(*oid, object);
    return chain;
}

void timportrun::appendOwnNumbers(QString &oid, const tmibentry &el)
{
    for (int k = 1; k < el.value().size(); ++k) {
        // "." and the decimal form QString::number gives, without a temporary.
        char16_t digits[20];
        oid.append(u'.').append(textfile::decimal(el.valuenumber(k), digits));
    }
}

// One element of an object's status line, "name(value,value) -> ", as
// parts to join.
void timportrun::traceParts(tparts &parts, const tmibentry &el)
{
    parts.append(el.name());
    parts.append(u"(");
    const QStringList &value = el.value();
    for (qsizetype v = 0; v < value.size(); ++v) {
        if (v > 0)
            parts.append(u",");
        parts.append(value.at(v));
    }
    parts.append(u") -> ");
}

// The parts appended to text in one step: a line is made of many short
// parts, and appending them one at a time cost more than the rest of the
// line's work.
void timportrun::appendParts(QString &text, const tparts &parts)
{
    qsizetype size = text.size();
    for (QStringView part : parts)
        size += part.size();
    qsizetype at = text.size();
    text.resize(size);
    QChar *d = text.data();
    for (QStringView part : parts) {
        std::copy_n(part.data(), part.size(), d + at);
        at += part.size();
    }
}

// The text of walk.chain.elements, highest first: the text of the walk it
// extends followed by its first element. The walks without a text yet are
// taken from the top down, without recursion: a line of walks extending one
// another is as long as the module's nesting.
const QString &timportrun::walkTrace(const tparentwalk &walk)
{
    std::vector<const tparentwalk *> pending;
    for (const tparentwalk *w = &walk; w && !w->trace; w = w->above)
        pending.push_back(w);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const tparentwalk &w = **it;
        tparts parts;
        if (w.above) {
            parts.append(*w.above->trace);
            traceParts(parts, *w.chain.elements.first());
        } else {
            for (qsizetype e = w.chain.elements.size() - 1; e >= 0; --e)
                traceParts(parts, *w.chain.elements.at(e));
        }
        QString text;
        appendParts(text, parts);
        w.trace = std::move(text);
    }
    return *walk.trace;
}

// "object:  " and the chain's elements, its last element first.
QString timportrun::traceLine(const tmibentry &object, const tchain &chain)
{
    // The texts of walks are kept only up to this depth (real modules nest
    // about 15 deep): a text kept for every level of a deeper line of
    // walks would need memory growing with the square of its depth.
    constexpr qsizetype maxkepttrace = 64;
    tparts parts;
    parts.append(object.name());
    parts.append(u":  ");
    if (chain.walk && chain.walk->chain.elements.size() <= maxkepttrace) {
        parts.append(walkTrace(*chain.walk));
        traceParts(parts, *chain.at(0));
    } else {
        for (qsizetype e = chain.count() - 1; e >= 0; --e)
            traceParts(parts, *chain.at(e));
    }
    QString line;
    appendParts(line, parts);
    return line;
}

QString timportrun::chainOid(const tchain &chain)
{
    QString oid = QStringLiteral("1");
    for (qsizetype e = chain.count() - 1; e >= 0; --e)
        appendOwnNumbers(oid, *chain.at(e));
    return oid;
}

QString timportrun::memberOid(const tmibentry &member)
{
    QString oid;
    parentChain(member, &oid);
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
        it = fsequences.insert(&parent, freader.findsyntax(&parent) == u"@sequence");
    return *it;
}

// type.findchoice(name), asked once per type and name: every column of a
// table asks for the same index names.
int timportrun::choiceIndex(const tasntype &type, const QString &name)
{
    const std::pair<const tasntype *, QString> key(&type, name);
    auto it = fchoices.find(key);
    if (it == fchoices.end())
        it = fchoices.insert(key, type.findchoice(name));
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
QString timportrun::namingColumnOid(const tmibentry &indexvalue)
{
    const QString parentname = indexvalue.value().isEmpty() ? QString() : indexvalue.value().first();
    const tmibentry *othertable = freader.searchvalue(parentname);
    if (!othertable)
        throw eimporterror(QStringLiteral("The index column %1 belongs to %2, which is defined nowhere.")
                               .arg(indexvalue.name(), parentname),
                           fname);
    const int t2 = freader.findtype(paramValue(*othertable, QStringLiteral("SYNTAX")));
    if (t2 < 0)
        return QString();
    const QStringList &members = freader.gettype(t2)->choice;
    QString chosen;
    for (const QString &m : members) {
        const qsizetype eq = m.indexOf(u'=');
        const QString membername = eq < 0 ? m : m.left(eq);
        const QString type = eq < 0 ? QString() : m.mid(eq + 1);
        if (type == QStringLiteral("@string")) {
            chosen = membername;
            break;
        }
        if (type.startsWith(u'@'))
            continue;
        const int tt = freader.findtype(type);
        if (tt < 0) {
            statOf(flib).addoid(type, type, -1);
            continue;
        }
        if (freader.gettype(tt)->typ() == QStringLiteral("@string")) {
            chosen = membername;
            break;
        }
    }
    if (chosen.isEmpty() && !members.isEmpty()) {
        const QString &m = members.first();
        chosen = m.left(m.indexOf(u'=') < 0 ? m.size() : m.indexOf(u'='));
    }
    const tmibentry *column = chosen.isEmpty() ? nullptr : freader.searchvalue(chosen);
    return column ? memberOid(*column) : QString();
}

void timportrun::convert(int index)
{
    if (hasProgress(flib)) {
        const int count = freader.getvaluecount();
        // Made for every value, so built in place rather than with arg().
        char16_t digits[20];
        QString detail;
        detail.reserve(40);
        detail += QLatin1StringView("raw counter ");
        detail += textfile::decimal(index + 1, digits);
        detail += u'/';
        detail += textfile::decimal(count, digits);
        progressOf(flib, QStringLiteral("counterprog"), detail);
    }
    const tmibentry &object = *freader.getvalue(index);
    if (object.imported() || object.typ() != objectType)
        return;
    const QString code = freader.findsyntax(&object);
    if (code != QStringLiteral("@integer") && code != QStringLiteral("@gauge") && code != QStringLiteral("@counter")
        && code != QStringLiteral("@string"))
        return;

    timportstat &stat = statOf(flib);
    QString oid;
    const tchain chain = parentChain(object, &oid);
    stat.addoid(object.name(), object.typ(), chain.rooted ? 1 : 0);
    if (!chain.rooted)
        fresult = false;
    if (chain.count() == 1)
        return;

    auto entry = std::make_unique<TOidData>();
    entry->description = cutDescription(paramValue(object, QStringLiteral("DESCRIPTION")));
    collectDescriptionWords(entry->description, fwords);
    if (code == QStringLiteral("@counter"))
        entry->typ = vmDiff;
    else if (code == QStringLiteral("@string"))
        entry->typ = vmString;
    else
        entry->typ = vmAbsolute;
    entry->isunsigned = object.isunsigned();
    entry->is64bit = object.is64bit();

    if (chain.rooted) {
        stat.addoid(object.name(), oid, 1);
    } else {
        stat.addoid(object.name(), chain.unresolved + u'.' + oid, 0);
        fresult = false;
    }

    const tmibentry &parent = *chain.at(1);
    QString group;
    QString suffix;
    if (!isSequence(parent)) {
        group = parent.name();
        entry->kind = mkDirect;
        oid += QStringLiteral(".0");
    } else {
        entry->kind = mkTable;
        group = parent.value().isEmpty() ? QString() : parent.value().first();
        const qsizetype t = indexOfTable(group);
        if (t >= 0)
            group.remove(t, 5);

        const tmibentry *base = &parent;
        bool augmented = false;
        if (!parent.augments().isEmpty()) {
            if (const tmibentry *b = freader.searchvalue(parent.augments())) {
                base = b;
                augmented = true;
            } else {
                statusOf(flib, QStringLiteral("base table ") + parent.augments() + QStringLiteral("not found"));
                fresult = false;
            }
        }
        const tasntype &entrytype = entryType(*base);
        const QString indexclause = paramValue(*base, QStringLiteral("INDEX"));
        const qsizetype comma = indexclause.indexOf(u',');
        const QString firstindex = comma < 0 ? indexclause : indexclause.left(comma);
        const QString furtherindex = comma < 0 ? QString() : indexclause.mid(comma + 1).left(1024);

        const QString tableprefix = oid.left(oid.lastIndexOf(u'.') + 1);
        const int k = choiceIndex(entrytype, firstindex);
        if (k >= 0) {
            const QString prefix = augmented ? memberOid(*base) + u'.' : tableprefix;
            group += QStringLiteral(": #[") + prefix + QString::number(k + 1) + u']';
        } else {
            const tmibentry *indexvalue = freader.searchvalue(firstindex);
            // The first index name alone decides whether a column is
            // converted; further names only add their suffix items below.
            if (!indexvalue)
                return;
            const QString naming = namingColumnOid(*indexvalue);
            if (!naming.isEmpty())
                group += QStringLiteral(": #[") + naming + u']';
        }

        if (!furtherindex.isEmpty()) {
            for (const QString &further : furtherindex.split(u',')) {
                const int kf = choiceIndex(entrytype, further);
                if (kf < 0)
                    continue;
                if (suffix.isEmpty())
                    suffix = QStringLiteral(":");
                suffix += QStringLiteral(" #[") + tableprefix + QString::number(kf + 1) + u']';
            }
        }
    }
    entry->oid = oid;

    const tunitguess unit = guessUnit(object.name());
    entry->indicator = readableName(unit.indicator, &fwords, freplacelist);
    entry->units = unit.units;
    entry->unittype = unit.unitclass == tunitclass::bytes     ? sutBytes
                      : unit.unitclass == tunitclass::percent ? sutPercent
                                                              : sutCustom;
    entry->scale = unit.scale;
    entry->scalemultiply = unit.multiply;

    entry->name = trimControls(fmainmodule + u'|' + readableGroup(group) + u'|'
                               + readableName(object.name(), &fwords, freplacelist) + suffix);
    entry->max = entry->unittype == sutPercent ? 100 : 0;

    TOidData *added = entry.get();
    addEntry(flib, entry.release());
    if (!flookupindex) {
        if (fcache)
            flookupindex = &fcache->lookupindex(flib);
        else
            flookupindex = &fownlookupindex.emplace(lookupsOf(flib));
    }
    mibimport::syncLookups(flib, *added, object, freader, flookupindex);
    stat.addoid(added->name, added->oid, 2);

    if (verboseOf(flib) >= 2 && hasStatus(flib))
        statusOf(flib, traceLine(object, chain));
}

} // namespace

bool importfrommib(TOidFile &lib, const QString &name, const QString &usermibpath, const QString &stdmibpath,
                   const QString &programfolder, const QStringList &extrafolders, timportcache *cache)
{
    // Shared tables get their final names however the run ends.
    struct toptimizeatexit {
        TOidFile &lib;
        timportcache *cache;
        ~toptimizeatexit() { mibimport::optimizeLookups(lib, cache ? cache->existinglookupindex(lib) : nullptr); }
    } optimize{lib, cache};
    timportrun run(lib, name, usermibpath, stdmibpath, programfolder, extrafolders, cache);
    return run.run();
}
