#pragma once

#include <QFileInfo>
#include <QString>
#include <cstdlib>

namespace common {

// True when Qt's platform plugin will find no screen to show a window on:
// Qt would then end the program with a bare abort of its own, so a program
// checks this first and says what to do instead.
inline bool nodisplay()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return false;
#else
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return false; // chosen explicitly (offscreen, vnc, ...)
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return false;
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return true;
    // A local X display ":N" or ":N.S" has its socket in /tmp/.X11-unix.
    if (display[0] == ':') {
        const int number = std::atoi(display + 1);
        return !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
    }
    return false;
#endif
}

} // namespace common
