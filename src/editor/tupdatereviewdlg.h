#pragma once
// The review window of an update from MIB files or a comparison with a
// library file: the summary, the items in sections with their changed
// fields, a tick per item of an update, and "Apply" / "Cancel" (or "Close"
// when read only). The ticks go straight into the review.

#include "editor/updatereview.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace oidwright {

class TUpdateReviewDlg : public QDialog, public TReviewDialog {
    Q_OBJECT
public:
    explicit TUpdateReviewDlg(QWidget *parent = nullptr);

    // Fills the window from `review` without showing it.
    void prepare(TUpdateReview &review, const QString &title);
    bool showreview(TUpdateReview &review, const QString &title) override;

    QLabel *summarylabel = nullptr;
    QTreeWidget *itemtree = nullptr;
    QPushButton *applybutton = nullptr;
    QPushButton *cancelbutton = nullptr;

private:
    void itemticked(QTreeWidgetItem *node);

    TUpdateReview *freview = nullptr;
};

} // namespace oidwright
