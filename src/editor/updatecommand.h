#pragma once
// "Update from MIB File..." and "Compare with Library..." without widgets.
// The update imports the chosen files into a scratch library exactly as
// "Import MIB File..." imports into the window's (TImportCommand: the same
// folders, progress window, parse error dialog and log), then shows the
// review of what would change; nothing in the window's library changes
// here: the caller makes the edits returned, as one undoable step. The
// comparison loads a library file and shows what differs, read only.

#include "editor/updatereview.h"

#include <QString>
#include <QStringList>
#include <optional>

class TOidFile;

namespace oidwright {

class TImportUi;

class TUpdateCommand {
public:
    // lib: the window's library; programfolder: where stdmib/ and
    // replacelist.txt are.
    TUpdateCommand(const TOidFile &lib, TImportUi &ui, TReviewDialog &review, QString programfolder);

    // The edits the ticked items make when the user applied the review;
    // nothing when the import was aborted (a cancelled parse error, an
    // error that stopped it), when there was nothing to update (a message
    // says so) or when the review was cancelled.
    std::optional<tupdateedits> update(const QStringList &files);

    // Shows what differs between the library (older) and the library file
    // `file` (newer). False, with a message, when the file cannot be read.
    bool compare(const QString &file);

private:
    const TOidFile &flib;
    TImportUi &fui;
    TReviewDialog &freview;
    QString fprogramfolder;
};

// The captions of the review windows and the message of an update without changes.
inline constexpr const char *updatereviewtitle = "Update from MIB";
inline constexpr const char *comparereviewtitle = "Compare with Library";
inline constexpr const char *uptodatenotice = "The library is up to date with the chosen files.";

} // namespace oidwright
