/*
 * Holds small grids of text with their owning tables, and turns them into XML and back. A table
 * passes its flags down to its content grid, because they decide whether cells are written
 * plainly, enciphered or masked. The tree writer and the stream writer share savedAsText and
 * forEachSavedCell, so both choose the same form and the same cells. Two marks run alongside the
 * data: a grid's changed mark, set when a stored text differs, and the owner's untouched mark,
 * cleared by touchOwner. Loading reads the flags before the cells and leaves the changed mark
 * clear.
 */
#include "proptables/zelproperty.h"

#include "proptables/cellcipher.h"
#include "common/asciicase.h"
#include "xml/xmldocument.h"

#include <array>

namespace {

// Stands in for a cell's text when masking is asked for. LoadFromXML recognises it and keeps it
// literally, so a table saved masked comes back with these asterisks as its content.
const QString maskText = QStringLiteral("*****");

// Flag identifiers without their "ppf", in enumeration order.
constexpr std::array<const char16_t *, ZelPropertyFlagCount> flagIdentifiers = {
    u"Encrypted", u"Inherited", u"Empty", u"DontSave", u"Revert", u"Masked",
};

// Bounds on what a file may ask a grid to hold. Without them a single
// <cell row="2000000000"/> would try to allocate billions of rows.
constexpr qint64 maxRows = 10'000'000;
constexpr qint64 maxCols = 100'000;
// The row and column limits alone would still allow 10^12 cells, so the product is bounded too:
// 10,000,000 rows fit with 2 columns but not with 3.
constexpr qint64 maxCells = 20'000'000;

} // namespace

// The text is kept twice: what() returns it as UTF-8, message() as the original QString.
epropertyerror::epropertyerror(const QString &message)
    : std::runtime_error(message.toStdString()), fmessage(message)
{
}

QString zelPropertyFlagName(TZelPropertyFlag flag)
{
    return asciicase::toLower(QStringView(flagIdentifiers[std::size_t(flag)]));
}

// ---------------------------------------------------------------- TZelInternalList

TZelInternalList::TZelInternalList(TZelProperty *owner, int colcount, bool islookuplist)
    : fcolcount(qMax(colcount, 0)), fowner(owner), fislookuplist(islookuplist)
{
}

// Negative sizes count as 0. Neither the changed mark nor the owner's untouched mark is altered
// here, so callers that mean an edit call touchOwner themselves.
void TZelInternalList::SetSize(int RowCnt, int ColCnt)
{
    RowCnt = qMax(RowCnt, 0);
    ColCnt = qMax(ColCnt, 0);
    fdata.resize(RowCnt);
    for (QStringList &row : fdata)
        row.resize(ColCnt);
    fcolcount = ColCnt;
}

void TZelInternalList::AddRow()
{
    // Every row has fcolcount cells (SetSize and Assign keep it so), so the
    // new row alone needs making; resizing all rows per added row made
    // filling a table quadratic.
    fdata.append(QStringList(fcolcount));
    touchOwner();
}

void TZelInternalList::AddColumn()
{
    // Going through SetSize widens the rows and fcolcount together, which keeps every row at
    // exactly fcolcount cells.
    SetSize(RowCount(), fcolcount + 1);
    touchOwner();
}

void TZelInternalList::Clear()
{
    fdata.clear();
    ffchanged = false;
}

// The owner is not copied: the grid stays part of its own table. Assigning a grid to itself copies
// nothing but still resets the marks.
void TZelInternalList::Assign(const TZelInternalList &List)
{
    if (&List != this) {
        fdata = List.fdata;
        fcolcount = List.fcolcount;
        fislookuplist = List.fislookuplist;
    }
    ffchanged = false;
    touchOwner();
}

QString TZelInternalList::Cell(int row, int col) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= fdata[row].size())
        return QString();
    return fdata[row][col];
}

void TZelInternalList::touchOwner()
{
    if (fowner)
        fowner->funused = false;
}

// The row must exist already; only missing columns are made here. Storing an equal text leaves the
// changed mark as it was.
void TZelInternalList::store(int row, int col, const QString &Value)
{
    if (col >= fcolcount) // only for a grid created without columns
        SetSize(RowCount(), col + 1);
    QString &cell = fdata[row][col];
    if (cell != Value) {
        cell = Value;
        if (!fislookuplist)
            ffchanged = true;
    }
}

