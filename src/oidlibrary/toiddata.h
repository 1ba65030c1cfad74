#pragma once
// One entry of an OID library: a value the monitoring server can poll, with
// its place in the Agent / Group / Name tree, its OID and how it is shown.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <type_traits>
#include <utility>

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

// The text type of TOidData::name. It is a QString in every respect, except
// that changing it tells the library holding the entry, whose name index
// would otherwise go stale when the editor renames an entry in place.
// Every way of changing it through this type is covered; code that binds it
// to a plain `QString &` or `QString *` and changes it there must assign the
// result back (or call TOidFile::reindex()).
class toidname : public QString {
public:
    toidname() = default;
    toidname(const QString &text) : QString(text) {}
    toidname(QString &&text) noexcept : QString(std::move(text)) {}
    // A copy carries the text only, never the library.
    toidname(const toidname &other) : QString(other) {}
    toidname &operator=(const toidname &other)
    {
        QString::operator=(other);
        changed();
        return *this;
    }
    template <typename T>
        requires std::is_assignable_v<QString &, T &&>
    toidname &operator=(T &&value)
    {
        QString::operator=(std::forward<T>(value));
        changed();
        return *this;
    }

    // The mutators of QString, each followed by the notice.
    template <typename... A> toidname &append(A &&...a) { QString::append(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &prepend(A &&...a) { QString::prepend(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &insert(A &&...a) { QString::insert(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &remove(A &&...a) { QString::remove(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &replace(A &&...a) { QString::replace(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &fill(A &&...a) { QString::fill(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &setNum(A &&...a) { QString::setNum(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &setUnicode(A &&...a) { QString::setUnicode(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &setUtf16(A &&...a) { QString::setUtf16(std::forward<A>(a)...); changed(); return *this; }
    template <typename... A> toidname &setRawData(A &&...a) { QString::setRawData(std::forward<A>(a)...); changed(); return *this; }
    template <typename P> toidname &removeIf(P pred) { QString::removeIf(pred); changed(); return *this; }
    template <typename T> toidname &operator+=(T &&value) { QString::operator+=(std::forward<T>(value)); changed(); return *this; }
    template <typename... A> void resize(A &&...a) { QString::resize(std::forward<A>(a)...); changed(); }
    void truncate(qsizetype pos) { QString::truncate(pos); changed(); }
    void chop(qsizetype n) { QString::chop(n); changed(); }
    void clear() { QString::clear(); changed(); }
    void swap(QString &other) noexcept { QString::swap(other); changed(); }

    // Read-only element access: writing through a reference would go unseen.
    const QChar operator[](qsizetype i) const { return QString::at(i); }
    const QChar *data() const { return QString::constData(); }
    const_iterator begin() const { return QString::cbegin(); }
    const_iterator end() const { return QString::cend(); }
    const QChar front() const { return QString::front(); }
    const QChar back() const { return QString::back(); }

private:
    friend class TOidFile;
    void changed();
    TOidFile *fowner = nullptr;
};

// One library entry. All fields are public; a library that holds an entry
// owns it.
class TOidData {
public:
    TOidData() = default;
    virtual ~TOidData() = default;
    TOidData(const TOidData &) = default;
    TOidData &operator=(const TOidData &) = default;

    // Agent, group and value name joined by "|"; a library replaces an entry
    // of exactly this name when one is added.
    toidname name;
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
};
