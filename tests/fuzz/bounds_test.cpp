// Oversized and degenerate inputs, generated at test time: each must end in a
// clear error or be read in full, never crash, hang or take memory far beyond
// its size. The normal run uses small sizes; FUZZ_BIG=1 gives the full ones
// (a 100 MB MIB file, one 50 MB line, 100,000 nested braces, 1 GB in one
// attribute), which are for running by hand under /usr/bin/time -v.

#include "import/importer.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"
#include "splitter/tmodulesplitter.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool big() { return qEnvironmentVariableIntValue("FUZZ_BIG") != 0; }

// The full size, or the small one of the normal run.
qint64 scaled(qint64 full, qint64 small) { return big() ? full : small; }

QString programfolder() { return QStringLiteral(FUZZ_IMPORT_FIXTURES "/program"); }
QString stdfolder() { return QStringLiteral(FUZZ_STDMIB "/"); }

void writeall(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A module of OBJECT-TYPEs of about `bytes` bytes; with `oneline` every line
// break is a blank, so that the whole module is a single line.
QByteArray bigmodule(qint64 bytes, bool oneline)
{
    const QByteArray nl = oneline ? " " : "\r\n";
    QByteArray text = "BIG-MIB DEFINITIONS ::= BEGIN" + nl + "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;"
                      + nl + "big OBJECT IDENTIFIER ::= { enterprises 64998 }" + nl;
    text.reserve(bytes + 512);
    for (qint64 i = 1; text.size() < bytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "bigValue" + n + " OBJECT-TYPE" + nl + "    SYNTAX Integer32" + nl + "    MAX-ACCESS read-only" + nl
                + "    STATUS current" + nl + "    DESCRIPTION \"Value number " + n + " of the big module.\"" + nl
                + "    ::= { big " + n + " }" + nl;
    }
    text += "END" + nl;
    return text;
}

class Bounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // Imports path; true when it imported, false for a parse or import error,
    // which must name the file.
    bool import(const QString &path, TOidFile &lib)
    {
        try {
            importfrommib(lib, path, dir.path() + u'/', stdfolder(), programfolder());
            return true;
        } catch (const eparseexception &e) {
            EXPECT_EQ(e.filename(), path);
            EXPECT_FALSE(e.message().isEmpty());
            return false;
        } catch (const eimporterror &e) {
            EXPECT_EQ(e.filename(), path);
            return false;
        }
    }

    QTemporaryDir dir;
};

TEST_F(Bounds, BigMibFileImportsEveryObject)
{
    const QByteArray text = bigmodule(scaled(100'000'000, 1'000'000), false);
    writeall(file("BIG-MIB.mib"), text);
    TOidFile lib;
    ASSERT_TRUE(import(file("BIG-MIB.mib"), lib));
    EXPECT_EQ(lib.count(), text.count("OBJECT-TYPE") - 1); // every object; the first is in IMPORTS
}

TEST_F(Bounds, ModuleOnOneLineImportsAndSplits)
{
    const QByteArray text = bigmodule(scaled(50'000'000, 1'000'000), true);
    ASSERT_EQ(text.count('\n'), 0);
    writeall(file("BIG-MIB.mib"), text);
    TOidFile lib;
    ASSERT_TRUE(import(file("BIG-MIB.mib"), lib));
    EXPECT_EQ(lib.count(), text.count("OBJECT-TYPE") - 1);

    // The same line twice: two modules on one line, which the splitter
    // refuses (its END lines stand on lines of their own) with a message.
    writeall(file("TWO.mib"), text + " " + QByteArray(text).replace("BIG-MIB", "BIG2-MIB"));
    modcleaver::TModuleSplitter splitter;
    EXPECT_FALSE(splitter.AnalyseFile(file("TWO.mib")));
    EXPECT_FALSE(splitter.messages().isEmpty());
}

// Braces, parentheses and types nested deeper than any module needs: an OID
// value, SEQUENCE types, constraints, a DEFVAL, named numbers. Some parse,
// some end in a parse error ("Type nested too deeply" among them); none may
// exhaust the stack.
TEST_F(Bounds, DeeplyNestedBracesEndWithoutCrash)
{
    const qint64 depth = scaled(100'000, 20'000);
    const QByteArray open(depth, '{'), close(depth, '}');
    const QByteArray head = "DEEP-MIB DEFINITIONS ::= BEGIN\r\n"
                            "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\r\n";
    const QList<QByteArray> bodies = {
        "deep OBJECT IDENTIFIER ::= " + open + " enterprises 1 " + close + "\r\n",
        "Deep ::= SEQUENCE " + open + " a INTEGER " + close + "\r\n",
        "Deep ::= INTEGER " + QByteArray(depth, '(') + "0..1" + QByteArray(depth, ')') + "\r\n",
        "deep OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"d\"\r\n"
        "  DEFVAL " + open + " 1 " + close + " ::= { enterprises 2 }\r\n",
        "Deep ::= INTEGER " + open + " a(1) " + close + "\r\n",
        "Deep ::= " + QByteArray("SEQUENCE { a ").repeated(depth) + "INTEGER" + QByteArray(" }").repeated(depth) + "\r\n",
        "Deep ::= " + QByteArray("SEQUENCE OF ").repeated(depth) + "INTEGER\r\n",
        "Deep ::= INTEGER " + QByteArray("(SIZE ").repeated(depth) + "(1)" + QByteArray(depth, ')') + "\r\n",
    };
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.left(60).toStdString());
        writeall(file("DEEP-MIB.mib"), head + body + "END\r\n");
        TOidFile lib;
        import(file("DEEP-MIB.mib"), lib); // either way, as long as it returns
        tmibfile reader;
        reader.loadfromfile(file("DEEP-MIB.mib"));
        try {
            reader.parse();
        } catch (const eparseexception &) {
        }
    }
}