// The number in parentheses is the last valid row, so index 5 in a grid of three rows reads
// "5(2)", and a grid without rows shows -1.
void TZelInternalList::rangeError(const char *operation, int index) const
{
    const QString prefix = fowner ? fowner->GetName() : QString();
    throw epropertyerror(QStringLiteral("%1TZelInternalList.%2: List index out of bounds: %3(%4)")
                             .arg(prefix, QLatin1String(operation))
                             .arg(index)
                             .arg(MaxRowNum()));
}

QString TZelInternalList::GetValues(int index) const
{
    if (fdata.isEmpty())
        return QString();
    if (index < 0 || index > MaxRowNum())
        rangeError("GetValues", index);
    return Cell(index, 0);
}

void TZelInternalList::SetValues(int index, const QString &Value)
{
    // The first write to an empty grid creates its row, for index 0 and -1 alike. Index 1 on an
    // empty grid still throws, since MaxRowNum() is then -1.
    if ((index == 0 || index == -1) && fdata.isEmpty()) {
        AddRow();
        index = 0;
    }
    if (index < 0 || index > MaxRowNum())
        rangeError("SetValues", index);
    store(index, 0, Value);
    touchOwner();
}

void TZelInternalList::SetStrings(int index, const QString &Value)
{
    // Unlike SetValues, an index of -1 is not turned into 0 here: after the
    // first row is made, the read below reports -1 as out of bounds.
    if ((index == 0 || index == -1) && fdata.isEmpty())
        AddRow();
    // Read after the row above may have been made, so it is false only for an empty grid with an
    // index other than 0 or -1. Writing the empty text there does nothing, not even to the owner's
    // mark, while any other text reaches SetValues and throws.
    const bool hadRows = !fdata.isEmpty();
    if (GetValues(index) != Value)
        SetValues(index, Value);
    else if (hadRows)
        touchOwner();
}

QString TZelInternalList::GetDescriptions(int index) const
{
    // Unlike GetValues, this throws for every index when the grid has no rows.
    if (index < 0 || index > MaxRowNum())
        rangeError("GetDescriptions", index);
    return Cell(index, fcolcount == 1 ? 0 : 1);
}

void TZelInternalList::SetDescriptions(int index, const QString &Value)
{
    if ((index == 0 || index == -1) && fdata.isEmpty()) {
        AddRow();
        index = 0;
    }
    if (index < 0 || index > MaxRowNum())
        rangeError("SetDescriptions", index);
    // Until the grid is widened, GetDescriptions falls back to column 0; afterwards it reads
    // column 1, and the value in column 0 stays as it was.
    if (fcolcount == 1)
        AddColumn();
    store(index, 1, Value);
    touchOwner();
}

namespace {

// Whether a grid is written as its element's own text: one cell at most, and
// no flags (an empty grid writes the text of the empty row it would have).
bool savedAsText(const TZelInternalList &list, TZelPropertyFlagSet flags)
{
    // A table with flags cannot take this form: its flags element is a sub-item, and LoadFromXML
    // reads the node's own text only when there are no sub-items.
    return list.RowCount() <= 1 && list.ColCount() <= 1 && flags.isEmpty();
}

// Calls cell(row, col, text) for every cell element of a grid not written as
// text, in order: row and col as their attributes give them (-1 where the
// attribute is left out), text as written (masked or enciphered).
template <class F>
void forEachSavedCell(const TZelInternalList &list, TZelPropertyFlagSet flags, bool maskpassword, F &&cell)
{
    const bool encrypted = flags.contains(ppfEncrypted);
    // Masking takes precedence over enciphering, so no cipher is built for a masked save. Without
    // maskpassword, ppfMasked has no effect on the cells.
    const bool masked = maskpassword && (encrypted || flags.contains(ppfMasked));
    std::unique_ptr<proptables::TCellCipher> cipher;
    if (encrypted && !masked)
        cipher = std::make_unique<proptables::TCellCipher>(proptables::currentPassphrase());
    const bool withRow = list.RowCount() > 1;
    const bool withCol = list.ColCount() > 1;
    for (int r = 0; r < list.RowCount(); ++r) {
        for (int c = 0; c < list.ColCount(); ++c) {
            const QString text = list.Cell(r, c);
            // Empty cells leave no trace, so trailing empty rows are not restored on loading:
            // three rows with the last one empty come back as two.
            if (text.isEmpty())
                continue;
            cell(withRow ? r : -1, withCol ? c : -1, masked ? maskText : cipher ? cipher->encipher(text) : text);
        }
    }
}

} // namespace

