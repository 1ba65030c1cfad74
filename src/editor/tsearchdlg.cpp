/*
 * Builds one dialog that serves both searching and replacing. The constructor creates the widgets
 * for both uses, prepare shows those the mode needs and fits the size, and execute runs the dialog
 * modally. The caller reads the input through settings afterwards. Nothing is reset between runs,
 * so a reused dialog comes up with the previous texts and boxes.
 */
#include "editor/tsearchdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace oidwright {

// Each widget gets a parent here or through its layout, so Qt deletes them with the dialog.
Tsearchdlg::Tsearchdlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Search"));

    findlabel = new QLabel(QStringLiteral("Find: "), this);
    findedit = new QLineEdit(this);
    findlabel->setBuddy(findedit);
    replacelabel = new QLabel(QStringLiteral("Replace:"), this);
    replaceedit = new QLineEdit(this);
    replacelabel->setBuddy(replaceedit);
    auto *texts = new QGridLayout;
    texts->addWidget(findlabel, 0, 0);
    texts->addWidget(findedit, 0, 1);
    texts->addWidget(replacelabel, 1, 0);
    texts->addWidget(replaceedit, 1, 1);

    auto *fields = new QGroupBox(QStringLiteral("Search in..."), this);
    namebox = new QCheckBox(QStringLiteral("Agent/Group/Name"), fields);
    namebox->setChecked(true);
    descriptionbox = new QCheckBox(QStringLiteral("Description"), fields);
    indicatorbox = new QCheckBox(QStringLiteral("Indicator"), fields);
    unitbox = new QCheckBox(QStringLiteral("Unit"), fields);
    oidbox = new QCheckBox(QStringLiteral("OID"), fields);
    auto *fieldlayout = new QVBoxLayout(fields);
    for (QCheckBox *box : {namebox, descriptionbox, indicatorbox, unitbox, oidbox})
        fieldlayout->addWidget(box);

    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    casebox = new QCheckBox(QStringLiteral("Case Sensitive"), options);
    auto *optionlayout = new QVBoxLayout(options);
    optionlayout->addWidget(casebox);
    // Keeps the check box at the top when the taller field group beside it stretches this one.
    optionlayout->addStretch();

    auto *groups = new QHBoxLayout;
    groups->addWidget(fields);
    groups->addWidget(options);

    okbutton = new QPushButton(QStringLiteral("Ok"), this);
    okbutton->setDefault(true);
    okbutton->setAutoDefault(true);
    cancelbutton = new QPushButton(QStringLiteral("Cancel"), this);
    // Without this, Cancel would become the default button when it has the focus; now Enter still
    // presses Ok there.
    cancelbutton->setAutoDefault(false);
    connect(okbutton, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog answers Escape with reject, which is what "Cancel" does.
    connect(cancelbutton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    setTabOrder(findedit, replaceedit);
}

// The order matters: visibility and button text come first because the size hint depends on them,
// and centring comes last because it needs the final size.
void Tsearchdlg::prepare(TSearchMode mode)
{
    const bool replacing = mode == TSearchMode::replace;
    replacelabel->setVisible(replacing);
    replaceedit->setVisible(replacing);
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Search"));
    okbutton->setText(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // A fixed size that fits the dialog as it is now shown.
    setMinimumSize(0, 0);
    // Lifts the fixed size left by the previous call, so that adjustSize can grow or shrink the
    // dialog when the mode changes.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    // At least 360 wide; a hint of 300 gives 360, a hint of 400 stays 400.
    setFixedSize(qMax(sizeHint().width(), 360), sizeHint().height());
    // Centres on the usable area of the parent's screen, not over the parent itself; without a
    // screen the dialog stays where it is.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    findedit->setFocus();
    // Typing then replaces the text left from the last search.
    findedit->selectAll();
}

bool Tsearchdlg::execute(TSearchMode mode)
{
    prepare(mode);
    return exec() == QDialog::Accepted;
}

// Reads the widgets whatever the mode, so after a plain search replacetext still holds what the
// hidden field contains. The find text may be empty, as nothing in the dialog refuses that.
TSearchSettings Tsearchdlg::settings() const
{
    TSearchSettings s;
    s.findtext = findedit->text();
    s.replacetext = replaceedit->text();
    s.inname = namebox->isChecked();
    s.indescription = descriptionbox->isChecked();
    s.inindicator = indicatorbox->isChecked();
    s.inunits = unitbox->isChecked();
    s.inoid = oidbox->isChecked();
    s.casesensitive = casebox->isChecked();
    return s;
}

} // namespace oidwright
