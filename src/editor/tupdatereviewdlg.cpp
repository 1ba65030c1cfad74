/*
 * Shows a TUpdateReview as a tree of sections, items and detail lines, and writes each tick back
 * into that same review as the user makes it. The constructor builds the widgets once; prepare()
 * refills them for a review and keeps a pointer to it, and showreview() runs the window modally
 * around that. Rows carry the review's item number, by which itemticked() finds the item a tick
 * belongs to.
 */
#include "editor/tupdatereviewdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace oidwright {

namespace {

// Where an item row keeps its item number; section and detail rows hold -1.
constexpr int itemrole = Qt::UserRole + 1;

} // namespace

TUpdateReviewDlg::TUpdateReviewDlg(QWidget *parent) : QDialog(parent)
{
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);
    summarylabel = new QLabel(this);
    summarylabel->setWordWrap(true);
    layout->addWidget(summarylabel);
    itemtree = new QTreeWidget(this);
    itemtree->setHeaderHidden(true);
    itemtree->setColumnCount(1);
    itemtree->setUniformRowHeights(true);
    // With stretching off as well, the single column grows to its longest line, so long values
    // scroll sideways instead of being cut.
    itemtree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    itemtree->header()->setStretchLastSection(false);
    layout->addWidget(itemtree, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    applybutton = new QPushButton(QStringLiteral("Apply"), this);
    cancelbutton = new QPushButton(QStringLiteral("Cancel"), this);
    applybutton->setDefault(true);
    buttons->addWidget(applybutton);
    buttons->addWidget(cancelbutton);
    layout->addLayout(buttons);
    connect(applybutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbutton, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires for changes made by code, not just clicks, which is why prepare()
    // blocks it while filling.
    connect(itemtree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int) { itemticked(node); });
}

void TUpdateReviewDlg::prepare(TUpdateReview &review, const QString &title)
{
    // The review is borrowed, not copied, and must outlive this pointer. After prepare() alone the
    // pointer stays set; showreview() clears it.
    freview = &review;
    setWindowTitle(title);
    summarylabel->setText(review.summary());
    const bool ticks = !review.readonly();
    applybutton->setVisible(ticks);
    cancelbutton->setText(ticks ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    cancelbutton->setDefault(!ticks);
    applybutton->setDefault(ticks);

    // Without the block, storing a row's item number would already call itemticked(); the row has
    // no check state yet and reads as unchecked, so the item's tick would be cleared before it is
    // read below.
    const QSignalBlocker block(itemtree);
    itemtree->clear();
    for (const TUpdateReview::tsection &section : review.sections()) {
        auto *head = new QTreeWidgetItem(itemtree, QStringList{section.title});
        // A row without a stored number would read as 0, a valid item, so rows that are no item
        // need the explicit -1.
        head->setData(0, itemrole, -1);
        QFont bold = head->font(0);
        bold.setBold(true);
        head->setFont(0, bold);
        // A new row is checkable by default; a read-only review shows no ticks.
        head->setFlags(ticks ? head->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate
                             : head->flags() & ~Qt::ItemIsUserCheckable);
        for (const int item : section.items) {
            auto *row = new QTreeWidgetItem(head, QStringList{review.itemtext(item)});
            row->setData(0, itemrole, item);
            if (ticks)
                row->setCheckState(0, review.ticked(item) ? Qt::Checked : Qt::Unchecked);
            else
                row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            for (const QString &line : review.itemdetails(item)) {
                auto *detail = new QTreeWidgetItem(row, QStringList{line});
                detail->setData(0, itemrole, -1);
                detail->setFlags(Qt::ItemIsEnabled);
            }
            // What changes is the point of the review: shown at once.
            row->setExpanded(row->childCount() > 0);
        }
        head->setExpanded(true);
    }
}

bool TUpdateReviewDlg::showreview(TUpdateReview &review, const QString &title)
{
    prepare(review, title);
    const bool applied = exec() == QDialog::Accepted && !review.readonly();
    // The caller may destroy the review after this, while the rows stay in the tree; itemticked()
    // does nothing once the pointer is null.
    freview = nullptr;
    return applied;
}

void TUpdateReviewDlg::itemticked(QTreeWidgetItem *node)
{
    if (!freview)
        return;
    // Ticking a section makes Qt set its child rows, and each changed child arrives here with its
    // own number; the section itself, at -1, is passed over.
    const int item = node->data(0, itemrole).toInt();
    if (item >= 0)
        freview->settick(item, node->checkState(0) == Qt::Checked);
}

} // namespace oidwright