void TZelInternalList::SaveToXML(TXMLItem *Node, TZelPropertyFlagSet Flags, bool maskpassword) const
{
    if (savedAsText(*this, Flags)) {
        Node->SetText(Cell(0, 0));
        return;
    }
    forEachSavedCell(*this, Flags, maskpassword, [Node](int row, int col, const QString &text) {
        TXMLItem *cell = Node->New();
        cell->SetName(QStringLiteral("cell"));
        if (row >= 0)
            cell->SetParam(QStringLiteral("row"), QString::number(row));
        if (col >= 0)
            cell->SetParam(QStringLiteral("col"), QString::number(col));
        cell->SetText(text);
    });
}

void TZelInternalList::LoadFromXML(TXMLItem *Node, TZelPropertyFlagSet Flags)
{
    // Builds the exception for the caller to throw; sub is null when the node's own text is at
    // fault.
    auto structureError = [&](const TXMLItem *sub) {
        QString message = (fowner ? fowner->GetName() : QString())
            + QStringLiteral("TZelInternalList.LoadFromXML: Wrong XML structure in Node: ") + Node->Name();
        if (sub)
            message += QStringLiteral(", SubNode: ") + sub->Name();
        return epropertyerror(message);
    };
    // Made at the first cell that needs it and reused, so the key is derived once and one pass
    // phrase serves the whole grid.
    std::unique_ptr<proptables::TCellCipher> cipher;
    // The text of a cell as stored in memory; nullopt when it cannot be deciphered.
    auto plain = [&](const QString &text) -> std::optional<QString> {
        // The mask contains no Base64 characters, so deciphering it would fail and the whole load
        // with it.
        if (!Flags.contains(ppfEncrypted) || text == maskText)
            return text;
        if (!cipher)
            cipher = std::make_unique<proptables::TCellCipher>(proptables::currentPassphrase());
        return cipher->decipher(text);
    };

    // The column count survives, so cells in the file can widen the grid but never narrow it.
    Clear();
    if (Node->SubItemCount() == 0) {
        if (fdata.isEmpty())
            SetSize(1, qMax(fcolcount, 1));
        const auto text = plain(Node->Text());
        if (!text)
            throw structureError(nullptr);
        fdata[0][0] = *text;
    } else {
        for (int i = 0; i < Node->SubItemCount(); ++i) {
            const TXMLItem *sub = Node->SubItems(i);
            if (sub->Name() != QLatin1String("cell"))
                continue;
            auto number = [&](const char16_t *name) {
                bool ok = false;
                // Anything that is not a number counts as 0, the position meant by an attribute
                // forEachSavedCell leaves out. The 64-bit result lets oversized values reach the
                // limit check before they are narrowed to int.
                const qint64 n = sub->Param(QStringView(name)).toLongLong(&ok, 10);
                return ok ? n : 0;
            };
            const qint64 row = number(u"row");
            const qint64 col = number(u"col");
            // A negative position names no cell; such a file is refused
            // rather than read with the cell silently dropped.
            if (row < 0 || col < 0 || row >= maxRows || col >= maxCols)
                throw structureError(sub);
            // The size the grid would have with this cell is checked before anything is allocated.
            const qint64 rows = qMax<qint64>(RowCount(), row + 1);
            const qint64 cols = qMax<qint64>(fcolcount, col + 1);
            if (rows * cols > maxCells)
                throw structureError(sub);
            const auto text = plain(sub->Text());
            if (!text)
                throw structureError(sub);
            // Columns grow first, so the row step already sees the new width: a cell at row 2,
            // column 1 takes an empty one-column grid to 0 by 2, then to 3 by 2.
            if (col > MaxColNum())
                SetSize(MaxRowNum() + 1, int(col) + 1);
            if (row > MaxRowNum())
                SetSize(int(row) + 1, MaxColNum() + 1);
            fdata[row][col] = *text;
        }
    }
    ffchanged = false;
    touchOwner();
}

