// Every module under the shared MIB collection parses without a crash or a
// hang, and every failure is a parse error with one of the reader's messages.
// Skipped when the collection is absent.

#include "readertest.h"

#include "textfile/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <iostream>

namespace {

// Runs the reader over real MIB files and accepts two outcomes for a file: a full parse, or a
// parse error with a known message, the right file name and a position inside the text. parsetree
// walks a folder, gives each file a new reader, groups the failures by message and prints a
// summary; knownmessage decides which messages pass. The counts are printed, not asserted, so a
// drop in the number of files that parse does not fail a test.
bool knownmessage(const QString &m)
{
    static const QStringList exact = {
        "Module Identifier expected.", "\"DEFINITIONS\" expected.", "\"::=\" expected.", "\"BEGIN\" expected.",
        "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "Identifier or Type expected.", "\"FROM\" expected.",
        "Module Reference expected.",
        "File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Zelquor Modcleaver tool before "
        "importing it.",
        "Unsupported Hex or binary number format.", "Enumerated Type not supported.", "Real Type not supported yet.",
        "Set Type not supported.", "Relative OID not supported.", "Embedded PDV not supported.",
        "External not supported.", "\"STRING\" expected.", "\"IDENTIFIER\" expected.", "\"PDV\" expected.",
        "\"{\" expected.", "Identifier expected.", "\"}\" or \",\" expected.", "\"{\" or number expected.",
        "Number expected.", "\")\" expected.", "Identifier or Number expected.", "Type nested too deeply.",
    };
    if (exact.contains(m))
        return true;
    // These messages quote input, so only the fixed text around it is compared.
    return (m.startsWith("Unexpected character \"") && m.endsWith("\".")) ||
           (m.startsWith("Unsupported Hex or binary number format (Value=") && m.endsWith(").")) ||
           (m.startsWith("Unsupported number format (Value=") && m.endsWith(")."));
}

void parsetree(const QString &folder, bool recursive)
{
    // GTEST_SKIP returns from this function only; a test that did more after the call would still
    // go on.
    if (!QDir(folder).exists())
        GTEST_SKIP() << "no MIB collection at " << folder.toStdString();
    QStringList files;
    QDirIterator it(folder, QDir::Files, recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order; sorting keeps the printed lists the same from run to run.
    files.sort();
    int clean = 0;
    QMap<QString, QStringList> failures; // message -> files
    for (const QString &file : std::as_const(files)) {
        // Skipped here but still counted in files.size(), so the printed total can exceed the
        // clean and failed counts together.
        if (file.endsWith(".md"))
            continue;
        SCOPED_TRACE(file.toStdString());
        tmibfile reader;
        try {
            reader.loadfromfile(file);
            reader.parse();
            ++clean;
        } catch (const eparseexception &e) {
            EXPECT_TRUE(knownmessage(e.message())) << e.message().toStdString();
            EXPECT_EQ(e.filename(), file);
            EXPECT_GE(e.position(), 1);
            // Positions count from 1, and an error at the end of the text stands one past its last
            // character.
            EXPECT_LE(e.position(), reader.source().size() + 1);
            const QString line = QString::number(reader.source().left(e.position() - 1).count(u'\n') + 1);
            failures[e.message()] << QDir(folder).relativeFilePath(file) + ":" + line;
        } catch (const textfile::efileerror &e) {
            ADD_FAILURE() << "unreadable: " << e.message().toStdString();
        }
    }
    int failed = 0;
    for (const QStringList &l : std::as_const(failures))
        failed += int(l.size());
    std::cout << folder.toStdString() << ": " << files.size() << " files, " << clean << " parse cleanly, "
              << failed << " raise a parse error\n";
    for (auto i = failures.cbegin(); i != failures.cend(); ++i) {
        std::cout << "  " << i.value().size() << " x " << i.key().toStdString() << "\n";
        // Lists at most eight files for a message; the count printed above them is the full one.
        for (qsizetype k = 0; k < qMin<qsizetype>(i.value().size(), 8); ++k)
            std::cout << "      " << i.value()[k].toStdString() << "\n";
    }
}

TEST(RealMibs, RfcModules)
{
    parsetree(QStringLiteral(OIDWRIGHT_SHARED_MIBS "/rfc"), false);
}

// The whole collection: vendor modules are larger and odder.
TEST(RealMibs, WholeCollection)
{
    parsetree(QStringLiteral(OIDWRIGHT_SHARED_MIBS), true);
}

} // namespace
