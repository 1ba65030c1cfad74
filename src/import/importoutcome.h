#pragma once
// The outcome of an import run that goes on past failed files: each failed
// file with its error, and the causes grouped. The command line's
// --keep-going and the window's import log say it the same way.

#include <QList>
#include <QString>
#include <utility>

namespace mibimport {

// A chosen file whose import failed.
struct timportfailure {
    QString file;    // the file as chosen
    QString path;    // the file the error lies in: the chosen file or one it imports
    int line = 1;    // 1-based line of the error in path; 1 when it has no position
    QString message; // the error, which is also its cause
};

// The failure of the import of file for the exception being handled (call
// it in a catch block): a parse error, an unreadable file, an import error
// or any other exception.
timportfailure currentimportfailure(const QString &file);

// "PATH:LINE: MESSAGE".
QString errorline(const timportfailure &failure);
// Whether the error lies in a module the chosen file imports rather than in
// the file itself.
bool inimportedmodule(const timportfailure &failure);
// "while importing FILE" for an error in an imported module; empty otherwise.
QString importingline(const timportfailure &failure);
// The error line, followed by its importing line (indented by two blanks)
// when there is one: what a run going on past failures says of each.
QStringList failurelines(const timportfailure &failure);

// The causes of failures with the number of files each ended, most frequent
// first; causes as frequent as each other in the order they first came.
QList<std::pair<QString, int>> groupedcauses(const QList<timportfailure> &failures);

// "1 file", "2 files".
QString filecount(int count);

} // namespace mibimport
