#pragma once
// Text rules of the import that need neither the reader nor the library:
// readable entry names, the description word list, the replace list, the unit
// tokens, description cutting and the comment stripping of the header scan.

#include <QString>
#include <optional>
#include <QStringList>
#include <QStringView>

namespace mibimport {

// Description texts above this many characters are cut.
constexpr qsizetype descriptionLimit = 4096;
// ... to this many characters followed by descriptionCutNotice.
constexpr qsizetype descriptionKeep = 3800;
extern const QString descriptionCutNotice;

// The description unchanged, or cut with the notice when it is too long.
QString cutDescription(const QString &description);

// Sign of QString::compare(a, b, Qt::CaseInsensitive), without its cost for
// ASCII texts.
int caseBlindCompare(QStringView a, QStringView b);

// Ordered word list: case-blind order, case-blind duplicates dropped. Words
// that differ in a non-ASCII letter only are ordered by code unit, so the
// order is the same on every machine.
class tdescriptionwords {
public:
    // Inserts at its sorted place; false when present already (ASCII case-blind).
    bool add(const QString &word);
    void clear() { fwords.clear(); }
    const QStringList &words() const { return fwords; }

private:
    QStringList fwords;
};

// Refills words with every word of text holding two or more capitals A-Z.
void collectDescriptionWords(const QString &text, tdescriptionwords &words);

// Lines "key=value" of replacelist.txt in the given folder; empty when the
// file is absent. Throws textfile::efileerror when it exists but can't be read.
QStringList loadReplaceList(const QString &programfolder);

// Entry name part from an object or group name: description words set off
// by blanks (when words is given), camel case split, the replace list applied
// to whole words, ASCII capitals lowered.
QString readableName(const QString &text, const tdescriptionwords *words, const QStringList &replacelist);

// Unit class a unit token implies.
enum class tunitclass { bytes, percent, custom };

struct tunitguess {
    QString indicator; // the name with the token removed, not yet readable
    QString units;
    tunitclass unitclass = tunitclass::custom;
    QString scale = QStringLiteral("1");
    bool multiply = false;
};

// Unit, scale and indicator guessed from the first unit token in the name.
tunitguess guessUnit(const QString &objectname);

// The text without "--" line comments and without its first simple block
// comment; only for finding a module header, never for parsing.
QString stripComments(const QString &text);
// The same by its defining regular expressions; stripComments gives the
// identical result with a plain scan and uses this for broken UTF-16 only.
QString stripCommentsByExpression(const QString &text);

// Module name of the first "NAME DEFINITIONS ::=" header of a comment-free
// text, in capitals; empty when the first DEFINITIONS is no header.
QString headerModuleName(const QString &strippedtext);

// headerModuleName(stripComments(text)) judged from the start of text only:
// `start` is text cut after one of its line feeds (textfile::readTextStart).
// nullopt when what follows the start could change the answer.
std::optional<QString> headerModuleNameOfStart(const QString &start);

// The value of the first "name=value" line whose name equals `name` (ASCII
// case-blind), as the reader records clauses; empty when there is none.
QString paramValue(const QStringList &params, const QString &name);
// The same as a view into the line.
QStringView paramView(const QStringList &params, QStringView name);

// group.indexOf("table", 0, Qt::CaseInsensitive): where a table's group
// name loses that word.
qsizetype indexOfTable(const QString &group);

// Leading and trailing characters up to code 32 removed.
QString trimControls(const QString &text);

} // namespace mibimport
