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
    // The walk up the OID tree from one entry, as walkChain makes it: the
    // entry, the value its parent name finds, that one's parent and so on, up
    // to a parent name that finds nothing or that repeats a name already on
    // the walk. A walk is its entry followed by the walk from its parent
    // (above), cut after `size` elements where the entry's own name comes
    // again; only a walk that runs into a ring of names in progress holds its
    // elements itself. So every entry's walk is kept at the cost of one
    // element, however deep the module nests.
    struct twalk {
        const tmibentry *entry = nullptr;
        const twalk *above = nullptr;       // the rest of the walk, unless elements holds it
        QList<const tmibentry *> elements;  // the whole walk, when it holds it itself
        qsizetype size = 0;                 // elements on the walk
        bool sawiso = false;                // a parent name on the walk was "ISO"
        bool cycle = false;                 // the walk ended at a repeated name
        QString unresolved;                 // the parent name the walk ended at
        // Made when first needed and kept for walks up to maxkept deep (real
        // modules nest about 15 deep): the OID and the status-line text of
        // the elements, highest first.
        mutable std::optional<QString> oid;
        mutable std::optional<QString> trace;

        bool rooted() const { return sawiso && !cycle; }
        const tmibentry *second() const { return !elements.isEmpty() ? elements.value(1) : above ? above->entry : nullptr; }
    };
    // An object's chain is a walk of its own, made for the object and not kept.
    using tchain = twalk;
    static constexpr qsizetype maxkept = 64;
    using telements = QVarLengthArray<const tmibentry *, 32>;

    void parseModule(const QString &path, bool keep, const std::function<void()> &loaded = {});
    bool isLoaded(const QString &module) const;
    void resolveImports();
    QString findModule(const QString &module);
    // The file of a module that stands in for `module`, or empty; sets
    // *standin to that module's name.
    QString findStandIn(const QString &module, QString *standin);
    void convert(int index);
    twalk walkChain(const tmibentry &start) const;
    twalk extendedWalk(const tmibentry &entry, const twalk *above, bool mayrepeat = true) const;
    const twalk &parentWalk(const tmibentry &parent);
    tchain parentChain(const tmibentry &object, QString *oid);
    // Calls visit(element) for the walk's elements, the entry first, until
    // it returns false.
    template <class Visit>
    static void visitElements(const twalk &walk, Visit visit)
    {
        const twalk *w = &walk;
        for (qsizetype left = walk.size; left > 0 && w;) {
            if (!w->elements.isEmpty()) {
                for (qsizetype k = 0; k < left && k < w->elements.size(); ++k) {
                    if (!visit(*w->elements.at(k)))
                        return;
                }
                return;
            }
            if (!visit(*w->entry))
                return;
            --left;
            w = w->above;
        }
    }
    static telements elementsOf(const twalk &walk);
    static const QString &walkOid(const twalk &walk);
    static QString chainOid(const twalk &walk);
    static void appendOwnNumbers(QString &oid, const tmibentry &el);
    using tparts = QVarLengthArray<QStringView, 64>;
    static void traceParts(tparts &parts, const tmibentry &el);
    static void appendParts(QString &text, const tparts &parts);
    static const QString &walkTrace(const twalk &walk);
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
    // Node-based: a walk refers to the walk above it while further walks are added.
    std::unordered_map<const tmibentry *, twalk> fwalks;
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
    fcache.parse(freader, path, keep, loaded);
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

// The walk from start found one parent name after the other, holding its
// elements itself.
timportrun::twalk timportrun::walkChain(const tmibentry &start) const
{
    twalk walk;
    walk.entry = &start;
    walk.elements << &start;
    // The names on the walk so far; walks are short, a list is quickest.
    QVarLengthArray<QString, 32> seen;
    seen.append(start.name());
    for (;;) {
        const tmibentry *last = walk.elements.last();
        const QString parent = last->value().isEmpty() ? QString() : last->value().first();
        if (asciicase::equals(parent, u"ISO"))
            walk.sawiso = true;
        const tmibentry *p = freader.searchvalue(parent);
        if (!p) {
            walk.unresolved = parent;
            break;
        }
        // A module whose OIDs lead back into themselves never reaches the
        // root; stop at the repeated name.
        const QString pname = p->name();
        if (std::find(seen.cbegin(), seen.cend(), pname) != seen.cend()) {
            walk.unresolved = parent;
            walk.cycle = true;
            break;
        }
        seen.append(pname);
        walk.elements << p;
    }
    walk.size = walk.elements.size();
    return walk;
}

