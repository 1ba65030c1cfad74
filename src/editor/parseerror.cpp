/*
 * Shows a file that failed to parse, with the failing line highlighted, and turns the user's
 * choice into an answer for the import. askparseerror builds the dialog for one report, fills it,
 * runs it modally and maps its result code to the answer. The source view is a plain text edit
 * that keeps a left viewport margin free for a separate gutter widget. The gutter takes its width
 * and painting from the view, and the view moves and repaints the gutter as the text changes or
 * scrolls.
 */
#include "editor/parseerror.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace oidwright {

// Lies over the view's left viewport margin and keeps no state but the view, whose private
// paintgutter it reaches as a friend.
class TLineGutter : public QWidget {
public:
    explicit TLineGutter(TSourceView *view) : QWidget(view), fview(view) {}
    QSize sizeHint() const override { return QSize(fview->gutterwidth(), 0); }

protected:
    void paintEvent(QPaintEvent *e) override { fview->paintgutter(e); }

private:
    TSourceView *fview;
};

namespace {

// The dialog's results besides OK ("Cancel import") and a dialog closed.
constexpr int answerretry = QDialog::Accepted + 1;
// The codes start above Accepted, which is 1, so they clash with neither it nor Rejected (0):
// retry is 2, skip 3 and skip all 4.
constexpr int answerskip = QDialog::Accepted + 2;
constexpr int answerskipall = QDialog::Accepted + 3;

} // namespace

bool isfixedpitch(const QFont &font)
{
    // Measured: font configurations do not always flag monospaced fonts.
    const QFontMetrics m(font);
    // Narrow glyphs are compared with wide ones, which a proportional font gives different
    // advances.
    return m.horizontalAdvance(u'i') == m.horizontalAdvance(u'W') && m.horizontalAdvance(u'.') == m.horizontalAdvance(u'M');
}

namespace {

QFont sourcefont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    // Qt substitutes another family when the requested one is not installed, and the substitute
    // may be proportional, so the font is measured before it is used.
    if (!isfixedpitch(font)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
    }
    return font;
}

// Needed for text put into the rich-text labels, where a "<" or "&" from a file name or message
// would be read as markup.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

TSourceView::TSourceView(QWidget *parent) : QPlainTextEdit(parent), fgutter(new TLineGutter(this))
{
    setReadOnly(true);
    // Keyboard navigation and selection still work in a read-only view.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(sourcefont());
    // The distance is in pixels and comes from the current font, so the font has to be set first.
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(u' '));
    // Another digit in the line count widens the gutter, so the margin follows the block count;
    // the direct call below sets it for the still empty document.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(gutterwidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &TSourceView::updategutter);
    setViewportMargins(gutterwidth(), 0, 0, 0);
}

int TSourceView::gutterwidth() const
{
    int digits = 1;
    for (int n = qMax(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 12 + fontMetrics().horizontalAdvance(u'9') * qMax(digits, 3);
}

void TSourceView::setactiveline(int line)
{
    factiveline = line;
    QList<QTextEdit::ExtraSelection> selections;
    // Block numbers are 0-based. For a line the text does not have, no block is found, the
    // selection list stays empty and the former highlight is cleared.
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (block.isValid()) {
        QTextCursor cursor(block);
        setTextCursor(cursor);
        QTextEdit::ExtraSelection active;
        active.format.setBackground(QColor(255, 236, 160));
        // The cursor selects no characters, so the background would not show without this
        // property, which stretches it across the view.
        active.format.setProperty(QTextFormat::FullWidthSelection, true);
        active.cursor = cursor;
        selections << active;
    }
    setExtraSelections(selections);
}

void TSourceView::settopline(int line)
{
    // Kept as well as applied, because showEvent applies it again. The scroll bar limits a value
    // beyond its range.
    ftopline = qMax(1, line);
    // Without word wrap the vertical scroll bar counts lines.
    verticalScrollBar()->setValue(ftopline - 1);
}

int TSourceView::topline() const
{
    return firstVisibleBlock().blockNumber() + 1;
}

void TSourceView::showEvent(QShowEvent *e)
{
    QPlainTextEdit::showEvent(e);
    // The scroll range is known only once the view has its size.
    settopline(ftopline);
}

void TSourceView::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect r = contentsRect();
    // No layout manages the gutter, so each resize places it here, inside the frame and over the
    // full height.
    fgutter->setGeometry(QRect(r.left(), r.top(), gutterwidth(), r.height()));
}

void TSourceView::updategutter(const QRect &rect, int dy)
{
    // A nonzero dy means the view scrolled: the gutter's pixels move along and only the uncovered
    // strip is repainted. Otherwise the changed band is repainted.
    if (dy)
        fgutter->scroll(0, dy);
    else
        fgutter->update(0, rect.y(), fgutter->width(), rect.height());
}

void TSourceView::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    QPainter painter(viewport());
    // Subtracting the horizontal scroll value keeps the line at its column while the text moves. A
    // whole run of characters is measured, so a fractional advance is not rounded once per
    // character.
    const int x = int(document()->documentMargin()) - horizontalScrollBar()->value()
                  + fontMetrics().horizontalAdvance(QString(rightmargin, u'x'));
    painter.setPen(QColor(192, 192, 192));
    painter.drawLine(x, 0, x, viewport()->height());
}

