/*
 * Finds the paths of the help page and the exported web page, and reports failures through
 * TEditorDialogs instead of creating widgets itself. The one-argument htmlpagepath supplies the
 * platform's data folder to the other, which makes the choice.
 */
#include "editor/helpandpage.h"

#include "editor/teditordialogs.h"
#include "htmlexport/htmlpage.h"
#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace oidwright {

QString helppagepath(const QString &programfolder)
{
    return QDir(programfolder).filePath(QStringLiteral("doc/ZelquorOidwright.htm"));
}

void openhelppage(const QString &programfolder, TEditorDialogs &dialogs)
{
    const QString page = helppagepath(programfolder);
    if (!dialogs.opendocument(page))
        dialogs.showinformation(QStringLiteral("No program was found to show the help page.\nOpen it in a web browser:\n")
                                + QDir::toNativeSeparators(page));
}

QString htmlpagepath(const QString &programfolder, const QString &datafolder)
{
    const QString name = QString::fromLatin1(htmlexport::pagefilename);
    const QFileInfo folder(programfolder);
    // isWritable alone would also accept a writable plain file, hence isDir.
    if (folder.isDir() && folder.isWritable())
        return QDir(programfolder).filePath(name);
    // Reached only when the program folder is ruled out, so the data folder is not created
    // needlessly. mkpath also succeeds if the folder exists.
    QDir().mkpath(datafolder);
    return QDir(datafolder).filePath(name);
}

QString htmlpagepath(const QString &programfolder)
{
    return htmlpagepath(programfolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

bool writehtmlpage(const TOidFile &lib, const QString &path, TEditorDialogs &dialogs)
{
    try {
        htmlexport::writehtmlpage(lib, path);
        return true;
    } catch (const textfile::efileerror &e) {
        // Only file errors become a box; other exceptions reach the caller.
        dialogs.showerror(e.message());
        return false;
    }
}

} // namespace oidwright
