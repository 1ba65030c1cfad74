#pragma once
// Where the importer keeps its folders and finds the monitoring server.
//
// Windows: the registry, HKEY_LOCAL_MACHINE\software\zelquor\Oidwright
// ("mibpath", "oidpath") and ...\Orvane Network Monitor\Server\Core
// ("exepath"). Elsewhere: QSettings in the user's configuration folder
// (Zelquor/Oidwright.conf, keys "mibpath" and "oidpath") and the system-wide
// one (Zelquor/Orvane Network Monitor.conf, group "Server/Core", key
// "exepath"); see the README.

#include <QString>

namespace oidwright {

class TEditorSettings {
public:
    // The native places, or two files of the INI format (tests).
    TEditorSettings();
    TEditorSettings(const QString &importerfile, const QString &serverfile);

    // The server's program folder ("exepath"), or empty when not set.
    QString readexepath() const;
    // False when the importer's key does not exist (nothing stored at all).
    bool importerkeyexists() const;
    // A value of the importer's key; empty when missing.
    QString readimporter(const QString &value) const;
    // Writes a value of the importer's key when its stored text differs.
    void writeimporter(const QString &value, const QString &text) const;

private:
    QString fimporterfile;
    QString fserverfile;
};

} // namespace oidwright
