#pragma once
// Entry names and texts: readable names, the description word list, the
// replace list and description cutting.

#include <QString>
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

} // namespace mibimport
