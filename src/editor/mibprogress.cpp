#include "editor/mibprogress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace oidwright {

TProgressForm::TProgressForm(QWidget *mainwindow)
    : QWidget(mainwindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      fmainwindow(mainwindow)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Importing..."));
    setFixedSize(320, 71);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::RichText);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Label1->setWordWrap(true);
    // Placed by hand rather than by a layout: the window's size is fixed, and
    // a layout would ask the label for its size hints after every new text,
    // laying the wrapped text out several times over, while an import may
    // change the text up to a hundred times a second.
    Label1->setGeometry(rect().marginsRemoved(QMargins(4, 2, 4, 18)));
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setTextFormat(Qt::PlainText);
    CountLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont small = CountLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    CountLabel->setFont(small);
    CountLabel->setForegroundRole(QPalette::PlaceholderText);
    CountLabel->setGeometry(4, height() - 18, width() - 8, 16);
}

void TProgressForm::showcentred()
{
    // Placed before it shows, and again once the frame's size is known.
    centre();
    show();
    centre();
    raise();
}

void TProgressForm::centre()
{
    QRect area;
    if (fmainwindow && fmainwindow->isVisible())
        area = fmainwindow->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QRect r(QPoint(0, 0), frameGeometry().size());
    r.moveCenter(area.center());
    move(r.topLeft());
}

void TProgressForm::setlabel(const QString &html)
{
    flabel = html;
    // "<center>" starts a paragraph of its own in a Qt label, so a line break
    // right before it would leave an empty line, which the window has no
    // room for.
    QString shown = html;
    shown.replace(QStringLiteral("<br><center>"), QStringLiteral("<center>"), Qt::CaseInsensitive);
    Label1->setText(shown);
}

QString TProgressForm::label() const
{
    return flabel;
}

void TProgressForm::setcount(const QString &text)
{
    CountLabel->setText(text);
}

QString TProgressForm::count() const
{
    return CountLabel->text();
}

} // namespace oidwright
