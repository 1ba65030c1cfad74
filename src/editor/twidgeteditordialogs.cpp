/*
 * Turns questions, notices and file choices into modal Qt boxes and dialogs over fparent, and
 * reduces the outcome to a plain value. The questions with three answers share ask(); the file
 * choosers set their own mode first and then take the caller's titles, folders and filters through
 * preparedialog(). A file chooser the user backs out of gives an empty result, which callers must
 * test before using it.
 */
#include "editor/twidgeteditordialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace oidwright {

namespace {

const QString boxtitle = QStringLiteral("Zelquor Oidwright");

// Enter answers yes; Esc or closing the box counts as Cancel and so ends in the default branch.
TAnswer ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return TAnswer::yes;
    case QMessageBox::No: return TAnswer::no;
    default: return TAnswer::cancel;
    }
}

// Empty fields of the setup leave the dialog's own defaults in place; only the filters are set
// regardless.
void preparedialog(QFileDialog &d, const TFileDialogSetup &setup)
{
    if (!setup.title.isEmpty())
        d.setWindowTitle(setup.title);
    if (!setup.startfolder.isEmpty())
        d.setDirectory(setup.startfolder);
    // The list shows each file type's caption only; the patterns that
    // follow it in parentheses are what the dialog filters by.
    d.setOption(QFileDialog::HideNameFilterDetails, true);
    d.setNameFilters(setup.filters);
    if (!setup.defaultsuffix.isEmpty())
        d.setDefaultSuffix(setup.defaultsuffix);
    // A suggested name with a folder overrides the start folder, as it is applied later:
    // "/data/out.txt" opens "/data" with "out.txt" filled in, while a bare "out.txt" keeps the
    // folder set above. A relative "sub/out.txt" is resolved against the current directory.
    if (!setup.suggestedname.isEmpty()) {
        const QFileInfo suggested(setup.suggestedname);
        if (suggested.isAbsolute() || setup.suggestedname.contains(u'/'))
            d.setDirectory(suggested.absolutePath());
        d.selectFile(suggested.fileName());
    }
}

} // namespace

TAnswer TWidgetEditorDialogs::askwarning(const QString &text)
{
    return ask(fparent, QMessageBox::Warning, boxtitle, text);
}

TAnswer TWidgetEditorDialogs::askconfirmation(const QString &text)
{
    return ask(fparent, QMessageBox::Question, boxtitle, text);
}

void TWidgetEditorDialogs::showinformation(const QString &text)
{
    QMessageBox::information(fparent, boxtitle, text);
}

void TWidgetEditorDialogs::showerror(const QString &text)
{
    QMessageBox::critical(fparent, boxtitle, text);
}

void TWidgetEditorDialogs::showwarning(const QString &text)
{
    QMessageBox::warning(fparent, boxtitle, text);
}

// Both Enter and Esc mean No here, unlike in ask(), so that going ahead takes a deliberate Yes.
bool TWidgetEditorDialogs::askdestructive(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, boxtitle, text, QMessageBox::Yes | QMessageBox::No, fparent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString TWidgetEditorDialogs::chooseopenfile(const TFileDialogSetup &setup)
{
    QFileDialog d(fparent);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setOption(QFileDialog::ReadOnly, false);
    preparedialog(d, setup);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

// The order of the paths is the dialog's; a cancelled dialog gives an empty list.
QStringList TWidgetEditorDialogs::chooseopenfiles(const TFileDialogSetup &setup)
{
    QFileDialog d(fparent);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFiles);
    preparedialog(d, setup);
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.selectedFiles();
}

QString TWidgetEditorDialogs::choosesavefile(const TFileDialogSetup &setup)
{
    QFileDialog d(fparent);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile admits a name that does not exist yet, and the path returned may equally be that of
    // an existing file.
    d.setFileMode(QFileDialog::AnyFile);
    // The library commands do not ask before replacing a file.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    preparedialog(d, setup);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

// True says that the system took the request to open the file, not that a program managed to show
// it.
bool TWidgetEditorDialogs::opendocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace oidwright
