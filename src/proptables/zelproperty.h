#pragma once
// Property tables: small grids of texts (TZelInternalList), a table made of a
// content grid, a lookup list and flags (TZelProperty), and a keyed, sorted
// map of tables with its XML form (TZelPropertyMap).
//
// Rows and columns are numbered from 0. A lookup table of the importer has
// the value in column 0 and the label in column 1.

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class TXMLItem;
class TXMLStreamWriter;
class TZelProperty;
class TZelPropertyMap;

// Range errors of the grids and the map, and structure errors while reading.
class epropertyerror : public std::runtime_error {
public:
    explicit epropertyerror(const QString &message);
    QString message() const { return fmessage; }

private:
    QString fmessage;
};

// Table flags, in the order in which they are written.
enum TZelPropertyFlag : std::uint8_t {
    ppfEncrypted,
    ppfInherited,
    ppfEmpty,
    ppfDontSave,
    ppfRevert,
    ppfMasked,
};
inline constexpr int ZelPropertyFlagCount = 6;

// The element name of a flag: its identifier without "ppf", in lower case.
QString zelPropertyFlagName(TZelPropertyFlag flag);

// A set of TZelPropertyFlag.
class TZelPropertyFlagSet {
public:
    constexpr TZelPropertyFlagSet() = default;
    constexpr TZelPropertyFlagSet(std::initializer_list<TZelPropertyFlag> flags)
    {
        for (TZelPropertyFlag f : flags)
            fbits |= bit(f);
    }
    constexpr bool contains(TZelPropertyFlag f) const { return (fbits & bit(f)) != 0; }
    constexpr bool isEmpty() const { return fbits == 0; }
    constexpr void include(TZelPropertyFlag f) { fbits |= bit(f); }
    constexpr void exclude(TZelPropertyFlag f) { fbits &= std::uint8_t(~bit(f)); }
    constexpr bool operator==(const TZelPropertyFlagSet &) const = default;

private:
    static constexpr std::uint8_t bit(TZelPropertyFlag f) { return std::uint8_t(1u << unsigned(f)); }
    std::uint8_t fbits = 0;
};

// One grid of texts. Every row has exactly ColCount() cells.
class TZelInternalList {
public:
    // No rows, `colcount` columns, changed mark clear. A lookup list never
    // sets its changed mark.
    TZelInternalList(TZelProperty *owner, int colcount, bool islookuplist = false);

    int RowCount() const { return int(fdata.size()); }
    int ColCount() const { return fcolcount; }
    int MaxRowNum() const { return RowCount() - 1; }
    int MaxColNum() const { return fcolcount - 1; }
    bool Changed() const { return ffchanged; }
    bool IsLookupList() const { return fislookuplist; }
    TZelProperty *Owner() const { return fowner; }

    // Exactly RowCnt rows of ColCnt cells; texts inside the new size stay.
    void SetSize(int RowCnt, int ColCnt);
    // Appends a row of empty cells; clears the owner's untouched mark.
    void AddRow();
    // One more column, empty in every row; clears the owner's untouched mark.
    void AddColumn();
    // Removes all rows (the column count stays) and clears the changed mark.
    void Clear();
    // Copies sizes, cells and the lookup-list kind; clears the changed mark
    // and the owner's untouched mark.
    void Assign(const TZelInternalList &List);

    // Column 0 of row `index`; the empty text when there are no rows.
    // Throws epropertyerror for an index outside a grid with rows.
    QString GetValues(int index) const;
    void SetValues(int index, const QString &Value);
    QString GetStrings(int index) const { return GetValues(index); }
    void SetStrings(int index, const QString &Value);
    // Column 1 of row `index` (column 0 in a one-column grid).
    QString GetDescriptions(int index) const;
    // Stores into column 1, widening a one-column grid first.
    void SetDescriptions(int index, const QString &Value);

    // The cell's text without any check; the empty text outside the grid.
    QString Cell(int row, int col) const;

    // The XML form of the grid, with the owning table's flags.
    void SaveToXML(TXMLItem *Node, TZelPropertyFlagSet Flags, bool maskpassword) const;
    void LoadFromXML(TXMLItem *Node, TZelPropertyFlagSet Flags);

private:
    void touchOwner();
    void store(int row, int col, const QString &Value);
    [[noreturn]] void rangeError(const char *operation, int index) const;

    QList<QStringList> fdata;
    bool ffchanged = false;
    int fcolcount;
    TZelProperty *fowner;
    bool fislookuplist;
};

// One table: content grid, lookup list (a working note, never written) and flags.
class TZelProperty {
public:
    // Both grids get `colcount` columns and no rows; untouched; no owner.
    explicit TZelProperty(int colcount = 1);
    virtual ~TZelProperty();
    TZelProperty(const TZelProperty &) = delete;
    TZelProperty &operator=(const TZelProperty &) = delete;

