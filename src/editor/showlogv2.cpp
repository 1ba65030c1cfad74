/*
 * Builds the log window and fills its text area as late as possible. setlines() only keeps the
 * lines; filltext() moves them into Memo1 once the window is shown or the text is asked for, and
 * from then on Memo1 alone holds the text with the user's edits. Saving reads it back through
 * text().
 */
#include "editor/showlogv2.h"

#include "editor/tlogsaver.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace oidwright {

Tlogwindow::Tlogwindow(TLogSaver &saver, QWidget *parent) : QDialog(parent), fsaver(saver)
{
    setObjectName(QStringLiteral("logwindow"));
    setWindowTitle(QStringLiteral("Import Log"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(200, 200);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button2 = new QPushButton(QStringLiteral("Save..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Buttons in a dialog are auto-default unless told otherwise, and one with the focus would
    // take Enter over from Close.
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(Button2);
    bar->addStretch(1);
    bar->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bar);
    resize(780, 500);
    // The window is placed by its size without the frame, which is not known before it is shown.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    connect(Button1, &QPushButton::clicked, this, &Tlogwindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tlogwindow::Button2Click);
}

void Tlogwindow::setlines(const QStringList &lines)
{
    // A big import leaves tens of thousands of lines, which the text area
    // takes a while to hold; they go in when the window is shown.
    flines = lines;
    fpending = true;
    // A visible window gets no further show event to fill it, so the text goes in at once.
    if (isVisible())
        filltext();
}

// Runs at most once per setlines() call, so showing the window again does not overwrite what the
// user typed. It is const, with mutable members, because text() needs it too.
void Tlogwindow::filltext() const
{
    if (!fpending)
        return;
    fpending = false;
    qsizetype size = 0;
    // One more for each line break: "ab" and "c" need 5 characters, for "ab\nc\n".
    for (const QString &line : std::as_const(flines))
        size += line.size() + 1;
    QString text;
    text.reserve(size);
    for (const QString &line : std::as_const(flines)) {
        text += line;
        text += u'\n';
    }
    flines.clear();
    Memo1->setPlainText(text);
}

QString Tlogwindow::text() const
{
    // The lines may still be waiting if the window was never shown.
    filltext();
    return Memo1->toPlainText();
}

void Tlogwindow::showEvent(QShowEvent *e)
{
    filltext();
    QDialog::showEvent(e);
}

void Tlogwindow::showorraise()
{
    show();
    raise();
    activateWindow();
}

void Tlogwindow::Button1Click()
{
    // Ends a modal summary as well as the window shown on its own.
    accept();
}

void Tlogwindow::Button2Click()
{
    fsaver.save(text());
}

} // namespace oidwright
