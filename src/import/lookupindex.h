#pragma once
// Finding an identical lookup table without comparing with every table.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <set>
#include <utility>

class TOidData;
class TOidFile;
class TZelProperty;
class TZelPropertyMap;
class tmibentry;
class tmibfile;

namespace mibimport {

// Maps the content of each table of a map (values as written, descriptions
// with ASCII capitals lowered) to the name of the first table in map order
// holding it, and each name to its table. Valid while the map changes only
// through `addedkey` and `renamed`.
class tlookupindex {
public:
    explicit tlookupindex(const TZelPropertyMap &map);
    // Name of the first identical table, or a null string.
    QString find(const TZelProperty &table) const;
    // The same for a table with the given contentkey.
    QString findkey(const QString &contentkey) const;
    // The table stored under `name`, or nullptr.
    TZelProperty *table(const QString &name) const;
    // A table stored under `name` since the index was built, with its
    // content key.
    void addedkey(const QString &name, const QString &contentkey, TZelProperty *table);
    // The table of oldname copied onto `table`, stored under newname (in
    // place of what newname held), and oldname deleted.
    void renamed(const QString &oldname, const QString &newname, TZelProperty *table);
    // The number of tables.
    qsizetype count() const { return ftables.size(); }
    // The tag of the table stored under name changed.
    void tagged(const QString &name) { fchanged.insert(name); }
    // The names of the tables stored, renamed or tagged since the index was
    // built or this was last called.
    QSet<QString> takechanged() { return std::exchange(fchanged, {}); }

private:
    void forget(const QString &name);

    QHash<QString, std::set<QString>> fnames; // content key -> names, in map order
    QHash<QString, QString> fkeys;            // name -> content key
    QHash<QString, TZelProperty *> ftables;
    QSet<QString> fchanged;
};

// syncLookups and createLookupname of an import run, which keeps an index of
// the tables instead of walking them all for every enumeration.
void syncLookups(TOidFile &lib, TOidData &entry, const tmibentry &object, const tmibfile &reader, tlookupindex *index);
QString createLookupname(TOidFile &lib, const TOidData &entry, const tmibentry &object, TZelProperty &newtable,
                         const tlookupindex *index);
// optimizeLookups, keeping index (when given) right.
void optimizeLookups(TOidFile &lib, tlookupindex *index);
// Where the first index notation (": #[1.2]" with any " [3.4]" after it)
// starts in text, its length through *length; -1 when there is none.
qsizetype findIndexNotation(QStringView text, qsizetype *length);

} // namespace mibimport