    // `Property "key": ` for a table held by a map, otherwise the empty text.
    virtual QString GetName() const;

    void AddRow() { fdata.AddRow(); }
    // Copies both grids, the flag set and the untouched mark.
    void Assign(const TZelProperty &prop);
    int GetRowCount() const { return fdata.RowCount(); }
    int GetColCount() const { return fdata.ColCount(); }
    QString GetStrings(int index) const { return fdata.GetStrings(index); }
    void SetStrings(int index, const QString &Value) { fdata.SetStrings(index, Value); }
    QString GetDescriptions(int index) const { return fdata.GetDescriptions(index); }
    void SetDescriptions(int index, const QString &Value) { fdata.SetDescriptions(index, Value); }

    TZelInternalList *DataList() { return &fdata; }
    const TZelInternalList *DataList() const { return &fdata; }
    TZelInternalList *LookupList() { return &flookup; }
    const TZelInternalList *LookupList() const { return &flookup; }

    TZelPropertyFlagSet FlagSet() const { return fflagset; }
    void SetFlagSet(TZelPropertyFlagSet flags) { fflagset = flags; }
    bool Unused() const { return funused; }
    // True for an untouched table, or one without flags whose cells are all empty.
    bool HasNoData() const;
    bool Changed() const { return fdata.Changed(); }

    TZelPropertyMap *Owner() const { return fowner; }

    // Flags element (when there are flags), then the content grid.
    void SaveToXML(TXMLItem *Node, bool maskpassword) const;
    // The table as the element `name`, written as that element would be
    // from SaveToXML's tree, without building it.
    void SaveToXML(TXMLStreamWriter &writer, QStringView name, bool maskpassword) const;
    // Flags, then the content grid; clears the untouched mark.
    void LoadFromXML(TXMLItem *Node);

private:
    friend class TZelInternalList;
    friend class TZelPropertyMap;
    TZelInternalList fdata;
    TZelInternalList flookup;
    TZelPropertyFlagSet fflagset;
    bool funused = true;
    TZelPropertyMap *fowner = nullptr;
};

// Tables under text keys, ordered by UTF-16 code units (case-sensitive).
// Every operation holds the map's re-entrant lock while it runs; a table
// handed out is used afterwards without it.
class TZelPropertyMap {
public:
    TZelPropertyMap();
    virtual ~TZelPropertyMap();
    TZelPropertyMap(const TZelPropertyMap &) = delete;
    TZelPropertyMap &operator=(const TZelPropertyMap &) = delete;

    // Frees every table.
    void Clear();
    int GetCount() const;
    int Count() const { return GetCount(); }
    // The table under exactly this key; a new untouched one-column table is
    // stored and returned when there is none.
    TZelProperty *getitem(const QString &index);
    // Stores `value` under the key (nullptr is refused), freeing a table
    // stored there before; the map owns it from now on.
    void setitem(const QString &index, TZelProperty *value);
    void setitem(const QString &index, std::unique_ptr<TZelProperty> value);
    // True when the name with A-Z lower-cased is a key.
    bool Exists(QStringView name) const;
    // Position of exactly this key, or -1.
    int IndexOf(QStringView key) const;
    // Frees and removes the table under exactly this key; an absent key is no error.
    void Delete(QStringView key);
    // Key and table at a position; epropertyerror outside 0..Count()-1.
    QString getnames(int index) const;
    TZelProperty *getproperties(int index) const;
    // Stores a copy of each of the source's tables under its key.
    void Merge(const TZelPropertyMap &source);
    // Clear, then Merge.
    void Assign(const TZelPropertyMap &source);
    // lead + the key holding prop + trail, or the empty text.
    virtual QString getName(const TZelProperty *prop, const QString &lead, const QString &trail) const;

    // Writes every touched table with data, not flagged dontsave, not in
    // `skiplist` and with a key that is a writable element name, as a child
    // of `node`, in key order.
    void SaveToXml(TXMLItem *node, const QStringList *skiplist = nullptr, bool maskpassword = false) const;
    // The same tables written as children of the element the writer has
    // open, in the bytes the tree would give, without building it.
    void SaveToXml(TXMLStreamWriter &writer, const QStringList *skiplist = nullptr, bool maskpassword = false) const;
    // Replaces the content with the tables under `node`. Throws
    // epropertyerror for a table that cannot be read; the tables read
    // before it, and it, stay.
    void LoadFromXml(TXMLItem *node);

    void disableInternalLocking() { flockingenabled = false; }

private:
    class Locker;
    using Entry = std::pair<QString, std::unique_ptr<TZelProperty>>;
    // Position where `key` is or would be inserted.
    std::size_t lowerBound(QStringView key) const;
    // Whether SaveToXml writes this table.
    static bool saved(const Entry &e, const QStringList *skiplist);
    std::vector<Entry> fdata;
    bool flockingenabled = true;
    mutable QRecursiveMutex flock;
};
