#pragma once
// oidwright-cli diff: what differs between two OID libraries.

#include <QStringList>
#include <QTextStream>

class TOidFile;

namespace oidcli {

// Runs "oidwright-cli diff" with `args` (after the command word).
int rundiff(const QStringList &args, QTextStream &out, QTextStream &err);

// Loads the library file `path` into `lib`; the empty text, or the error
// line "PATH:LINE: MESSAGE" when the file is unreadable, malformed or refused.
QString loadlibrary(TOidFile &lib, const QString &path);

} // namespace oidcli
