#pragma once
// The MIB import: turns a MIB file, and every module it imports, into entries
// and lookup tables of an OID library.
//
// These act on a library they are given rather than being members of it, so
// that the library does not depend on the reader.

#include <QString>
#include <QStringList>
#include <stdexcept>

class TOidData;
class TOidFile;
class TZelProperty;
class tmibentry;
class tmibfile;
namespace mibimport {
class timportcache;
}

// An error of the conversion phase that stops the import (an index column
// whose table entry does not exist, a table entry whose SYNTAX names no
// known type). Entries added before it stay in the library.
class eimporterror : public std::runtime_error {
public:
    eimporterror(const QString &message, const QString &filename);
    QString message() const { return fmessage; }
    // The file being imported.
    QString filename() const { return ffilename; }

private:
    QString fmessage;
    QString ffilename;
};

// The standard module every import reads first, relative to the program folder.
QString standardModulePath(const QString &programfolder);

// Imports the MIB file `name` into `lib`.
// usermibpath: folder searched first for imported modules (a prefix, so it
//   ends with a separator); empty: no import module is sought at all.
// stdmibpath: folder searched second; empty: the folder of `name`.
// programfolder: where stdmib/ZELQUOR-STANDARD-MIB.mib, stdmib/module-aliases.txt
//   and replacelist.txt are.
// extrafolders: folders searched after usermibpath and before stdmibpath, in
//   order, by the same rules (prefixes, like usermibpath).
// A module found in no folder under its own name is looked for under the
// names that stand in for it in the alias files (stdmib/module-aliases.txt
// of the program folder, then the one in stdmibpath); a status line names
// the module that stood in.
// Returns false when an object did not resolve to the root or an AUGMENTS base
// was missing. Throws eparseexception (syntax error, or "Missing import
// module: " at the IMPORTS clause that names it), textfile::efileerror
// (unreadable file) and eimporterror. Lookup tables are given their final
// names (optimizeLookups) also when it throws.
// cache: what the run this file belongs to has read and parsed so far
//   (importcache.h); nullptr: the file is a run of its own, with a cache
//   made for it and dropped at the end.
bool importfrommib(TOidFile &lib, const QString &name, const QString &usermibpath, const QString &stdmibpath,
                   const QString &programfolder, const QStringList &extrafolders = {},
                   mibimport::timportcache *cache = nullptr);

// The folders importfrommib searches for the modules `name` imports, in
// order: usermibpath, extrafolders, then stdmibpath or, when that is empty,
// the folder of `name`. Empty when usermibpath is (no module is sought).
QStringList importSearchFolders(const QString &name, const QString &usermibpath, const QString &stdmibpath,
                                const QStringList &extrafolders = {});

// Builds the enumeration table of `object` and gives it to `entry` (sets its
// lookupname), sharing an identical table the library has already.
void syncLookups(TOidFile &lib, TOidData &entry, const tmibentry &object, const tmibfile &reader);

// The name of the table for a new enumeration: the first identical table's
// name (appending the object's name to newtable's tag when it takes over an
// importer table not yet named after it), else "oid." + module + "." +
// group + "." + object, in lower case.
QString createLookupname(TOidFile &lib, const TOidData &entry, const tmibentry &object, TZelProperty &newtable);

// Gives every table that other objects took over its "multiple." name and
// renames it in the entries. Never throws.
void optimizeLookups(TOidFile &lib);

// Fills lines with "label(value)" per row of the table `name`; leaves lines
// alone when there is no such table.
void fillWithLookup(TOidFile &lib, QStringList &lines, const QString &name);

namespace mibimport {
// The tag of a lookup table: the names of the objects that took it over, each
// followed by "-"; kept in cell (0, 0) of its lookup list, never saved.
QString lookuptag(const TZelProperty &table);
void setlookuptag(TZelProperty &table, const QString &tag);
} // namespace mibimport
