#pragma once
// The OID library: an ordered list of owned entries, the lookup tables they
// refer to, the statistics of the last import, and the .oidlib file.

#include "common/callbacks.h"
#include "oidlibrary/timportstat.h"
#include "oidlibrary/toiddata.h"
#include "proptables/zelproperty.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class TOidFile {
public:
    TOidFile();
    virtual ~TOidFile();
    TOidFile(const TOidFile &) = delete;
    TOidFile &operator=(const TOidFile &) = delete;

    // Lookup tables, keyed by lookup name; an entry's `lookupname` names its table.
    TZelPropertyMap Lookups;
    // Statistics of the last import; `clear` leaves them alone.
    timportstat importstat;
    // Status lines and progress of an import; either may be empty.
    tonstatus onstatus;
    tonprogress onprogress;
    // Detail level of import status lines.
    qint32 verbose = 0;

    // Sends a status line through `onstatus` when it is set.
    void status(const QString &text) const;
    // Sends a progress report through `onprogress` when it is set.
    void progress(const QString &msg, const QString &submsg) const;

    // The entries in library order.
    const QList<TOidData *> &Data() const;
    int count() const { return int(fslots.size() - fholes); }
    // The entry at `index`, or nullptr outside 0..count()-1.
    TOidData *GetOidData(int index) const;

    // Takes ownership of `item`, frees the first entry of exactly the same
    // name (case-sensitive) and appends `item` at the end. Returns the new
    // entry's position, always the last one. An item held by a library
    // already (this one included) is taken out of it first. A null item
    // changes nothing and gives -1.
    int add(TOidData *item);
    int add(std::unique_ptr<TOidData> item) { return add(item.release()); }
    // Takes ownership of `item` and puts it at `index` (clamped to
    // 0..count()), without looking for a same-named entry.
    void insert(int index, TOidData *item);
    // Takes ownership of the items (held by no library, or by another one)
    // and puts each at its position in the resulting list; positions must
    // be ascending (each clamped to the end).
    // One pass over the list, whatever the number of items.
    void insertall(const std::vector<std::pair<int, TOidData *>> &items);
    // Frees the entry at `index` and removes it; any other index does nothing.
    void Delete(int index);
    void deleteentry(int index) { Delete(index); }
    // Frees every entry and every lookup table; the statistics stay.
    void clear();
    // Frees what this library holds, then takes every entry of `other` (in
    // its order, without copying) and a copy of its lookup tables; `other`
    // is left empty. The statistics and channels of both stay.
    void takeall(TOidFile &other);
    // Orders the entries by name, comparing UTF-16 code units.
    void sort();
    // The last entry whose name equals `name` after Unicode lower-casing of
    // both, or nullptr.
    TOidData *findentry(const QString &name) const;
    // Gives the entry at `index` the name `name`; any other index does
    // nothing. Later adds then replace it under its new name.
    void rename(int index, const QString &name);
    // Rebuilds the name index. Needed only after the `name` field of a held
    // entry was changed directly instead of through `rename`.
    void reindex();

    // Reads a .oidlib file, adding its entries to those present (same names
    // replaced as by `add`) and replacing the lookup tables. Returns the
    // empty text, "Can not open encrypted oid file." for a file that does
    // not start like an XML document, or "Unsupported oid library version
    // "V"." for a version other than "1" and "2"; a refused file changes
    // nothing. Throws textfile::efileerror for an unreadable file,
    // exmlerror for malformed XML (both leave the library unchanged) and
    // epropertyerror for a broken lookup table.
    QString loadfromfile(const QString &name);
    // Writes the library as a .oidlib file. The file is replaced only by a
    // complete new one: a failure throws textfile::efileerror and leaves it
    // as it was. With `encrypted` nothing is written.
    void savetofile(const QString &name, bool encrypted = false) const;

private:
    // Where the entries of one name sit.
    struct tplace {
        qsizetype first = 0; // slot of the first of them
        qsizetype count = 0;
    };

    void ensureindex();
    qsizetype slotof(int index) const;
    void compact() const;
    // Takes the entry in `slot` out of the list and the index, freeing it
    // when `free` is set.
    void removeslot(qsizetype slot, bool free);
    // The list part of removeslot.
    void dropslot(qsizetype slot, bool free);
    // Counts the entry in `slot` under its name.
    void indexslot(qsizetype slot);
    // Takes the entry in `slot` out of the count of its name.
    void unindexslot(qsizetype slot);
    // Takes an entry this library holds out of it without freeing it.
    void release(TOidData *item);

    // Entries in library order; nullptr marks a removed entry whose slot is
    // not compacted yet, so that removing one costs no shifting and keeps
    // the name index valid. Positions seen from outside skip them.
    mutable QList<TOidData *> fslots;
    mutable qsizetype fholes = 0;
    mutable qsizetype ffirsthole = 0; // lowest removed slot, meaningful while fholes > 0
    // Name (exact) -> the slots holding it; rebuilt when it went stale.
    mutable QHash<QString, tplace> findex;
    bool findexvalid = true;
};
