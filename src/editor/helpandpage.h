#pragma once
// "Help..." and "Write to HTML" without widgets: where the help page and
// the web page lie, and what is told to the user when the page cannot be
// written.

#include <QString>

class TOidFile;

namespace oidwright {

class TEditorDialogs;

// The help page beside the program: PROGRAMFOLDER/doc/ZelquorOidwright.htm.
QString helppagepath(const QString &programfolder);

// Opens the help page with the system's default handler. When the system
// has no handler to start, an information box tells where the page is, so
// that it can be opened by hand; what the handler does is not checked.
void openhelppage(const QString &programfolder, TEditorDialogs &dialogs);

// Where "mibinfo.html" is written: beside the program when that folder can
// be written, otherwise in the user's data folder (datafolder; created when
// it is missing).
QString htmlpagepath(const QString &programfolder, const QString &datafolder);
// The same with the platform's user data folder (QStandardPaths::AppDataLocation).
QString htmlpagepath(const QString &programfolder);

// Writes the library as a web page to path. A page that cannot be written
// shows the platform's error in an error box; nothing else changes.
// Returns whether the page was written.
bool writehtmlpage(const TOidFile &lib, const QString &path, TEditorDialogs &dialogs);

} // namespace oidwright
