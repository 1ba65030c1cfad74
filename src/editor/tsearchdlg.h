#pragma once
// The search dialog: Find and Replace texts, the fields searched and the
// case option. Created once and kept, so that everything stays as the user
// left it; "Find..." and "Replace..." only switch its captions and the
// Replace line.

#include "editor/searchreplace.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace oidwright {

class Tsearchdlg : public QDialog, public TSearchDialog {
    Q_OBJECT
public:
    explicit Tsearchdlg(QWidget *parent = nullptr);

    // Prepares the dialog for the mode (captions, Replace line shown or not)
    // without showing it.
    void prepare(TSearchMode mode);
    bool execute(TSearchMode mode) override;
    TSearchSettings settings() const override;

    QLabel *findlabel = nullptr;
    QLineEdit *findedit = nullptr;
    QLabel *replacelabel = nullptr;
    QLineEdit *replaceedit = nullptr;
    QCheckBox *namebox = nullptr;
    QCheckBox *descriptionbox = nullptr;
    QCheckBox *indicatorbox = nullptr;
    QCheckBox *unitbox = nullptr;
    QCheckBox *oidbox = nullptr;
    QCheckBox *casebox = nullptr;
    QPushButton *okbutton = nullptr;
    QPushButton *cancelbutton = nullptr;
};

} // namespace oidwright
