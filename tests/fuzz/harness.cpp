#include "harness.h"

#include "import/importer.h"
#include "import/names.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"
#include "splitter/tmodulesplitter.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzharness {

namespace {

QByteArray bytesof(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this process for the files the readers need, removed at exit.
const QString &workfolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/oidwright-fuzz-XXXXXX"));
    static const QString path = dir.path();
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder under %s\n", qPrintable(QDir::tempPath()));
        std::abort();
    }
    return path;
}

void writefile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void copyfile(const QString &from, const QString &to)
{
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(from));
        std::abort();
    }
    writefile(to, f.readAll());
}

// Reports a broken expectation the way a sanitizer would: the fuzzer keeps
// the input.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}

// The look-ups the import makes over a parsed reader.
void lookupeverything(const tmibfile &reader)
{
    for (int i = 0; i < reader.valuecount(); ++i) {
        const tmibentry *v = reader.getvalue(i);
        (void)reader.findsyntax(v);
        (void)reader.searchvalue(v->name());
        (void)reader.findtype(v->typ());
        for (const QString &component : v->value())
            (void)reader.findvalue(component);
    }
}

// Whether two entries' names become the same when a file holds them: read
// back as element text, which loses blanks at both ends, line feeds and NUL,
// and turns a carriage return and the blanks after it into one blank.
bool namescollide(const TOidFile &lib)
{
    QSet<QString> seen;
    for (int i = 0; i < lib.count(); ++i) {
        TECXMLParser doc;
        doc.Root()->SetName(QStringLiteral("entry"));
        TXMLItem *child = doc.Root()->New();
        child->SetName(QStringLiteral("name"));
        child->SetText(lib.GetOidData(i)->name);
        TECXMLParser back;
        back.LoadFromBytes(doc.SaveToBytes());
        const QString name = back.Root()->GetNamedItem(QStringLiteral("name"))->Text();
        if (seen.contains(name))
            return true;
        seen.insert(name);
    }
    return false;
}

} // namespace

void mibreader(const std::uint8_t *data, std::size_t size)
{
    tmibfile reader;
    try {
        reader.loadfromtext(textfile::decode(bytesof(data, size)), QStringLiteral("FUZZ-MIB.mib"));
        reader.parse();
    } catch (const eparseexception &) {
    }
    lookupeverything(reader);
}

void import(const std::uint8_t *data, std::size_t size)
{
    // program/stdmib: the standard module and the modules the fixtures and
    // most seeds import; user: the fuzzed file beside one of our modules.
    static const QString program = [] {
        const QString root = workfolder() + QStringLiteral("/import");
        QDir().mkpath(root + QStringLiteral("/program/stdmib"));
        QDir().mkpath(root + QStringLiteral("/user"));
        const QString fixtures = QStringLiteral(FUZZ_IMPORT_FIXTURES);
        for (const char *name : {"ZELQUOR-STANDARD-MIB.mib", "ZQ-SMI.mib"})
            copyfile(fixtures + QStringLiteral("/program/stdmib/") + QLatin1String(name),
                     root + QStringLiteral("/program/stdmib/") + QLatin1String(name));
        for (const char *name : {"SNMPv2-SMI.mib", "SNMPv2-TC.mib", "SNMPv2-CONF.mib"})
            copyfile(QStringLiteral(FUZZ_STDMIB) + u'/' + QLatin1String(name),
                     root + QStringLiteral("/program/stdmib/") + QLatin1String(name));
        copyfile(fixtures + QStringLiteral("/user/ZQ-BASIC-MIB.mib"), root + QStringLiteral("/user/ZQ-BASIC-MIB.mib"));
        return root + QStringLiteral("/program");
    }();
    static const QString user = QFileInfo(program).path() + QStringLiteral("/user/");
    const QString file = user + QStringLiteral("FUZZ-MIB.mib");
    writefile(file, bytesof(data, size));
    TOidFile lib;
    try {
        importfrommib(lib, file, user, program + QStringLiteral("/stdmib/"), program);
    } catch (const eparseexception &) {
    } catch (const eimporterror &) {
    }
}

void oidlib(const std::uint8_t *data, std::size_t size)
{
    static const QString file = workfolder() + QStringLiteral("/fuzz.oidlib");
    static const QString saved = workfolder() + QStringLiteral("/saved.oidlib");
    writefile(file, bytesof(data, size));
    TOidFile lib;
    try {
        if (!lib.loadfromfile(file).isEmpty())
            return;
    } catch (const exmlerror &) {
        return;
    } catch (const epropertyerror &) {
        return;
    }
    // What was read must save, and what was saved must read again to the
    // same entries; only on the first reading may two entries become one,
    // when their names differ in nothing a file can hold (blanks at the
    // ends, line breaks, NUL), and the later then replaces the earlier as
    // in any library. Reading and saving normalise a library a step at a time:
    // a power-of-1024 scale becomes a unit name, which the next read turns
    // into "Bytes"; a blank cell is written empty, then not at all, and a
    // column left without cells is then gone. Tables without data, marked
    // DontSave or with a key that is no XML name are not written either. So
    // the bytes must settle, but only within a few rounds of reading and
    // saving.
    static const QString again = workfolder() + QStringLiteral("/again.oidlib");
    lib.savetofile(saved);
    QByteArray previous = textfile::readBytes(saved);
    int entries = lib.count();
    for (int round = 1;; ++round) {
        TOidFile next;
        if (!next.loadfromfile(saved).isEmpty())
            fail("a saved library is refused");
        if (round == 1 ? next.count() > entries : next.count() != entries)
            fail("a saved library reads back with another number of entries");
        if (round == 1 && next.count() < entries && !namescollide(lib))
            fail("a saved library loses entries whose names stay apart when read");
        entries = next.count();
        next.savetofile(again);
        QByteArray bytes = textfile::readBytes(again);
        if (bytes == previous)
            return;
        if (round == 4)
            fail("a library read and saved again keeps changing");
        QFile::remove(saved);
        QFile::rename(again, saved);
        previous = std::move(bytes);
    }
}

