#pragma once
// Bringing a library up to date with newer MIB files while keeping what the
// user made of it: the files are imported into a scratch library as usual,
// and planupdate compares that fresh import with the library by OID. An
// entry the library holds keeps what the user may edit (name, unit type and
// text, indicator, scale and multiply, description, usegetnext) and takes
// what follows the MIB (type, max, is64bit, isunsigned, isfloat, lookup
// table); an entry of a new OID is added in its group; an entry of a module
// the import read whose OID the import no longer has is kept and listed.
//
// The plan is shown first; resolveupdate turns the items chosen into edits
// of the library, and applyedits makes them.

#include "oidlibrary/librarydiff.h"
#include "oidlibrary/toiddata.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TOidFile;
class TZelProperty;

enum class tupdatekind {
    added,   // an OID the library does not hold
    changed, // an OID the library holds, with a field that follows the MIB changed
    gone,    // an entry of an imported module whose OID the import no longer has
};

struct tupdateitem {
    tupdatekind kind = tupdatekind::added;
    // added: the name the entry gets (the fresh one, made unique in the
    // library); changed, gone: the library entry's name.
    QString name;
    // changed, gone: the entry's position in the library; added: the
    // position it is inserted at (after the last entry of its Agent and
    // Group, else count()), counted before any edit.
    int index = -1;
    // added: the new entry; changed: the library entry with the fields that
    // follow the MIB taken from the import (its lookupname is set when the
    // update is resolved); gone: the library entry as it is.
    TOidData entry;
    // changed: what changes, as "FIELD: OLD -> NEW"; a changed enumeration
    // is the field "lookup" with both tables' rows.
    QList<tfieldchange> changes;
    // added, changed: the key in tupdateplan::tables of the table the entry
    // takes; empty for none.
    QString table;
};

struct tupdateplan {
    // The added entries in the order they are inserted, then the changed
    // and the gone ones, each in library order.
    QList<tupdateitem> items;
    // Copies of the fresh import's tables that the items take, by the
    // fresh import's keys.
    QHash<QString, std::shared_ptr<const TZelProperty>> tables;

    int count(tupdatekind kind) const;
};

// Compares the fresh import `fresh` with `lib`. Entries are paired by OID
// and kind. Where `fresh` holds an OID more than once (two modules define
// the object), a library entry takes the fields of the fresh entry of its
// own Agent, else of the first; every fresh entry of a new OID is added.
tupdateplan planupdate(const TOidFile &lib, const TOidFile &fresh);

// The edits of a library that apply a plan. Positions are those before the
// edit.
struct tupdateedits {
    // Library entries given new field values (names unchanged).
    QList<std::pair<int, TOidData>> replaced;
    // Entries inserted before the given position, in ascending order (entries
    // for the same position in the order they stand in after the edit).
    QList<std::pair<int, TOidData>> inserted;
    // Positions of entries deleted, ascending.
    QList<int> removed;
    // Tables stored under the key, replacing one stored there.
    QList<std::pair<QString, std::shared_ptr<const TZelProperty>>> tables;
    // Keys of tables the edit leaves unused, deleted.
    QStringList droppedtables;
    bool isEmpty() const
    {
        return replaced.isEmpty() && inserted.isEmpty() && removed.isEmpty() && tables.isEmpty() &&
               droppedtables.isEmpty();
    }
};

// The edits for the items whose flag in `chosen` (parallel to plan.items;
// missing flags count as set) is set: an added or changed item is made, a
// gone one is kept; a gone item whose flag is clear is deleted.
// Lookup tables: an entry keeps its table when that holds the new rows
// already; else it takes a table of the library that holds them (the one
// under the import's key first), else the rows are stored under the
// import's key when no entry left out of the update still uses that key,
// else under the key followed by "-2", "-3", ...; a table no entry uses
// any more after the edit is deleted.
tupdateedits resolveupdate(const TOidFile &lib, const tupdateplan &plan, const QList<bool> &chosen = {});

// Makes the edits, which resolveupdate made for this library as it is.
void applyedits(TOidFile &lib, const tupdateedits &edits);

// The edits that take `lib`, once `edits` are made, back to the state it is
// in now (entries, their order and the lookup tables): undo is
// applyedits(lib, inverse), redo applyedits(lib, edits). Call before making
// `edits`.
tupdateedits inverseedits(const TOidFile &lib, const tupdateedits &edits);

// The report of a plan: "Added: N", "Changed: N", "No longer in the MIB: N",
// then "+ NAME" per added entry, "~ NAME" with "  FIELD: OLD -> NEW" lines
// per changed one and "! NAME" per entry no longer in the MIB.
QStringList updatereportlines(const tupdateplan &plan);