// The walk from entry, whose parent name finds the entry that `above` walks
// from (nullptr: it finds none): entry followed by above, cut before the
// first element named as entry is. The same as walkChain(entry). With
// mayrepeat false the caller knows that entry's name is not on above, which
// spares a look along the whole of it.
timportrun::twalk timportrun::extendedWalk(const tmibentry &entry, const twalk *above, bool mayrepeat) const
{
    const QString parent = entry.value().isEmpty() ? QString() : entry.value().first();
    twalk walk;
    walk.entry = &entry;
    walk.size = 1;
    walk.sawiso = asciicase::equals(parent, u"ISO");
    if (!above) {
        walk.unresolved = parent;
        return walk;
    }
    walk.above = above;
    // Where entry's name comes again on above, if it does.
    qsizetype repeat = 0;
    const tmibentry *repeated = nullptr;
    if (mayrepeat) {
        visitElements(*above, [&](const tmibentry &e) {
            if (e.name() == entry.name()) {
                repeated = &e;
                return false;
            }
            ++repeat;
            return true;
        });
    }
    if (!repeated) {
        walk.size = 1 + above->size;
        walk.sawiso = walk.sawiso || above->sawiso;
        walk.cycle = above->cycle;
        walk.unresolved = above->unresolved;
        return walk;
    }
    // Cut before the repeated name: the walk ends at the parent name that
    // found it, and met "ISO" where one of the parent names on the cut walk was.
    walk.size = 1 + repeat;
    walk.cycle = true;
    walk.unresolved = repeated->name();
    qsizetype left = repeat;
    visitElements(*above, [&](const tmibentry &e) {
        if (left-- == 0)
            return false;
        const QStringList &value = e.value();
        walk.sawiso = walk.sawiso || (!value.isEmpty() && asciicase::equals(value.first(), u"ISO"));
        return true;
    });
    return walk;
}

// The kept walk from parent. The entries whose walks are missing are taken
// from parent upwards, until a parent name finds nothing, finds an entry
// with a kept walk, or finds an entry met on this way up (a ring); their
// walks are then made from the top down, without recursion.
// Every element of a kept walk is an entry a name finds (searchvalue), the
// only entry of that name, and has a kept walk itself. So when the way up
// met no ring, no missing entry's name is on the walk above it, and the
// walks are made without looking along them: a module nesting thousands of
// levels deep costs time in proportion to its depth, not its square.
const timportrun::twalk &timportrun::parentWalk(const tmibentry &parent)
{
    if (const auto it = fwalks.find(&parent); it != fwalks.end())
        return it->second;
    std::vector<const tmibentry *> missing;
    QSet<const tmibentry *> met;
    const tmibentry *ring = nullptr; // the entry met twice, if the way up ran into a ring
    for (const tmibentry *e = &parent;;) {
        missing.push_back(e);
        met.insert(e);
        const QString name = e->value().isEmpty() ? QString() : e->value().first();
        const tmibentry *p = freader.searchvalue(name);
        if (!p || fwalks.find(p) != fwalks.end())
            break;
        if (met.contains(p)) {
            ring = p;
            break;
        }
        e = p;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const tmibentry &e = **it;
        twalk walk;
        if (it == missing.rbegin() && ring) {
            walk = walkChain(e); // its parent's walk is not made yet
        } else {
            const QString name = e.value().isEmpty() ? QString() : e.value().first();
            const tmibentry *p = freader.searchvalue(name);
            walk = extendedWalk(e, p ? &fwalks.at(p) : nullptr, ring != nullptr);
        }
        fwalks.emplace(&e, std::move(walk));
    }
    return fwalks.at(&parent);
}

// The chain of `object`: its walk, made from the kept walk of its parent,
// and its OID (chainOid).
timportrun::tchain timportrun::parentChain(const tmibentry &object, QString *oid)
{
    const QString parentname = object.value().isEmpty() ? QString() : object.value().first();
    const tmibentry *p = freader.searchvalue(parentname);
    const twalk *above = p ? &parentWalk(*p) : nullptr;
    // Only an object that is not the entry its name finds (a name defined
    // twice), or that has a kept walk of its own, can be on its parent's walk.
    const bool mayrepeat = freader.searchvalue(object.name()) != &object || fwalks.count(&object) != 0;
    tchain chain = extendedWalk(object, above, mayrepeat);
    *oid = chainOid(chain);
    return chain;
}

