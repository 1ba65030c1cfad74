/*
 * Handles the options that need no window, checks for a display, then creates the application
 * object and the main window and runs the event loop. The order matters: everything before
 * QApplication has to work without a display.
 */
#include "editor/teditorapp.h"

#include "common/display.h"
#include "editor/tform1.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef OIDWRIGHT_VERSION
// Stands in when the build does not define the version.
#define OIDWRIGHT_VERSION "unknown"
#endif

namespace oidwright {

namespace {

const char *const helptext =
    "Usage: oidwright [LIBRARY]\n"
    "       oidwright --help | --version\n"
    "\n"
    "Opens the Oidwright window, in which MIB files are imported into an OID\n"
    "library for the Orvane Network Monitor, reviewed, edited and saved.\n"
    "LIBRARY is an .oidlib file to open at start.\n"
    "\n"
    "Options:\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Environment:\n"
    "  OIDWRIGHT_HOME      replaces the program folder, where stdmib/ and\n"
    "                      replacelist.txt are looked for\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed\n"
    "  1  there is no display to show the window on\n"
    "\n"
    "Without a display, import with the command-line importer oidwright-cli.\n";

} // namespace

int runoidwright(int argc, char **argv)
{
    // Scans the raw arguments, as no Qt object exists yet. The first option recognised decides and
    // ends the program; "--" stops the scan, so a "--help" after it is not taken as an option.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(helptext, stdout);
            return EXIT_SUCCESS;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("oidwright %s\n", OIDWRIGHT_VERSION);
            return EXIT_SUCCESS;
        }
    }
    // Asked before QApplication is constructed, which would abort the process if it could not
    // reach a display.
    if (common::nodisplay()) {
        std::fputs("oidwright: no display to show the window on (DISPLAY and WAYLAND_DISPLAY name none); "
                   "import without a window with oidwright-cli (oidwright-cli --help).\n",
                   stderr);
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelquor"));
    QCoreApplication::setApplicationName(QStringLiteral("Oidwright"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OIDWRIGHT_VERSION));
    // Ties the window to its menu entry and icon on the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.zelquor.Oidwright"));
    TForm1 form;
    // Centred on the screen, and never larger than it.
    if (const QScreen *screen = form.screen()) {
        const QRect free = screen->availableGeometry();
        // At most 95 percent of the free area in each direction: 1824 by 1026 on a free area of
        // 1920 by 1080. The resize comes before the move, which centres by the new size.
        form.resize(form.size().boundedTo(free.size() * 0.95));
        form.move(free.center() - form.rect().center());
    }
    form.show();
    // Taken from Qt and not from argv, so options that QApplication handles itself, such as
    // -platform, are already gone. The program's name is still the first element.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAll(QStringLiteral("--"));
    form.openstartfile(arguments);
    return app.exec();
}

} // namespace oidwright
