#pragma once
// One entry of an OID library: a value the monitoring server can poll, with
// its place in the Agent / Group / Name tree, its OID and how it is shown.

#include <QString>
#include <QStringView>
#include <QtGlobal>

class TXMLItem;
class TXMLStreamWriter;
class TOidFile;

// How a polled value becomes a reading. The identifiers are what the file holds.
enum TValueMode { vmAbsolute, vmDiff, vmString, vmTrap };
// Class of the unit.
enum TUnitType { sutBytes, sutPercent, sutCustom };
// A single value or a column of a table.
enum TMIBDataKind { mkDirect, mkTable };

// The identifier of a value as written to the file ("vmDiff", "sutPercent", "mkTable").
QString valuemodename(TValueMode value);
QString unittypename(TUnitType value);
QString datakindname(TMIBDataKind value);
// The value whose identifier equals `text` without regard to ASCII case;
// any other text gives the first value of the enumeration.
TValueMode valuemodefromname(QStringView text);
TUnitType unittypefromname(QStringView text);
TMIBDataKind datakindfromname(QStringView text);

// One library entry. All fields are public; a library that holds an entry
// owns it.
class TOidData {
public:
    TOidData() = default;
    virtual ~TOidData() = default;
    TOidData(const TOidData &) = default;
    TOidData &operator=(const TOidData &) = default;

    // Agent, group and value name joined by "|"; a library replaces an entry
    // of exactly this name when one is added. To rename an entry a library
    // holds, use TOidFile::rename, which keeps the library's name index right.
    QString name;
    // Dotted decimal OID: with ".0" for a single value, without instance for a column.
    QString oid;
    QString units;
    qint64 max = 0;
    TValueMode typ = vmAbsolute;
    QString indicator;
    TUnitType unittype = sutBytes;
    // Scale factor as text; the value is multiplied by it when
    // `scalemultiply`, divided otherwise.
    QString scale = QStringLiteral("1");
    bool scalemultiply = false;
    TMIBDataKind kind = mkDirect;
    QString description;
    bool usegetnext = false;
    bool is64bit = false;
    bool isunsigned = true;
    bool isfloat = false;
    // Key of the entry's table in the library's Lookups map; empty for none.
    QString lookupname;
    // Carried and copied, never set by the system and never written to the file.
    QString suffix;
    QString intname;
    QString device;
    QString status;
    QString hostalias;

    // Fills `node` with the sixteen field elements, reusing children of the
    // same names (ASCII case-blind) and appending the others in file order.
    // NUL characters are left out of the texts: no XML file can hold them.
    void savetoxml(TXMLItem *node) const;
    // Writes the sixteen field elements, in the same bytes as savetoxml on
    // an empty node followed by the document writer would.
    void savetoxml(TXMLStreamWriter &writer) const;
    // Fills every written field from the children of `node` (first child of
    // each name, ASCII case-blind; a missing one counts as empty text), then
    // normalises byte units. Never fails.
    void loadfromxml(const TXMLItem *node);
    // Copies all twenty-one fields.
    void assign(const TOidData &source) { *this = source; }

private:
    friend class TOidFile;
    // The library holding the entry, or nullptr. Copies and assignments of
    // an entry leave it alone: a copy belongs to no library.
    struct tholder {
        TOidFile *library = nullptr;
        tholder() = default;
        tholder(const tholder &) {}
        tholder &operator=(const tholder &) { return *this; }
    };
    tholder fholder;
};