// The elements of walk, the entry first.
timportrun::telements timportrun::elementsOf(const twalk &walk)
{
    telements list;
    visitElements(walk, [&list](const tmibentry &e) {
        list.append(&e);
        return true;
    });
    return list;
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

// The status-line text of the walk's elements, highest first, kept for
// walks up to maxkept deep: a whole walk extends the text of the walk above
// it by its entry. Deeper walks are taken element by element each time.
const QString &timportrun::walkTrace(const twalk &walk)
{
    std::vector<const twalk *> pending;
    for (const twalk *w = &walk; w && !w->trace; w = w->elements.isEmpty() ? w->above : nullptr)
        pending.push_back(w);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const twalk &w = **it;
        tparts parts;
        if (w.above && w.elements.isEmpty() && w.size == 1 + w.above->size && w.above->trace) {
            parts.append(*w.above->trace);
            traceParts(parts, *w.entry);
        } else {
            const telements list = elementsOf(w);
            for (qsizetype e = list.size() - 1; e >= 0; --e)
                traceParts(parts, *list.at(e));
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
    tparts parts;
    parts.append(object.name());
    parts.append(u":  ");
    const twalk *above = chain.above;
    if (above && chain.size == 1 + above->size && above->size <= maxkept) {
        parts.append(walkTrace(*above));
        traceParts(parts, object);
    } else {
        const telements list = elementsOf(chain);
        for (qsizetype e = list.size() - 1; e >= 0; --e)
            traceParts(parts, *list.at(e));
    }
    QString line;
    appendParts(line, parts);
    return line;
}

// "1" and the numbers of the walk's elements, highest first; kept for walks
// up to maxkept deep, where a whole walk extends the OID of the walk above it.
const QString &timportrun::walkOid(const twalk &walk)
{
    std::vector<const twalk *> pending;
    for (const twalk *w = &walk; w && !w->oid; w = w->elements.isEmpty() ? w->above : nullptr)
        pending.push_back(w);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const twalk &w = **it;
        if (w.above && w.elements.isEmpty() && w.size == 1 + w.above->size && w.above->oid) {
            QString oid;
            oid.reserve(w.above->oid->size() + 16);
            oid.append(*w.above->oid);
            appendOwnNumbers(oid, *w.entry);
            w.oid = std::move(oid);
        } else {
            w.oid = chainOid(w);
        }
    }
    return *walk.oid;
}

QString timportrun::chainOid(const twalk &walk)
{
    const twalk *above = walk.above;
    if (above && walk.elements.isEmpty() && walk.size == 1 + above->size && above->size <= maxkept) {
        QString oid = walkOid(*above);
        oid.reserve(oid.size() + 16);
        appendOwnNumbers(oid, *walk.entry);
        return oid;
    }
    QString oid = QStringLiteral("1");
    const telements list = elementsOf(walk);
    for (qsizetype e = list.size() - 1; e >= 0; --e)
        appendOwnNumbers(oid, *list.at(e));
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
    // An imported value is passed over without reading it.
    if (freader.isimported(index))
        return;
    const tmibentry &object = *freader.getvalue(index);
    if (object.typ() != objectType)
        return;
    const QString code = freader.findsyntax(&object);
    if (code != QStringLiteral("@integer") && code != QStringLiteral("@gauge") && code != QStringLiteral("@counter")
        && code != QStringLiteral("@string"))
        return;

    timportstat &stat = statOf(flib);
    QString oid;
    const tchain chain = parentChain(object, &oid);
    stat.addoid(object.name(), object.typ(), chain.rooted() ? 1 : 0);
    if (!chain.rooted())
        fresult = false;
    if (chain.size == 1)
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

    if (chain.rooted()) {
        stat.addoid(object.name(), oid, 1);
    } else {
        stat.addoid(object.name(), chain.unresolved + u'.' + oid, 0);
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
    if (!flookupindex)
        flookupindex = &fcache.lookupindex(flib);
    mibimport::syncLookups(flib, *added, object, freader, flookupindex);
    stat.addoid(added->name, added->oid, 2);

    if (verboseOf(flib) >= 2 && hasStatus(flib))
        statusOf(flib, traceLine(object, chain));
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
