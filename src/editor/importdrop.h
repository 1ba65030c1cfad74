#pragma once
// MIB files and folders dropped on the main window are imported as one run,
// as if chosen in the import dialog.

#include <QString>
#include <QStringList>

namespace oidwright {

class TForm1;

// The files a drop of paths imports, in the order dropped: a file as it is;
// a folder's regular, visible files named *.mib, *.my or *.txt (letter case
// aside), sorted by name ignoring case, without its subfolders. Each file
// once, as an absolute path; paths that are neither file nor folder are left
// out.
QStringList droppedmibfiles(const QStringList &paths);

// The notice of a drop that holds no MIB file.
inline constexpr const char *nomibfilesdropped = "Nothing to import: no MIB file (*.mib, *.my, *.txt) was dropped.";

// Lets form take drops of local files and folders and import them
// (TForm1::ImportFiles) once the drop has ended.
void acceptmibdrops(TForm1 &form);

} // namespace oidwright
