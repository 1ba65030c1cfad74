#pragma once
// Saving the import log window's text as a log file, without widgets.

#include "editor/teditordialogs.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace oidwright {

// "MIB-Import-" + the local time as yyyymmdd-hhnnss.
QString logfilename(const QDateTime &when);

// The folder log files are saved in, created when missing: "logs" under the
// program folder, or under the user's data folder when that one cannot be
// created or written (an installed program's folder usually is read-only).
// Empty when neither can be made.
QString logsfolder(const QString &programfolder);

class TLogSaver {
public:
    TLogSaver(TEditorDialogs &dialogs, QString programfolder);

    // Asks for a file and writes text to it: lines separated by CR LF,
    // Windows-1252 without a byte-order mark; an existing file is replaced.
    // True when written; a failed write is shown as an error.
    bool save(const QString &text);

    // The clock for the suggested name (tests pass their own).
    void setclock(std::function<QDateTime()> clock) { fclock = std::move(clock); }

private:
    TEditorDialogs &fdialogs;
    QString fprogramfolder;
    std::function<QDateTime()> fclock;
};

} // namespace oidwright
