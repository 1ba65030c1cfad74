#pragma once
// The parse error dialog: where the reader stopped (file, message, line) and
// the whole file in a read-only source view with that line active.

#include "editor/timportcommand.h"

#include <QDialog>
#include <QPlainTextEdit>

class QLabel;
class QPushButton;

namespace oidwright {

// Whether every character of font has the same width.
bool isfixedpitch(const QFont &font);

// A read-only source view: fixed-pitch font, line numbers in a gutter, a
// right-margin line, no word wrap, tab width 4, one active line.
class TSourceView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TSourceView(QWidget *parent = nullptr);

    // Makes the 1-based line active and puts the caret at its start.
    void setactiveline(int line);
    int activeline() const { return factiveline; }
    // Lets line (1-based) be the first visible one, as far as the text allows.
    void settopline(int line);
    // The 1-based number of the first visible line.
    int topline() const;
    int gutterwidth() const;
    // Column of the right-margin line.
    static constexpr int rightmargin = 80;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class TLineGutter;
    void paintgutter(QPaintEvent *e);
    void updategutter(const QRect &rect, int dy);

    QWidget *fgutter;
    int factiveline = 0;
    int ftopline = 1;
};

class Tperror : public QDialog {
    Q_OBJECT
public:
    explicit Tperror(QWidget *parent = nullptr);

    // Fills the dialog: the labels, the file text, the active line and the
    // line shown first (nine lines above the error from line 12 on).
    void showreport(const TParseErrorReport &report);

    QLabel *FileLabel = nullptr;
    QLabel *ErrorLabel = nullptr;
    QLabel *LineLabel = nullptr;
    TSourceView *AdvMemo1 = nullptr;
    QPushButton *RetryButton = nullptr;
    QPushButton *SkipButton = nullptr;    // the default: Enter skips the file
    QPushButton *SkipAllButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

// Shows the dialog modally: "Retry", "Skip" and "Skip all" answer retry,
// skip and skipall; "Cancel import" and a dialog closed by its title bar or
// Escape answer cancel.
TParseErrorAnswer askparseerror(QWidget *parent, const TParseErrorReport &report);

} // namespace oidwright
