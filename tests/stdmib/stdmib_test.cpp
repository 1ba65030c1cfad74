// The standard MIB modules we ship in stdmib/: each parses with the reader
// together with the modules it imports from the same folder, the maker's
// standard module has the shape the importer relies on, and every object
// and type agrees with the published module of the same name.

#include "mibreader/tasntype.h"
#include "mibreader/tmibentry.h"
#include "mibreader/tmibfile.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QString stdmibDir = QStringLiteral(OIDWRIGHT_STDMIB_DIR);
const QString sharedMibsDir = QStringLiteral(OIDWRIGHT_SHARED_MIBS_DIR);
const QString fixturesDir = QStringLiteral(OIDWRIGHT_STDMIB_FIXTURES_DIR);
const QString rfcDir = sharedMibsDir + QStringLiteral("/rfc");
const QString standardModule = QStringLiteral("ZELQUOR-STANDARD-MIB");

std::string s(const QString &q) { return q.toStdString(); }

// The module name of a file's first header, read after removing "--"
// comments; empty when the file has none.
QString headerModuleName(const QString &path)
{
    QString text = textfile::readText(path);
    static const QRegularExpression comment(QStringLiteral("--[^\\r\\n]*"));
    text.remove(comment);
    static const QRegularExpression header(QStringLiteral("(\\S+)\\s+DEFINITIONS\\s*::=\\s*BEGIN"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = header.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Module files of one folder by upper-case module name. The name + ".mib"
// (".my", ".txt") wins; otherwise the first header decides, as the
// importer's own header scan would.
class ModuleFolder {
public:
    explicit ModuleFolder(const QString &dir) : fdir(dir) {}

    QString find(const QString &module)
    {
        for (const char *ext : {".mib", ".my", ".txt"}) {
            const QString path = fdir + '/' + module + QLatin1String(ext);
            if (QFileInfo(path).isFile())
                return path;
        }
        if (!fscanned) {
            fscanned = true;
            const QDir d(fdir);
            for (const QString &f : d.entryList(QDir::Files, QDir::Name)) {
                const QString path = d.filePath(f);
                const QString name = headerModuleName(path).toUpper();
                if (!name.isEmpty() && !fbyheader.contains(name))
                    fbyheader.insert(name, path);
            }
        }
        return fbyheader.value(module.toUpper());
    }

private:
    QString fdir;
    bool fscanned = false;
    QHash<QString, QString> fbyheader;
};

// One reader with the chosen modules and everything they import. The
// chosen ("own") modules are parsed with the importing flag off and their
// imports with it on, so the values and types of the chosen modules can be
// told apart from those of their imports.
class ModuleSet {
public:
    // With tolerateMissing, an import found in no folder is passed over
    // instead of failing the load (the published side: the collection lacks
    // some modules deep in the import chains, which our checks never reach).
    explicit ModuleSet(std::vector<QString> folders, bool tolerateMissing = false)
        : ftolerateMissing(tolerateMissing)
    {
        for (const QString &f : folders)
            ffolders.emplace_back(f);
    }

    // Parses the file as an own module and resolves its imports; returns the
    // module name, or an error text (also for a parse error of an import).
    std::optional<QString> addOwn(const QString &path, QString *error)
    {
        try {
            const int typesBefore = freader.gettypecount();
            const int valuesBefore = freader.getvaluecount();
            freader.setimporting(false);
            load(path);
            freader.parse();
            for (int i = typesBefore; i < freader.gettypecount(); ++i) {
                // The first definition of a name wins, as in the reader's look-ups.
                const tasntype *t = freader.gettype(i);
                if (!ownTypes.contains(t->name().toUpper()))
                    ownTypes.insert(t->name().toUpper(), t);
            }
            for (int i = valuesBefore; i < freader.getvaluecount(); ++i) {
                const tmibentry *v = freader.getvalue(i);
                if (!ownValues.contains(v->name()))
                    ownValues.insert(v->name(), v);
            }
            const QString name = freader.mibname();
            floaded.insert(name.toUpper());
            resolveImports();
            return name;
        } catch (const eparseexception &e) {
            *error = QStringLiteral("%1:%2: %3").arg(e.filename()).arg(e.position()).arg(e.message());
        } catch (const std::exception &e) {
            *error = QString::fromUtf8(e.what());
        }
        return std::nullopt;
    }

    // Object identifier of a value through its parent chain: the name of the
    // highest ancestor not defined (normally "iso") followed by every
    // sub-identifier, as in "iso.3.6.1.2.1".
    QString oidOf(const tmibentry *v) const
    {
        QStringList numbers;
        QString root;
        QSet<QString> seen;
        const tmibentry *e = v;
        while (e) {
            if (seen.contains(e->name()))
                return QStringLiteral("<loop at %1>").arg(e->name());
            seen.insert(e->name());
            QStringList own;
            for (int i = 1; i < e->value().size(); ++i)
                own << QString::number(e->valuenumber(i));
            numbers = own + numbers;
            if (e->value().isEmpty())
                return QStringLiteral("<no value>");
            root = e->value().at(0);
            e = freader.searchvalue(root);
        }
        return (QStringList{root} + numbers).join('.');
    }

    // The code a type name resolves to through the type table.
    QString resolveType(QString typ) const
    {
        for (int guard = 0; guard < 64 && !typ.isEmpty() && !typ.startsWith('@'); ++guard) {
            const int row = freader.findtype(typ);
            if (row < 0)
                break;
            typ = freader.gettype(row)->typ();
        }
        return typ;
    }

    static QString param(const tmibentry *v, const QString &name)
    {
        for (const QString &line : v->params())
            if (line.section('=', 0, 0) == name)
                return line.section('=', 1);
        return {};
    }

    tmibfile freader;
    QHash<QString, const tmibentry *> ownValues;
    QHash<QString, const tasntype *> ownTypes; // by upper-case name

private:
    void resolveImports()
    {
        freader.setimporting(true);
        for (int i = 0; i < freader.imports().size(); ++i) {
            const QString module = freader.imports().at(i).section(':', 0, 0);
            if (floaded.contains(module.toUpper()))
                continue;
            QString path = find(module);
            // A misspelt or obsolete module name is read through the alias
            // table of our folder, as the importer reads it.
            for (const QString &successor : aliases().value(module.toUpper())) {
                if (!path.isEmpty())
                    break;
                path = floaded.contains(successor.toUpper()) ? QStringLiteral("-") : find(successor);
            }
            if (path == QStringLiteral("-")) {
                floaded.insert(module.toUpper());
                continue;
            }
            if (path.isEmpty() && ftolerateMissing) {
                floaded.insert(module.toUpper());
                continue;
            }
            if (path.isEmpty())
                throw std::runtime_error(s(QStringLiteral("Missing import module: %1 (imported by %2)")
                                               .arg(module, freader.importfile().at(i))));
            floaded.insert(module.toUpper());
            load(path);
            freader.parse();
        }
    }

    // Loads a module file into the reader, mending the few published
    // modules whose text the reader cannot take as published (a fault of the
    // published text, not of the reader): our renderings of them are
    // compared with what their authors meant.
    void load(const QString &path)
    {
        static const struct {
            const char *file;
            const char *fault;
            const char *mended;
        } mends[] = {
            // The ";" after the imports is missing.
            {"DPI20-MIB.txt", "(FROM\\s+SNMPv2-SMI)(\\s)", "\\1;\\2"},
            // A comma is missing between two members of two SEQUENCEs.
            {"TCPIPX-MIB.txt", "((?:tcpIpxConn|udpIpx)LocalAddress\\s+IpxAddress)(\\s)", "\\1,\\2"},
            // The second line of a comment lost its "--".
            {"HPR-MIB.txt", "(-- smooth rnd trip)[ \\t]*\\r?\\n\\s+delay", "\\1"},
        };
        const QString file = QFileInfo(path).fileName();
        for (const auto &m : mends) {
            if (file != QLatin1String(m.file))
                continue;
            QString text = textfile::readText(path);
            const QRegularExpression fault(QString::fromLatin1(m.fault));
            if (!text.contains(fault))
                throw std::runtime_error(s(path + QStringLiteral(": the fault to mend is not there any more")));
            text.replace(fault, QString::fromLatin1(m.mended));
            freader.loadfromtext(text, path);
            return;
        }
        freader.loadfromfile(path);
    }

    QString find(const QString &module)
    {
        for (ModuleFolder &f : ffolders)
            if (const QString path = f.find(module); !path.isEmpty())
                return path;
        return {};
    }

    // Our module-aliases.txt: upper-case name -> the modules standing in for it.
    static const QHash<QString, QStringList> &aliases()
    {
        static const QHash<QString, QStringList> table = [] {
            QHash<QString, QStringList> t;
            for (const QString &line : textfile::readText(stdmibDir + QStringLiteral("/module-aliases.txt")).split('\n')) {
                const QStringList words = line.section('#', 0, 0).simplified().split(' ', Qt::SkipEmptyParts);
                if (words.size() >= 2)
                    t[words.first().toUpper()] += words.mid(1);
            }
            return t;
        }();
        return table;
    }

    std::vector<ModuleFolder> ffolders;
    QSet<QString> floaded;
    bool ftolerateMissing = false;
};

QStringList stdmibFiles()
{
    QStringList out;
    const QDir d(stdmibDir);
    // Module files only: the folder also holds the module alias table.
    for (const QString &f : d.entryList({QStringLiteral("*.mib")}, QDir::Files, QDir::Name))
        out << d.filePath(f);
    return out;
}

// ---------------------------------------------------------------------------
// Always on: the shipped folder on its own.

TEST(StdmibFolder, EveryFileParsesWithItsImportsFromTheFolder)
{
    const QStringList files = stdmibFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        SCOPED_TRACE(s(path));
        ModuleSet set({stdmibDir});
        QString error;
        const auto name = set.addOwn(path, &error);
        ASSERT_TRUE(name.has_value()) << s(error);
        // Files are named after their module, so the importer's first guess
        // (folder + module + ".mib") finds them without a header scan.
        EXPECT_EQ(s(QFileInfo(path).fileName()), s(*name + QStringLiteral(".mib")));
        // Every named value hangs below iso; only values written as bare
        // numbers ({ 0 0 }) have no named root.
        for (const tmibentry *v : std::as_const(set.ownValues)) {
            if (v->value().value(0) == QStringLiteral("???"))
                continue;
            EXPECT_TRUE(set.oidOf(v).startsWith(QStringLiteral("iso.")))
                << s(v->name()) << " resolves to " << s(set.oidOf(v));
        }
    }
}

TEST(StdmibFolder, StandardModuleHasTheShapeTheImporterNeeds)
{
    ModuleSet set({stdmibDir});
    QString error;
    ASSERT_TRUE(set.addOwn(stdmibDir + '/' + standardModule + ".mib", &error)) << s(error);
    EXPECT_TRUE(set.freader.imports().isEmpty()) << "the standard module must stand alone";
    EXPECT_FALSE(set.ownValues.contains(QStringLiteral("iso")));
    for (const tmibentry *v : std::as_const(set.ownValues))
        EXPECT_NE(s(v->typ()), "OBJECT-TYPE") << s(v->name()) << " would become an entry of every library";

    const struct {
        const char *name;
        const char *oid;
    } roots[] = {
        {"org", "iso.3"},
        {"dod", "iso.3.6"},
        {"internet", "iso.3.6.1"},
        {"directory", "iso.3.6.1.1"},
        {"mgmt", "iso.3.6.1.2"},
        {"mib-2", "iso.3.6.1.2.1"},
        {"transmission", "iso.3.6.1.2.1.10"},
        {"experimental", "iso.3.6.1.3"},
        {"private", "iso.3.6.1.4"},
        {"enterprises", "iso.3.6.1.4.1"},
        {"security", "iso.3.6.1.5"},
        {"snmpV2", "iso.3.6.1.6"},
        {"snmpDomains", "iso.3.6.1.6.1"},
        {"snmpProxys", "iso.3.6.1.6.2"},
        {"snmpModules", "iso.3.6.1.6.3"},
    };
    for (const auto &r : roots) {
        SCOPED_TRACE(r.name);
        const tmibentry *v = set.ownValues.value(QString::fromLatin1(r.name));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(s(set.oidOf(v)), r.oid);
    }

    // Names a SYNTAX clause may use without importing them, and the code
    // each resolves to.
    const struct {
        const char *name;
        const char *code;
        const char *lookup;
    } types[] = {
        {"IpAddress", "@string", ""},
        {"Opaque", "@string", ""},
        {"Counter32", "@integer", ""},
        {"Counter64", "@integer", ""},
        {"Gauge32", "@integer", ""},
        {"Unsigned32", "@integer", ""},
        {"TimeTicks", "@integer", ""},
        {"Integer32", "@integer", ""},
        {"Counter", "@integer", ""},
        {"Gauge", "@integer", ""},
        {"NetworkAddress", "@choice", ""},
        {"ObjectName", "@objectid", ""},
        {"DisplayString", "@string", ""},
        {"PhysAddress", "@string", ""},
        {"MacAddress", "@string", ""},
        {"TruthValue", "@integer", "true(1),false(2)"},
        {"RowStatus", "@integer",
         "active(1),notInService(2),notReady(3),createAndGo(4),createAndWait(5),destroy(6)"},
        {"StorageType", "@integer", "other(1),volatile(2),nonVolatile(3),permanent(4),readOnly(5)"},
        {"TimeStamp", "@integer", ""},
        {"DateAndTime", "@string", ""},
        {"TAddress", "@string", ""},
        {"AutonomousType", "@integer", ""},
    };
    for (const auto &t : types) {
        SCOPED_TRACE(t.name);
        const tasntype *type = set.ownTypes.value(QString::fromLatin1(t.name).toUpper());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(s(type->typ()), t.code);
        EXPECT_EQ(s(type->lookup.join(',')), t.lookup);
    }
}

// The SMIv1 macro modules have no published counterpart in the collection
// (only stand-ins). What the importer needs of them: they are found under
// their names, they parse, their macros leave nothing behind, and an SMIv1
// module importing from them resolves completely from the folder.
TEST(StdmibFolder, SmiV1MacroModulesServeAnSmiV1Module)
{
    for (const char *module : {"RFC-1212", "RFC-1215"}) {
        SCOPED_TRACE(module);
        ModuleSet set({stdmibDir});
        QString error;
        ASSERT_TRUE(set.addOwn(stdmibDir + '/' + module + ".mib", &error)) << s(error);
        EXPECT_TRUE(set.ownValues.isEmpty());
        EXPECT_TRUE(set.ownTypes.isEmpty());
    }

    ModuleSet set({stdmibDir});
    QString error;
    ASSERT_TRUE(set.addOwn(fixturesDir + "/SMIV1-SAMPLE-MIB.mib", &error)) << s(error);
    const struct {
        const char *name;
        const char *oid;
        const char *code;
    } rows[] = {
        {"sampleUptime", "iso.3.6.1.4.1.99999.1.1", "@integer"},
        {"sampleName", "iso.3.6.1.4.1.99999.1.2", "@string"},
        {"samplePeerAddress", "iso.3.6.1.4.1.99999.1.3", "@choice"},
        {"sampleOctets", "iso.3.6.1.4.1.99999.1.4", "@counter"},
        {"sampleIfIndex", "iso.3.6.1.4.1.99999.1.5", "@integer"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const tmibentry *v = set.ownValues.value(QString::fromLatin1(r.name));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(s(set.oidOf(v)), r.oid);
        EXPECT_EQ(s(set.freader.findsyntax(v)), r.code);
    }
    // The trap's bare number is its value; it hangs nowhere, which the
    // importer does not ask of traps.
    const tmibentry *trap = set.ownValues.value(QStringLiteral("sampleAlarm"));
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(s(trap->typ()), "TRAP-TYPE");
}

// ---------------------------------------------------------------------------
// Agreement with the published modules (skipped without the collection).

struct Agreement {
    std::string ours;                   // module file in stdmib/ (without ".mib")
    std::vector<std::string> published; // published modules that define the same names
    std::string folder = "rfc";         // the folder of the collection they are in
};

// Modules that vendors import but that no standards collection holds
// (drafts, and modules of other bodies): ours are rendered from the copy in
// a vendor folder, and compared with that copy.
const struct {
    const char *module;
    const char *folder;
} otherBodies[] = {
    {"UCD-SNMP-MIB", "net-snmp"},
    {"NET-SNMP-MIB", "net-snmp"},
    {"NET-SNMP-TC", "net-snmp"},
};

// One row per module file of stdmib/, compared with the published module of
// the same name. The maker's standard module gathers names of three
// published modules; the SMIv1 macro modules have no published counterpart
// in the collection (only stand-ins) and are covered by the folder tests.
std::vector<Agreement> agreements()
{
    std::vector<Agreement> rows;
    for (const QString &path : stdmibFiles()) {
        const std::string module = s(QFileInfo(path).completeBaseName());
        if (module == "RFC-1212" || module == "RFC-1215")
            continue;
        if (module == s(standardModule)) {
            rows.push_back({module, {"SNMPv2-SMI", "SNMPv2-TC", "RFC1155-SMI"}});
            continue;
        }
        rows.push_back({module, {module}});
        for (const auto &o : otherBodies)
            if (module == o.module)
                rows.back().folder = o.folder;
    }
    return rows;
}

void PrintTo(const Agreement &a, std::ostream *os) { *os << a.ours; }

class StdmibAgreement : public ::testing::TestWithParam<Agreement> {};

TEST_P(StdmibAgreement, ObjectsAndTypesAgreeWithThePublishedModule)
{
    if (!QFileInfo(rfcDir).isDir())
        GTEST_SKIP() << "no published modules at " << s(rfcDir);
    const Agreement &a = GetParam();

    ModuleSet ours({stdmibDir});
    QString error;
    ASSERT_TRUE(ours.addOwn(stdmibDir + '/' + QString::fromStdString(a.ours) + ".mib", &error)) << s(error);

    // The published side reads imports from the collection, and only falls
    // back to our folder for modules the collection lacks.
    const QString sourceDir = sharedMibsDir + '/' + QString::fromStdString(a.folder);
    ModuleSet published({sourceDir, rfcDir, stdmibDir}, true);
    ModuleFolder source(sourceDir);
    for (const std::string &module : a.published) {
        const QString path = source.find(QString::fromStdString(module));
        if (path.isEmpty())
            GTEST_SKIP() << "no published " << module;
        ASSERT_TRUE(published.addOwn(path, &error)) << s(error);
    }

    for (auto it = ours.ownValues.cbegin(); it != ours.ownValues.cend(); ++it) {
        const tmibentry *v = it.value();
        SCOPED_TRACE(s(v->name()));
        const tmibentry *p = published.ownValues.value(v->name());
        if (!p) {
            ADD_FAILURE() << "not defined by the published module";
            continue;
        }
        EXPECT_EQ(s(v->typ()), s(p->typ()));
        EXPECT_EQ(s(ours.oidOf(v)), s(published.oidOf(p)));
        EXPECT_EQ(s(ours.freader.findsyntax(v)), s(published.freader.findsyntax(p)));
        for (const char *clause : {"SYNTAX", "LOOKUPS", "INDEX"}) {
            SCOPED_TRACE(clause);
            const QString name = QString::fromLatin1(clause);
            if (name == QLatin1String("SYNTAX")) {
                // Written type names may differ only where both resolve alike
                // (checked above); a SEQUENCE OF must name the same entry type.
                if (ModuleSet::param(v, name).contains('|') || ModuleSet::param(p, name).contains('|')) {
                    EXPECT_EQ(s(ModuleSet::param(v, name)), s(ModuleSet::param(p, name)));
                }
                continue;
            }
            EXPECT_EQ(s(ModuleSet::param(v, name)), s(ModuleSet::param(p, name)));
        }
        EXPECT_EQ(s(v->augments()), s(p->augments()));
    }

    for (auto it = ours.ownTypes.cbegin(); it != ours.ownTypes.cend(); ++it) {
        const tasntype *t = it.value();
        SCOPED_TRACE(s(t->name()));
        const tasntype *p = published.ownTypes.value(it.key());
        if (!p) {
            ADD_FAILURE() << "type not defined by the published module";
            continue;
        }
        EXPECT_EQ(s(ours.resolveType(t->typ())), s(published.resolveType(p->typ())));
        EXPECT_EQ(s(t->subtyp()), s(p->subtyp()));
        EXPECT_EQ(s(t->lookup.join(',')), s(p->lookup.join(',')));
        // SEQUENCE members and CHOICE alternatives: same names, in the same
        // order, of types that resolve alike.
        ASSERT_EQ(t->choice.size(), p->choice.size());
        for (int i = 0; i < t->choice.size(); ++i) {
            EXPECT_EQ(s(t->choice.at(i).section('=', 0, 0)), s(p->choice.at(i).section('=', 0, 0)));
            EXPECT_EQ(s(ours.resolveType(t->choice.at(i).section('=', 1))),
                      s(published.resolveType(p->choice.at(i).section('=', 1))));
        }
    }
}

std::string agreementName(const ::testing::TestParamInfo<Agreement> &info)
{
    std::string n = info.param.ours;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Published, StdmibAgreement, ::testing::ValuesIn(agreements()), agreementName);

// Every module the standards collection defines is ours too (the macro
// modules of the SMI included), and so is each module of another body that
// vendors import.
TEST(StdmibCoverage, EveryPublishedModuleIsShipped)
{
    if (!QFileInfo(rfcDir).isDir())
        GTEST_SKIP() << "no published modules at " << s(rfcDir);
    static const QRegularExpression comment(QStringLiteral("--[^\\r\\n]*"));
    static const QRegularExpression header(QStringLiteral("(?:^|\\n)\\s*([A-Za-z][\\w-]*)\\s+DEFINITIONS\\s*::="));
    QStringList wanted;
    const QDir rfc(rfcDir);
    for (const QString &f : rfc.entryList(QDir::Files, QDir::Name)) {
        QString text = textfile::readText(rfc.filePath(f));
        text.remove(comment);
        for (auto m = header.globalMatch(text); m.hasNext();)
            wanted << m.next().captured(1);
    }
    EXPECT_GT(wanted.size(), 400) << "the collection looks cut short";
    for (const auto &o : otherBodies)
        wanted << QString::fromLatin1(o.module);
    for (const QString &module : std::as_const(wanted)) {
        const QString path = stdmibDir + '/' + module + QStringLiteral(".mib");
        EXPECT_TRUE(QFileInfo(path).isFile()) << "stdmib/ lacks " << s(module);
    }
}

// ---------------------------------------------------------------------------
// What vendor modules take from ours (skipped without the collection).

// The names a module defines: values, types (upper case) and macros.
struct DefinedNames {
    QSet<QString> values;
    QSet<QString> types;
    bool contains(const QString &symbol) const
    {
        return values.contains(symbol) || types.contains(symbol.toUpper());
    }
};

DefinedNames definedNames(const ModuleSet &set)
{
    DefinedNames out;
    for (auto it = set.ownValues.cbegin(); it != set.ownValues.cend(); ++it)
        out.values.insert(it.key());
    for (auto it = set.ownTypes.cbegin(); it != set.ownTypes.cend(); ++it)
        out.types.insert(it.key());
    return out;
}

// Every "symbols FROM module" of a module text's IMPORTS clauses, comments
// removed: (module, symbol) pairs.
std::vector<std::pair<QString, QString>> importedSymbols(QString text)
{
    static const QRegularExpression comment(QStringLiteral("--[^\\r\\n]*"));
    text.remove(comment);
    static const QRegularExpression imports(QStringLiteral("\\bIMPORTS\\b([^;]*);"));
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z][\\w-]*)"));
    std::vector<std::pair<QString, QString>> out;
    for (auto block = imports.globalMatch(text); block.hasNext();) {
        const QString clause = block.next().captured(1);
        qsizetype start = 0; // the symbols of a group stand between the previous module name and FROM
        for (auto g = from.globalMatch(clause); g.hasNext();) {
            const auto m = g.next();
            const QString symbols = clause.mid(start, m.capturedStart() - start);
            for (const QString &symbol : symbols.split(',', Qt::SkipEmptyParts)) {
                const QString sym = symbol.trimmed();
                if (!sym.isEmpty())
                    out.emplace_back(m.captured(1), sym);
            }
            start = m.capturedEnd();
        }
    }
    return out;
}

// The reader passes over an imported name that the named module does not
// define, so a partial module would go unnoticed: each name one of our
// modules imports from another is defined there (or by the standard module,
// which every import loads first). Macro names (all capitals) are the SMI's.
TEST(StdmibFolder, EveryImportedNameIsDefinedByItsModule)
{
    static const QRegularExpression macroName(QStringLiteral("^[A-Z][A-Z0-9-]*$"));
    ModuleSet standard({stdmibDir});
    QString error;
    ASSERT_TRUE(standard.addOwn(stdmibDir + '/' + standardModule + ".mib", &error)) << s(error);
    const DefinedNames always = definedNames(standard);

    QHash<QString, DefinedNames> names; // by module name
    for (const QString &path : stdmibFiles()) {
        for (const auto &[module, symbol] : importedSymbols(textfile::readText(path))) {
            if (macroName.match(symbol).hasMatch() || always.contains(symbol))
                continue;
            if (!names.contains(module)) {
                ModuleSet set({stdmibDir});
                ASSERT_TRUE(set.addOwn(stdmibDir + '/' + module + ".mib", &error)) << s(error);
                names.insert(module, definedNames(set));
            }
            EXPECT_TRUE(names.value(module).contains(symbol))
                << s(QFileInfo(path).fileName()) << " imports " << s(symbol) << " from " << s(module)
                << ", which does not define it";
        }
    }
}

// A vendor module that imports a name from one of our modules (and carries
// no copy of that module itself) finds it there, whenever the published
// module defines it: a partial module of ours must hold at least what the
// vendors use of it. Macro names (all capitals) are the SMI's, not checked.
TEST(StdmibVendorUse, EveryNameVendorsImportFromOurModulesIsDefined)
{
    if (!QFileInfo(rfcDir).isDir())
        GTEST_SKIP() << "no published modules at " << s(rfcDir);
    static const QRegularExpression macroName(QStringLiteral("^[A-Z][A-Z0-9-]*$"));
    static const QRegularExpression header(QStringLiteral("(?:^|\\n)\\s*([A-Za-z][\\w-]*)\\s+DEFINITIONS\\s*::="));
    static const QRegularExpression comment(QStringLiteral("--[^\\r\\n]*"));

    QHash<QString, std::optional<DefinedNames>> ours, published; // by module name
    auto namesOf = [](const QString &path, std::vector<QString> folders, bool tolerate) {
        ModuleSet set(std::move(folders), tolerate);
        QString error;
        std::optional<DefinedNames> names;
        if (set.addOwn(path, &error))
            names = definedNames(set);
        return names;
    };
    ModuleSet standard({stdmibDir});
    QString error;
    ASSERT_TRUE(standard.addOwn(stdmibDir + '/' + standardModule + ".mib", &error)) << s(error);
    const DefinedNames always = definedNames(standard);
    ModuleFolder rfc(rfcDir);

    int checked = 0;
    const QDir root(sharedMibsDir);
    for (const QString &vendor : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (vendor == QLatin1String("rfc"))
            continue;
        QHash<QString, QString> texts; // path -> text
        QSet<QString> ownModules;      // modules the vendor folder defines itself
        const QDir dir(root.filePath(vendor));
        for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(f);
            QString text = textfile::readText(path);
            text.remove(comment);
            for (auto m = header.globalMatch(text); m.hasNext();)
                ownModules.insert(m.next().captured(1).toUpper());
            texts.insert(path, text);
        }
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            for (const auto &[module, symbol] : importedSymbols(it.value())) {
                const QString ourPath = stdmibDir + '/' + module + ".mib";
                if (ownModules.contains(module.toUpper()) || !QFileInfo(ourPath).isFile()
                    || macroName.match(symbol).hasMatch() || always.contains(symbol))
                    continue;
                if (!ours.contains(module))
                    ours.insert(module, namesOf(ourPath, {stdmibDir}, false));
                if (!published.contains(module)) {
                    const QString pubPath = rfc.find(module);
                    published.insert(module, pubPath.isEmpty() ? std::nullopt
                                                               : namesOf(pubPath, {rfcDir, stdmibDir}, true));
                }
                const auto &pub = published.value(module);
                if (!pub || !pub->contains(symbol))
                    continue; // the vendor's mistake, or nothing to compare with
                ++checked;
                const auto &own = ours.value(module);
                ASSERT_TRUE(own.has_value()) << s(module) << " does not parse";
                EXPECT_TRUE(own->contains(symbol))
                    << s(it.key()) << " imports " << s(symbol) << " from " << s(module) << ", which ours lacks";
            }
        }
    }
    EXPECT_GT(checked, 0) << "no vendor module imports from ours";
}

} // namespace
