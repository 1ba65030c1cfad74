#pragma once
// What one import did: which import modules were loaded, which objects were
// resolved, which type names were missing and which entries were made; and
// the short report the log window shows.

#include <QString>
#include <QStringList>

class timportstat {
public:
    // Each list holds lines name=value in order of addition, duplicates kept.
    QStringList importedlist;    // name=1 per import module found and loaded
    QStringList notimportedlist; // name=1 per import module not found
    QStringList validoidlist;    // objects whose OID reached the root
    QStringList invalidoidlist;  // objects whose OID did not reach the root
    QStringList notfoundoidlist; // type names looked for and missing
    QStringList usedoidlist;     // name=OID per entry added to the library
    // The file the report is about.
    QString filename;

    // Empties the six lists; `filename` stays.
    void clear();
    // Sets name=1 in importedlist (ok) or notimportedlist: a line of that
    // name (ASCII case-blind) is overwritten, otherwise one is appended.
    void addimported(const QString &name, bool ok);
    // The list a line goes to.
    enum class toidline { used, valid, invalid, notfound };
    // Appends name=value to usedoidlist, validoidlist, invalidoidlist or
    // notfoundoidlist.
    void addoid(const QString &name, const QString &value, toidline list);
    // Appends the report to `lines`; the statistics are not changed.
    void report(QStringList &lines) const;

    // The name of a line: the text before its first "=" (the whole line without one).
    static QString linename(const QString &line);
    // The value of a line: the text after its first "=" (empty without one).
    static QString linevalue(const QString &line);
};