// OIDs that nest thousands of levels deep, with an object every hundred
// levels, and a ring of names that never reaches the root: each level's walk
// up the tree is kept once, so memory grows with the depth, not with its
// square (6,000 levels took 680 MB when every level kept its whole walk).
TEST_F(Bounds, OidsNestedThousandsDeepImportEveryObject)
{
    const int depth = int(scaled(30'000, 3'000));
    const int ring = int(scaled(10'000, 1'000));
    QByteArray text = "DEEP-MIB DEFINITIONS ::= BEGIN\r\n"
                      "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\r\n"
                      "deep0 OBJECT IDENTIFIER ::= { enterprises 64997 }\r\n";
    QByteArray oid = "1.3.6.1.4.1.64997";
    QList<QByteArray> oids;
    for (int i = 1; i <= depth; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "deep" + n + " OBJECT IDENTIFIER ::= { deep" + QByteArray::number(i - 1) + " " + QByteArray::number(i % 7 + 1) + " }\r\n";
        oid += "." + QByteArray::number(i % 7 + 1);
        if (i % 100 == 0) {
            text += "deepValue" + n + " OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\r\n"
                    "  DESCRIPTION \"d\" ::= { deep" + n + " 1 }\r\n";
            oids << oid + ".1.0";
        }
    }
    for (int i = 0; i < ring; ++i)
        text += "ring" + QByteArray::number(i) + " OBJECT IDENTIFIER ::= { ring" + QByteArray::number((i + 1) % ring) + " 1 }\r\n";
    text += "ringValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\r\n"
            "  DESCRIPTION \"d\" ::= { ring0 1 }\r\nEND\r\n";
    writeall(file("DEEP-MIB.mib"), text);
    TOidFile lib;
    ASSERT_TRUE(import(file("DEEP-MIB.mib"), lib));
    ASSERT_EQ(lib.count(), oids.size() + 1);
    QStringList got;
    for (int i = 0; i < lib.count(); ++i)
        got << lib.GetOidData(i)->oid;
    for (const QByteArray &o : oids)
        EXPECT_TRUE(got.contains(QString::fromLatin1(o)));
}

QByteArray oidlibhead() { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

TEST_F(Bounds, HugeAttributeIsReadOrRefused)
{
    const qint64 size = scaled(1'000'000'000, 20'000'000);
    QFile f(file("huge.oidlib"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(oidlibhead() + "<oidlist><system><version>2</version></system><list><entry huge=\"");
    const QByteArray chunk(1 << 20, 'A');
    for (qint64 written = 0; written < size; written += chunk.size())
        f.write(chunk);
    f.write("\"><name>a|b|c</name></entry></list><lookups/></oidlist>\n");
    f.close();
    TOidFile lib;
    try {
        EXPECT_EQ(lib.loadfromfile(file("huge.oidlib")), QString());
        EXPECT_EQ(lib.count(), 1);
    } catch (const exmlerror &e) {
        EXPECT_FALSE(QString::fromStdString(e.what()).isEmpty());
    }
}

// A table that claims a row far past the cells it holds: a few bytes of
// file must not become a grid of millions of rows.
TEST_F(Bounds, LookupTableClaimingMillionsOfRowsIsRefused)
{
    const QList<QByteArray> claims = {
        "<cell row=\"9999999\" col=\"1\">x</cell>",
        "<cell row=\"4000000\" col=\"4\">x</cell>",
        "<cell row=\"0\" col=\"99999\">x</cell><cell row=\"199\" col=\"0\">y</cell>",
    };
    for (const QByteArray &claim : claims) {
        SCOPED_TRACE(claim.toStdString());
        writeall(file("rows.oidlib"), oidlibhead() + "<oidlist><system><version>2</version></system><list/>"
                                          "<lookups><oid.rows>" + claim + "</oid.rows></lookups></oidlist>\n");
        TOidFile lib;
        EXPECT_THROW(lib.loadfromfile(file("rows.oidlib")), epropertyerror);
    }
}

} // namespace