void TSourceView::paintgutter(QPaintEvent *e)
{
    QPainter painter(fgutter);
    painter.fillRect(e->rect(), QColor(236, 236, 236));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates; the content offset turns it into viewport
    // coordinates, whose vertical origin the gutter shares.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int right = fgutter->width() - 6;
    while (block.isValid() && top <= e->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        // Blocks above the area to repaint are not drawn but still add their height to top, which
        // keeps later numbers level with their lines.
        if (block.isVisible() && top + height >= e->rect().top()) {
            const int number = block.blockNumber() + 1;
            painter.setPen(number == factiveline ? QColor(0, 0, 0) : QColor(128, 128, 128));
            painter.drawText(0, top, right, height, Qt::AlignRight | Qt::AlignVCenter, QString::number(number));
        }
        top += height;
        block = block.next();
    }
}

Tperror::Tperror(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("perror"));
    setWindowTitle(QStringLiteral("Parse Error"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    ErrorLabel = new QLabel(this);
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    ErrorLabel->setWordWrap(true);
    LineLabel = new QLabel(this);
    LineLabel->setObjectName(QStringLiteral("LineLabel"));
    for (QLabel *l : {FileLabel, ErrorLabel, LineLabel}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    AdvMemo1 = new TSourceView(this);
    AdvMemo1->setObjectName(QStringLiteral("AdvMemo1"));
    RetryButton = new QPushButton(QStringLiteral("Retry"), this);
    RetryButton->setObjectName(QStringLiteral("RetryButton"));
    RetryButton->setToolTip(QStringLiteral("Import this file again, searching its modules afresh"));
    SkipButton = new QPushButton(QStringLiteral("Skip"), this);
    SkipButton->setObjectName(QStringLiteral("SkipButton"));
    SkipButton->setToolTip(QStringLiteral("Go on with the next file"));
    SkipAllButton = new QPushButton(QStringLiteral("Skip all"), this);
    SkipAllButton->setObjectName(QStringLiteral("SkipAllButton"));
    SkipAllButton->setToolTip(QStringLiteral("Skip this file and every later failure of the import"));
    CancelButton = new QPushButton(QStringLiteral("Cancel import"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter skips the file: ending the whole run takes a click of its own.
    // Only the default button answers Enter, whichever button has the focus.
    for (QPushButton *b : {RetryButton, SkipButton, SkipAllButton, CancelButton})
        b->setAutoDefault(false);
    SkipButton->setDefault(true);

    auto *top = new QVBoxLayout;
    top->setSpacing(2);
    top->addWidget(FileLabel);
    top->addWidget(ErrorLabel);
    top->addWidget(LineLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RetryButton);
    buttons->addWidget(SkipButton);
    buttons->addWidget(SkipAllButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(AdvMemo1, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    // "Cancel import" closes with OK; closing otherwise counts as cancel too.
    connect(RetryButton, &QPushButton::clicked, this, [this] { done(answerretry); });
    connect(SkipButton, &QPushButton::clicked, this, [this] { done(answerskip); });
    connect(SkipAllButton, &QPushButton::clicked, this, [this] { done(answerskipall); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::accept);
}

void Tperror::showreport(const TParseErrorReport &report)
{
    FileLabel->setText(QStringLiteral("<b>File:</b> <b>%1</b>").arg(escaped(report.filename)));
    ErrorLabel->setText(QStringLiteral("<b>Error:</b> <b>%1</b>").arg(escaped(report.message)));
    AdvMemo1->clear();
    // The view shows the file as lines; a CR LF pair is one break.
    QString text = report.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A final line break would add an empty last line: "a\nb\n" makes three blocks, not two.
    if (text.endsWith(u'\n'))
        text.chop(1);
    AdvMemo1->setPlainText(text);
    // The text has to be in place before its block can be looked up. The top line is set last,
    // because moving the caret can scroll the view.
    AdvMemo1->setactiveline(report.line);
    AdvMemo1->settopline(report.line > 11 ? report.line - 9 : 1);
    LineLabel->setText(QStringLiteral("Line: %1").arg(report.line));
}

TParseErrorAnswer askparseerror(QWidget *parent, const TParseErrorReport &report)
{
    Tperror dialog(parent);
    dialog.showreport(report);
    switch (dialog.exec()) {
    case answerretry:
        return TParseErrorAnswer::retry;
    case answerskip:
        return TParseErrorAnswer::skip;
    case answerskipall:
        return TParseErrorAnswer::skipall;
    // Takes Accepted as well as Rejected: in this dialog OK means cancel, against the usual
    // reading.
    default:
        return TParseErrorAnswer::cancel;
    }
}

} // namespace oidwright
