/*
 * Connects the widgets to a TModuleSplitter and shows its state after each action. A path from the
 * file dialog or from the caller goes through AnalyseFile, which fills the memo and enables the
 * split button when the splitter allows it. That button then runs the split on the file analysed
 * last. Dialogs are reached through fdialogs, so they can be replaced by the object given to the
 * constructor.
 */
#include "splitter/tform1.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "textfile/textfile.h"

namespace modcleaver {

// Turns name and pattern pairs separated by "|" into Qt's form: "MIB|*.mib;*.txt|All|*.*" becomes
// "MIB (*.mib *.txt);;All (*)". A last name without a pattern is dropped, and an empty filter
// stays empty.
QString qtfilefilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            // Qt takes "*.*" literally and would hide names without a dot.
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

QString TWidgetDialogs::chooseopenfile(const QString &startfolder, const QString &filter)
{
    // The names keep their own "(*.mib;...)" text: hide the pattern list Qt
    // would show after it a second time.
    return QFileDialog::getOpenFileName(fparent, QString(), startfolder, qtfilefilter(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

void TWidgetDialogs::showerror(const QString &message)
{
    QMessageBox::critical(fparent, QStringLiteral("Zelquor Modcleaver"), message);
}

TForm1::TForm1(std::unique_ptr<TSplitterDialogs> dialogs, QWidget *parent)
    : QWidget(parent), fdialogs(std::move(dialogs))
{
    // The default dialogs need this window as their parent, so they can be made only here and not
    // by the caller.
    if (!fdialogs)
        fdialogs = std::make_unique<TWidgetDialogs>(this);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelquor Modcleaver"));

    Edit1 = new QLineEdit(QStringLiteral("Please choose the MIB file you want to split"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(Button1->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    OkButton = new QPushButton(QStringLiteral("Split it!"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // Stays off until an analysis finds a file that can be split.
    OkButton->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("Close"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Edit1, 0, 0, 1, 2);
    grid->addWidget(Button1, 0, 2);
    grid->addWidget(Memo1, 1, 0, 1, 3);
    grid->addWidget(OkButton, 2, 0, Qt::AlignLeft);
    grid->addWidget(Button3, 2, 1, 1, 2, Qt::AlignRight);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(432, 262);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(OkButton, &QPushButton::clicked, this, &TForm1::OkButtonClick);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);

    // Shows the two initial messages that the splitter's constructor puts in its list.
    showmessages();
}

void TForm1::showmessages()
{
    Memo1->setPlainText(fsplitter.messages().join(u'\n'));
    // Scrolls to the end, where split() appends its outcome.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TForm1::Button1Click()
{
    // Left empty until a file has been read, which lets Qt choose the folder; later the dialog
    // opens beside the last file.
    QString start;
    if (!fsplitter.filename().isEmpty())
        start = QFileInfo(fsplitter.filename()).absolutePath();
    const QString path = fdialogs->chooseopenfile(start, QString::fromLatin1(mibfilefilter));
    // A cancelled dialog gives an empty path, and the current file and its messages stay as they
    // are.
    if (!path.isEmpty())
        AnalyseFile(path);
}

void TForm1::AnalyseFile(const QString &path)
{
    OkButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The error text is kept until the end, so the wait cursor is gone and the window is up to
    // date before the modal box opens.
    QString failure;
    try {
        fsplitter.AnalyseFile(path);
    } catch (const textfile::efileerror &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        // Out of memory on a huge file, say: the window stays usable.
        failure = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(e.what()));
    }
    QApplication::restoreOverrideCursor();
    // For a path that is no regular file the splitter keeps its previous file name, so the edit
    // field is left alone. A file that exists but fails to read still gets its name shown.
    if (!fsplitter.filename().isEmpty() && QFileInfo(path).isFile())
        Edit1->setText(fsplitter.filename());
    showmessages();
    // The splitter clears its flag before it reads, so after an exception the button stays
    // disabled even if the previous file could be split.
    OkButton->setEnabled(fsplitter.cansplit());
    if (!failure.isEmpty())
        fdialogs->showerror(failure);
}

void TForm1::OkButtonClick()
{
    // The slot is public and can be called without the button, so its disabled state is no
    // guarantee.
    if (!fsplitter.cansplit())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The outcome is not examined here: a failed step adds an "Error: " line to the messages,
    // which are shown below.
    fsplitter.split();
    QApplication::restoreOverrideCursor();
    showmessages();
    // split() withdraws its permission as it starts, so the button goes off after success and
    // failure alike. Another split needs a new AnalyseFile.
    OkButton->setEnabled(fsplitter.cansplit());
}

void TForm1::Button3Click()
{
    close();
}

} // namespace modcleaver
