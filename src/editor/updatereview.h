#pragma once
// What the review window of "Update from MIB File..." and "Compare with
// Library..." shows, without widgets: the items in sections, each with its
// detail lines and, for an update, a tick that says whether it is applied
// (all ticked at first). An added or changed entry that is ticked is
// added or changed; an entry no longer in the MIB that is ticked is kept,
// and one whose tick is cleared is deleted.

#include "oidlibrary/librarydiff.h"
#include "oidlibrary/libraryupdate.h"

#include <QList>
#include <QString>
#include <QStringList>

class TOidFile;

namespace oidwright {

class TUpdateReview {
public:
    struct tsection {
        QString title; // with the count: "Added (3)"
        QList<int> items;
    };

    // The review of an update: ticks, all set.
    explicit TUpdateReview(tupdateplan plan);
    // The read-only review of a comparison of the open library (older) with
    // a file (newer).
    explicit TUpdateReview(const tlibrarydiff &diff);

    bool readonly() const { return freadonly; }
    const QList<tsection> &sections() const { return fsections; }
    int itemcount() const { return int(fitems.size()); }
    // The item's line: the entry's name, or "OLD -> NEW" for a moved entry.
    QString itemtext(int item) const;
    // "FIELD: OLD -> NEW" per changed field.
    QStringList itemdetails(int item) const;
    bool ticked(int item) const;
    // Ignored for a read-only review.
    void settick(int item, bool ticked);
    // The one line above the list: the counts.
    QString summary() const { return fsummary; }

    // The plan and the ticks, for resolveupdate.
    const tupdateplan &plan() const { return fplan; }
    QList<bool> chosen() const;
    // The edits the ticked items make in `lib`, the library the plan was made for.
    tupdateedits edits(const TOidFile &lib) const { return resolveupdate(lib, fplan, chosen()); }

private:
    struct titem {
        QString text;
        QStringList details;
        bool ticked = true;
    };
    void addsection(const QString &title, const QList<int> &items);

    tupdateplan fplan;
    bool freadonly = false;
    QList<titem> fitems;
    QList<tsection> fsections;
    QString fsummary;
};

// Shows a review and lets the user tick; true when the user applied it
// (always false for a read-only review). Tests answer with a fake.
class TReviewDialog {
public:
    virtual ~TReviewDialog() = default;
    virtual bool showreview(TUpdateReview &review, const QString &title) = 0;
};

} // namespace oidwright
