#pragma once
// The library as a simple web page ("mibinfo.html"): per Agent a heading, an
// introduction and links to its groups, then one table with a heading row
// per group and two rows per entry (name and description). Texts taken from
// the library are HTML-escaped, so that a description holding markup shows
// as text instead of changing the page.

#include <QByteArray>
#include <QString>
#include <QStringView>

class TOidFile;

namespace htmlexport {

// The file name the window writes.
inline constexpr const char *pagefilename = "mibinfo.html";

// An entry's name split as the library tree splits it: Agent before the
// first "|"; of the rest (at most 1024 characters) Group before the next
// "|" and Name after it. Without "|" all three are the whole name; with one,
// Group and Name are both the second part.
struct tnameparts {
    QString agent;
    QString group;
    QString name;
};
tnameparts splitname(const QString &name);

// The Group text as the page shows it: cut at the first "#", then at the first ":".
QString pagegroup(const QString &group);

// "&", "<", ">" and the double quote as entities; nothing else changes.
QString escapehtml(QStringView text);

// The whole page, lines ended with CR LF.
QString htmlpage(const TOidFile &lib);

// The page as written to the file: Windows-1252, characters it cannot hold as "?".
QByteArray htmlpagebytes(const TOidFile &lib);

// Writes the page to path, replacing the file only by a complete new one.
// Throws textfile::efileerror when it cannot be written; the old file then stays.
void writehtmlpage(const TOidFile &lib, const QString &path);

} // namespace htmlexport
