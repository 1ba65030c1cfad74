/*
 * Builds and shows the About box. showabout runs a TAboutdlg modally; its constructor paints the
 * banner with aboutbanner and fills the text label by passing the output of abouttext through
 * forqtlabel. The title therefore enters the template before the font markup is rewritten for Qt.
 * Positions are fixed pixel values, so a change to the box size has to be carried through the
 * constructor's geometry calls.
 */
#include "editor/about.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace oidwright {

const char *const abouttemplate =
    "<b><FONT size=\"10\">*version*</FONT></b><br><br>"
    "Turns SNMP MIB modules into OID libraries.<br>"
    "Copyright &copy; Zelquor.";

namespace {

// The label keeps the markup of the maker's HTML label, whose font size is
// in points; a Qt label reads a bare size as a step of 1 to 7.
QString forqtlabel(QString html)
{
    // Static, so each pattern is built once and reused. The captured digits become the point size:
    // size="10" turns into font-size:10pt.
    static const QRegularExpression fontsize(QStringLiteral("<FONT size=\"(\\d+)\">"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fontend(QStringLiteral("</FONT>"), QRegularExpression::CaseInsensitiveOption);
    // Opening and closing tags are replaced separately, so both replacements are needed to leave a
    // matched span pair.
    html.replace(fontsize, QStringLiteral("<span style=\"font-size:\\1pt\">"));
    html.replace(fontend, QStringLiteral("</span>"));
    return html;
}

} // namespace

QString abouttext(const QString &title)
{
    QString text = QString::fromLatin1(abouttemplate);
    text.replace(QStringLiteral("*version*"), title, Qt::CaseInsensitive);
    return text;
}

QPixmap aboutbanner(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    // The gradient runs left to right only. Filling the whole area matters because a new QPixmap
    // starts with undefined contents.
    QLinearGradient sky(0, 0, w, 0);
    sky.setColorAt(0.0, QColor(14, 42, 86));
    sky.setColorAt(0.65, QColor(28, 92, 150));
    sky.setColorAt(1.0, QColor(64, 160, 196));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // An OID tree fanning out to the right: a root, three branches and
    // their leaves.
    const QPointF root(w - 150, h / 2);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.6));
    const qreal branchx = root.x() + 48;
    const qreal leafx = branchx + 50;
    // Three branches with two leaves each. At the dialog's height of 42 the branches lie at y =
    // 8.4, 21 and 33.6, and the leaves 4.62 above and below their branch. Lines are drawn before
    // the circles they lead to, so the circles cover the line ends; the root comes last for the
    // same reason.
    for (int b = -1; b <= 1; ++b) {
        const QPointF branch(branchx, h / 2 + b * h * 0.3);
        p.drawLine(root, branch);
        for (int l = -1; l <= 1; l += 2) {
            const QPointF leaf(leafx, branch.y() + l * h * 0.11);
            p.drawLine(branch, leaf);
            p.setBrush(QColor(255, 214, 90));
            p.drawEllipse(leaf, 3.2, 3.2);
        }
        p.setBrush(QColor(140, 210, 240));
        p.drawEllipse(branch, 4.5, 4.5);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(root, 6, 6);

    // The name, left.
    QFont big = QGuiApplication::font();
    big.setBold(true);
    // qMax keeps the size positive on a very low banner, as QFont accepts no pixel size of 0. A
    // height of 42 gives 17 here and 8 for the small line.
    big.setPixelSize(qMax(10, int(h * 0.42)));
    p.setFont(big);
    p.setPen(Qt::white);
    // This box ends at w - 166, 16 pixels left of the tree's root at w - 150. Name and subtitle
    // share the edge at 68% of the height, one sitting on it and the other hanging below.
    p.drawText(QRectF(14, 0, w - 180, h * 0.68), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Oidwright"));
    QFont small = QGuiApplication::font();
    small.setPixelSize(qMax(8, int(h * 0.2)));
    p.setFont(small);
    p.setPen(QColor(200, 226, 246));
    p.drawText(QRectF(16, h * 0.68, w - 180, h * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Zelquor MIB importer"));
    return pixmap;
}

TAboutdlg::TAboutdlg(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Aboutdlg"));
    setWindowTitle(QStringLiteral("About Oidwright for Orvane Network Monitor"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // A fixed-size box: the controls sit where they are put.
    setFixedSize(399, 142);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 399, 42);
    // Reads the label's size, so the geometry has to be set first.
    Image1->setPixmap(aboutbanner(Image1->size()));
    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setText(forqtlabel(abouttext(title)));
    HTMLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HTMLabel1->setGeometry(12, 50, 399 - 24, 142 - 50 - 4);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // At least 80 wide, with the height taken from the style. The button is then placed from the
    // lower right corner: 80 by 24 would put it at 307, 108. It is created after HTMLabel1, so it
    // lies on top where the two overlap.
    const QSize button = Button1->sizeHint().expandedTo(QSize(80, 0));
    Button1->setGeometry(399 - 12 - button.width(), 142 - 10 - button.height(), button.width(), button.height());
    // Without a primary screen the position is left to the window system.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    // Escape closes a dialog by itself (reject).
    connect(Button1, &QPushButton::clicked, this, &TAboutdlg::Button1Click);
}

void TAboutdlg::Button1Click()
{
    // Ends the exec() in showabout, which ignores the result, so Close and Escape have the same
    // effect there.
    accept();
}

void showabout(QWidget *parent, const QString &title)
{
    try {
        TAboutdlg box(title, parent);
        box.exec();
    } catch (...) {
        // Nothing the box could fail at is worth telling.
    }
}

} // namespace oidwright