void textdecoding(const std::uint8_t *data, std::size_t size)
{
    static const QString file = workfolder() + QStringLiteral("/fuzz.txt");
    const QByteArray bytes = bytesof(data, size);
    const QString decoded = textfile::decode(bytes);
    const QString normal = textfile::normalizeLineBreaks(decoded);
    if (normal != textfile::joinLines(textfile::splitLines(decoded)))
        fail("normalizeLineBreaks differs from joinLines(splitLines())");
    // Windows-1252 bytes read back as the same number of characters, unless
    // they begin like a byte-order mark ("\u00FF\u00FE..." is UTF-16 to a
    // reader): such a file reads as the mark says.
    const QByteArray ansi = textfile::encodeAnsi(decoded);
    if (!ansi.startsWith("\xFF\xFE") && !ansi.startsWith("\xFE\xFF") && !ansi.startsWith("\xEF\xBB\xBF")
        && textfile::decode(ansi).size() != decoded.size())
        fail("encodeAnsi changes the number of characters");

    writefile(file, bytes);
    const QString read = textfile::readText(file);
    if (read != normal)
        fail("readText differs from normalizeLineBreaks(decode())");
    if (textfile::readLines(file) != textfile::splitLines(decoded))
        fail("readLines differs from splitLines(decode())");
    // The start of the file at a length taken from the data.
    const qint64 cut = size == 0 ? 0 : qint64(data[0]) * 2 + 1;
    bool whole = false;
    const QString start = textfile::readTextStart(file, cut, &whole);
    if (whole ? start != read : !read.startsWith(start))
        fail("readTextStart is no prefix of readText");
}

void splitter(const std::uint8_t *data, std::size_t size)
{
    static const QString folder = workfolder() + QStringLiteral("/split");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/FUZZ-ALL.mib");
    writefile(file, bytesof(data, size));
    modcleaver::TModuleSplitter splitter;
    if (splitter.AnalyseFile(file))
        (void)splitter.split();
    QDir(folder).removeRecursively();
}

void replacelist(const std::uint8_t *data, std::size_t size)
{
    static const QString folder = [] {
        const QString f = workfolder() + QStringLiteral("/replace");
        QDir().mkpath(f);
        return f;
    }();
    writefile(folder + QStringLiteral("/replacelist.txt"), bytesof(data, size));
    const QStringList list = mibimport::loadReplaceList(folder);
    mibimport::tdescriptionwords words;
    mibimport::collectDescriptionWords(QStringLiteral("The IP and TCP counters of the SNMP agent per VLAN."), words);
    QStringList names = {QStringLiteral("ifInOctets"), QStringLiteral("zqTCPConnTable"), QStringLiteral("sysUpTime"),
                         QStringLiteral("a"), QString()};
    // The list's own keys as names too, so that replacements hit.
    for (qsizetype i = 0; i < list.size() && i < 8; ++i)
        names << list[i].section(u'=', 0, 0) << QStringLiteral("x") + list[i].section(u'=', 0, 0) + QStringLiteral("Count");
    for (const QString &name : names) {
        (void)mibimport::readableName(name, nullptr, list);
        (void)mibimport::readableName(name, &words, list);
    }
}

void writeseeds(const char *folder)
{
    TOidFile lib;
    auto entry = std::make_unique<TOidData>();
    entry->name = QStringLiteral("ZQ-BASIC-MIB|zq basic|zq status");
    entry->lookupname = QStringLiteral("oid.zq-basic-mib.zqbasic.zqstatus");
    lib.add(std::move(entry));
    TZelProperty *plain = lib.Lookups.getitem(QStringLiteral("oid.zq-basic-mib.zqbasic.zqstatus"));
    plain->SetStrings(0, QStringLiteral("1"));
    TZelProperty *enciphered = lib.Lookups.getitem(QStringLiteral("oid.enciphered"));
    enciphered->SetFlagSet({ppfEncrypted});
    enciphered->SetStrings(0, QStringLiteral("secret text"));
    TZelProperty *masked = lib.Lookups.getitem(QStringLiteral("oid.masked"));
    masked->SetFlagSet({ppfEncrypted, ppfMasked, ppfDontSave});
    masked->SetStrings(0, QStringLiteral("*****"));
    lib.savetofile(QString::fromLocal8Bit(folder) + QStringLiteral("/generated.oidlib"));
}

} // namespace fuzzharness
