// The oidwright program: options and the start without a display, run as a
// process; and the settings in their native places.
#include "editortesthelpers.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

using namespace oidwright;
using namespace editortest;

#ifdef OIDWRIGHT_EXE

namespace {

// The result of one run. A code of -1 means that the process did not start or did not finish in
// time, -2 that it crashed; other values are its own exit status.
struct trun {
    int code = -1;
    QString out, err;
};

trun run(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OIDWRIGHT_EXE), arguments);
    trun r;
    // Also false when the program could not be started. Then, as after 20 seconds without an end,
    // r goes back with code -1 and empty output.
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waits for the killed process to end, since a QProcess should not be destroyed while its
        // process still runs.
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// No display of any kind.
QProcessEnvironment headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run may set it to a platform such as offscreen, which needs
    // no display and would let the program start.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace

TEST(Program, HelpAndVersionNeedNoDisplay)
{
    const trun help = run({"--help"}, headless());
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: oidwright [LIBRARY]\n"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("oidwright-cli")));
    // The layout of oidwright-cli --help, with the exit statuses.
    EXPECT_TRUE(help.out.contains(QStringLiteral("\n       oidwright --help | --version\n")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("\n  -h, --help          show this help and exit\n")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("\nExit status:\n  0  the window was closed\n")));
    const trun version = run({"--version"}, headless());
    EXPECT_EQ(version.code, 0);
    // Compared as a whole, so nothing else may be printed beside the version.
    EXPECT_EQ(version.out, QStringLiteral("oidwright 3.5.6\n"));
}

TEST(Program, WithoutADisplaySaysSoInOneLine)
{
    QProcessEnvironment env = headless();
    const trun r = run({}, env);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    // Exactly one line break, so the message is a single line.
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("oidwright-cli"))) << r.err.toStdString();
    // An X display whose socket does not exist is no display either.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876"));
    const trun x = run({}, env);
    // Status 1, and not the -2 of a crash: the program has to notice the dead display itself
    // before Qt aborts over it.
    EXPECT_EQ(x.code, 1);
    EXPECT_TRUE(x.err.contains(QStringLiteral("oidwright-cli"))) << x.err.toStdString();
}

#endif

TEST(Settings, NativePlacesAreTheUserAndSystemConfigurationFolders)
{
    ensureapplication();
    const QString user = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString system = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // Without this folder the paths below would begin at the root of the file system.
    ASSERT_FALSE(user.isEmpty());
    QDir().mkpath(system + QStringLiteral("/Zelquor"));
    {
        // QSettings writes its changes out when it is destroyed at the latest. The inner block
        // ends its life, so the file is complete before TEditorSettings reads it.
        QSettings server(system + QStringLiteral("/Zelquor/Orvane Network Monitor.conf"), QSettings::IniFormat);
        server.setValue(QStringLiteral("Server/Core/exepath"), QStringLiteral("/opt/orvane"));
    }
    TEditorSettings settings;
    EXPECT_EQ(settings.readexepath(), QStringLiteral("/opt/orvane"));
    // Holds only if no earlier run left its settings behind, hence the removal at the end.
    EXPECT_FALSE(settings.importerkeyexists());
    settings.writeimporter(QStringLiteral("mibpath"), QStringLiteral("/mibs/"));
    EXPECT_TRUE(settings.importerkeyexists());
    EXPECT_EQ(settings.readimporter(QStringLiteral("mibpath")), QStringLiteral("/mibs/"));
    // The file is there while settings still exists, so writing does not wait for the destructor.
    EXPECT_TRUE(QFile::exists(user + QStringLiteral("/Zelquor/Oidwright.conf")));
    QFile::remove(user + QStringLiteral("/Zelquor/Oidwright.conf"));
    QFile::remove(system + QStringLiteral("/Zelquor/Orvane Network Monitor.conf"));
}
