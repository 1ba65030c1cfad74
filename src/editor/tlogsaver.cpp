/*
 * Finds a writable log folder, offers it with a time-stamped name in a save dialog, and writes the
 * text to the path chosen there. The dialogs and the clock are passed in, so the whole path can
 * run without a window or the real time.
 */
#include "editor/tlogsaver.h"

#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace oidwright {

namespace {

// Whether a file can be created in folder (the permission bits do not tell
// for root, network shares or read-only mounts).
bool canwritein(const QString &folder)
{
    // The probe file is removed again when this object goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
    return probe.open();
}

// Creates the folder with its missing parents; an empty result tells logsfolder to go on to its
// next choice.
QString madefolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir() || !canwritein(folder))
        return QString();
    return QDir::cleanPath(folder);
}

} // namespace

QString logfilename(const QDateTime &when)
{
    return QStringLiteral("MIB-Import-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString logsfolder(const QString &programfolder)
{
    const QString besideprogram = madefolder(QDir(programfolder).filePath(QStringLiteral("logs")));
    if (!besideprogram.isEmpty())
        return besideprogram;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        return QString();
    return madefolder(QDir(data).filePath(QStringLiteral("logs")));
}

// Keeps only a reference to the dialogs, which must outlive this object.
TLogSaver::TLogSaver(TEditorDialogs &dialogs, QString programfolder)
    : fdialogs(dialogs), fprogramfolder(std::move(programfolder)), fclock([] { return QDateTime::currentDateTime(); })
{
}

bool TLogSaver::save(const QString &text)
{
    TFileDialogSetup setup;
    setup.startfolder = logsfolder(fprogramfolder);
    setup.suggestedname = logfilename(fclock());
    setup.filters = QStringList{QStringLiteral("Oidwright log files (*.log)")};
    setup.defaultsuffix = QStringLiteral("log");
    const QString path = fdialogs.choosesavefile(setup);
    // A cancelled dialog also returns false, but without a message, so callers cannot tell it from
    // a failed write.
    if (path.isEmpty())
        return false;
    try {
        textfile::writeAnsiLines(path, textfile::splitLines(text));
    } catch (const textfile::efileerror &e) {
        fdialogs.showerror(e.message());
        return false;
    }
    return true;
}

} // namespace oidwright
