#pragma once
// oidwright-cli html: writes a library as a web page.

#include <QStringList>
#include <QTextStream>

namespace oidcli {

// Runs `html --output PAGE LIB` (args without the program name and without
// "html"). Exit statuses as for import: 0 written, 2 nothing written.
int runhtml(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace oidcli
