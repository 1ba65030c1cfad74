#pragma once
// Loading a library file with what went wrong, for the places that show it:
// the command line as "PATH:LINE: MESSAGE", the window in a message box.

#include <QString>
#include <optional>

class TOidFile;

// Why a library file was not loaded.
struct tlibraryfault {
    // What is wrong. A malformed document: the XML parser's text, without
    // the place, which is in line.
    QString description;
    // The whole message: for a malformed document with the file, line and
    // column; otherwise description.
    QString message;
    // The line the fault is at: the parser's (1 when it has none) for a
    // malformed document, 1 otherwise.
    int line = 1;
    bool malformed = false; // the document is no well-formed XML
};

// Loads the file path into lib as TOidFile::loadfromfile does, catching what
// that throws: nullopt when it loaded, otherwise why not (unreadable,
// malformed, or refused as no library).
std::optional<tlibraryfault> loadlibraryfile(TOidFile &lib, const QString &path);
