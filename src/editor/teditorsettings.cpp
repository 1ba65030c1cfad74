/*
 * Reads and writes single text values in the importer's and the server's settings. Every call
 * opens its own QSettings object and drops it at the end, so no value is cached here and a change
 * made elsewhere is seen by the next call. An empty file name selects the native place, which is
 * what the default constructor leaves in both members.
 */
#include "editor/teditorsettings.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace oidwright {

namespace {


#ifdef Q_OS_WIN
std::unique_ptr<QSettings> importersettings(const QString &file)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE\\software\\zelquor\\Oidwright"),
                                       QSettings::NativeFormat);
}
// The registry path already ends in Server\Core, so no group is opened.
std::unique_ptr<QSettings> serversettings(const QString &file)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_LOCAL_MACHINE\\software\\zelquor\\Orvane Network Monitor\\Server\\Core"),
        QSettings::NativeFormat);
}
#else
std::unique_ptr<QSettings> importersettings(const QString &file)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                         QStringLiteral("Zelquor"), QStringLiteral("Oidwright"));
    // Only the user's own file: a system-wide default must not look like the
    // user's last folder.
    s->setFallbacksEnabled(false);
    return s;
}
std::unique_ptr<QSettings> serversettings(const QString &file)
{
    std::unique_ptr<QSettings> s;
    if (!file.isEmpty())
        s = std::make_unique<QSettings>(file, QSettings::IniFormat);
    else
        s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Zelquor"),
                                        QStringLiteral("Orvane Network Monitor"));
    // Applies to the given file as well as to the system-wide one: "exepath" is then looked up as
    // "Server/Core/exepath".
    s->beginGroup(QStringLiteral("Server/Core"));
    return s;
}
#endif

} // namespace

TEditorSettings::TEditorSettings() = default;

TEditorSettings::TEditorSettings(const QString &importerfile, const QString &serverfile)
    : fimporterfile(importerfile), fserverfile(serverfile)
{
}

QString TEditorSettings::readexepath() const
{
    return serversettings(fserverfile)->value(QStringLiteral("exepath")).toString();
}

// Judged by the stored values: a key or file that is there but holds none counts as missing.
bool TEditorSettings::importerkeyexists() const
{
    return !importersettings(fimporterfile)->allKeys().isEmpty();
}

QString TEditorSettings::readimporter(const QString &value) const
{
    return importersettings(fimporterfile)->value(value).toString();
}

// A missing value reads as empty, so writing an empty text over it stores nothing. A changed value
// is written out at the latest when the QSettings object is destroyed on return.
void TEditorSettings::writeimporter(const QString &value, const QString &text) const
{
    auto s = importersettings(fimporterfile);
    if (s->value(value).toString() != text)
        s->setValue(value, text);
}

} // namespace oidwright