// ---------------------------------------------------------------- TZelProperty

TZelProperty::TZelProperty(int colcount) : fdata(this, colcount, false), flookup(this, colcount, true) {}

TZelProperty::~TZelProperty() = default;

QString TZelProperty::GetName() const
{
    if (!fowner)
        return QString();
    return fowner->getName(this, QStringLiteral("Property \""), QStringLiteral("\": "));
}

void TZelProperty::Assign(const TZelProperty &prop)
{
    if (&prop == this)
        return;
    fdata.Assign(prop.fdata);
    flookup.Assign(prop.flookup);
    fflagset = prop.fflagset;
    // Must come last: both grid assignments clear this mark through touchOwner, and a copy of an
    // untouched table would otherwise count as touched.
    funused = prop.funused;
}

bool TZelProperty::HasNoData() const
{
    // This test comes before the flags, and SetFlagSet does not clear the mark, so a table that
    // only had flags set still counts as having no data.
    if (funused)
        return true;
    if (!fflagset.isEmpty())
        return false;
    for (int r = 0; r < fdata.RowCount(); ++r)
        for (int c = 0; c < fdata.ColCount(); ++c)
            if (!fdata.Cell(r, c).isEmpty())
                return false;
    return true;
}

void TZelProperty::SaveToXML(TXMLItem *Node, bool maskpassword) const
{
    if (!fflagset.isEmpty()) {
        TXMLItem *flags = Node->New();
        flags->SetName(QStringLiteral("flags"));
        for (int f = 0; f < ZelPropertyFlagCount; ++f)
            if (fflagset.contains(TZelPropertyFlag(f)))
                flags->New()->SetName(zelPropertyFlagName(TZelPropertyFlag(f)));
    }
    fdata.SaveToXML(Node, fflagset, maskpassword);
}

void TZelProperty::SaveToXML(TXMLStreamWriter &writer, QStringView name, bool maskpassword) const
{
    if (savedAsText(fdata, fflagset)) {
        writer.leaf(name, fdata.Cell(0, 0));
        return;
    }
    writer.open(name);
    if (!fflagset.isEmpty()) {
        writer.open(u"flags");
        for (int f = 0; f < ZelPropertyFlagCount; ++f)
            if (fflagset.contains(TZelPropertyFlag(f)))
                writer.leaf(zelPropertyFlagName(TZelPropertyFlag(f)), QStringView());
        writer.close();
    }
    // The parameters go row first, then col, as in the tree form, to keep the two outputs alike.
    forEachSavedCell(fdata, fflagset, maskpassword, [&writer](int row, int col, const QString &text) {
        const auto rowparam = [row] { return TXMLParam{QStringLiteral("row"), QString::number(row)}; };
        const auto colparam = [col] { return TXMLParam{QStringLiteral("col"), QString::number(col)}; };
        if (row >= 0 && col >= 0)
            writer.leaf(u"cell", {rowparam(), colparam()}, text);
        else if (row >= 0)
            writer.leaf(u"cell", {rowparam()}, text);
        else if (col >= 0)
            writer.leaf(u"cell", {colparam()}, text);
        else
            writer.leaf(u"cell", {}, text);
    });
    writer.close();
}

void TZelProperty::LoadFromXML(TXMLItem *Node)
{
    // Flags must be known before the grid is read, since ppfEncrypted decides whether cells are
    // deciphered. Unknown flag names are ignored, and letter case does not matter.
    fflagset = TZelPropertyFlagSet();
    const int at = Node->IndexOfName(u"flags");
    if (at >= 0) {
        const TXMLItem *flags = Node->SubItems(at);
        for (int i = 0; i < flags->SubItemCount(); ++i) {
            const QString &name = flags->SubItems(i)->Name();
            for (int f = 0; f < ZelPropertyFlagCount; ++f)
                if (asciicase::equals(name, QStringView(flagIdentifiers[std::size_t(f)])))
                    fflagset.include(TZelPropertyFlag(f));
        }
    }
    fdata.LoadFromXML(Node, fflagset);
    funused = false;
}
