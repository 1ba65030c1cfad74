/*
 * Flattens an update plan or a library comparison into one list of items, and builds sections that
 * refer to those items by index. The dialog reads sections, texts and details by that index and
 * reports ticks through settick(). For an update the index is also the position in the plan, so
 * chosen() gives resolveupdate() one flag per plan item in matching order.
 */
#include "editor/updatereview.h"

namespace oidwright {

namespace {

// Each line loses its first two characters; what follows them becomes the detail row.
QStringList detaillines(const QList<tfieldchange> &changes)
{
    QStringList lines;
    for (const tfieldchange &c : changes)
        lines << fieldchangeline(c).mid(2);
    return lines;
}

} // namespace

TUpdateReview::TUpdateReview(tupdateplan plan) : fplan(std::move(plan))
{
    QList<int> added, changed, gone;
    for (const tupdateitem &item : std::as_const(fplan.items)) {
        const int at = int(fitems.size());
        // Each plan item must be appended, in plan order, whatever its section, or the flags of
        // chosen() would shift against the plan. Kinds added, changed, added become items 0, 1, 2:
        // "Added (2)" holds 0 and 2, "Changed (1)" holds 1. A kind that is neither added nor
        // changed falls to the last section.
        fitems.append({onelinetext(item.name), detaillines(item.changes), true});
        (item.kind == tupdatekind::added ? added : item.kind == tupdatekind::changed ? changed : gone).append(at);
    }
    addsection(QStringLiteral("Added (%1)").arg(added.size()), added);
    addsection(QStringLiteral("Changed (%1)").arg(changed.size()), changed);
    addsection(QStringLiteral("No longer in the MIB, kept while ticked (%1)").arg(gone.size()), gone);
    fsummary = fitems.isEmpty() ? QStringLiteral("The library is up to date with the chosen files.")
                                : QStringLiteral("%1 added, %2 changed, %3 no longer in the MIB")
                                      .arg(added.size())
                                      .arg(changed.size())
                                      .arg(gone.size());
}

// The plan stays empty here, and since settick() refuses a read-only review, the ticks keep their
// initial true.
TUpdateReview::TUpdateReview(const tlibrarydiff &diff) : freadonly(true)
{
    QList<int> added, removed, changed, tables;
    for (const tentrydiff &e : diff.entries) {
        const int at = int(fitems.size());
        switch (e.kind) {
        case tdiffkind::added:
            fitems.append({onelinetext(e.newname), {}, true});
            added.append(at);
            break;
        case tdiffkind::removed:
            fitems.append({onelinetext(e.oldname), {}, true});
            removed.append(at);
            break;
        case tdiffkind::changed:
            fitems.append({onelinetext(e.oldname), detaillines(e.fields), true});
            changed.append(at);
            break;
        // A moved entry shows both names but is listed and counted among the changed ones.
        case tdiffkind::moved:
            fitems.append({onelinetext(e.oldname) + QStringLiteral(" -> ") + onelinetext(e.newname),
                           detaillines(e.fields), true});
            changed.append(at);
            break;
        }
    }
    for (const ttablediff &t : diff.tables) {
        // All tables share one section, so the mark in front of the name tells added, removed and
        // changed apart.
        const QString mark = t.kind == tdiffkind::added ? QStringLiteral("+ ")
                             : t.kind == tdiffkind::removed ? QStringLiteral("- ")
                                                            : QStringLiteral("~ ");
        // Tables are numbered on from the entries: after four entries the first table is item 4.
        tables.append(int(fitems.size()));
        fitems.append({mark + onelinetext(t.name), detaillines(t.rows), true});
    }
    addsection(QStringLiteral("Only in the file (%1)").arg(added.size()), added);
    addsection(QStringLiteral("Only in the library (%1)").arg(removed.size()), removed);
    addsection(QStringLiteral("Changed (%1)").arg(changed.size()), changed);
    addsection(QStringLiteral("Lookup tables (%1)").arg(tables.size()), tables);
    fsummary = diff.isEmpty() ? QStringLiteral("The library and the file hold the same entries and tables.")
                              : QStringLiteral("%1 only in the file, %2 only in the library, %3 changed; lookup tables differing: %4")
                                    .arg(added.size())
                                    .arg(removed.size())
                                    .arg(changed.size())
                                    .arg(tables.size());
}

// Empty sections are dropped, so a section's position does not tell its kind: with nothing added,
// the first one may be "Changed".
void TUpdateReview::addsection(const QString &title, const QList<int> &items)
{
    if (!items.isEmpty())
        fsections.append({title, items});
}

// A number out of range, such as the -1 of a row that is no item, gives an empty text; the other
// lookups by item are as tolerant.
QString TUpdateReview::itemtext(int item) const
{
    return item >= 0 && item < fitems.size() ? fitems.at(item).text : QString();
}

QStringList TUpdateReview::itemdetails(int item) const
{
    return item >= 0 && item < fitems.size() ? fitems.at(item).details : QStringList();
}

bool TUpdateReview::ticked(int item) const
{
    return item >= 0 && item < fitems.size() && fitems.at(item).ticked;
}

void TUpdateReview::settick(int item, bool ticked)
{
    if (!freadonly && item >= 0 && item < fitems.size())
        fitems[item].ticked = ticked;
}

// Holds a flag for each item, cleared ones included, because the position is what ties a flag to
// its plan item.
QList<bool> TUpdateReview::chosen() const
{
    QList<bool> flags;
    flags.reserve(fitems.size());
    for (const titem &i : fitems)
        flags.append(i.ticked);
    return flags;
}

} // namespace oidwright
