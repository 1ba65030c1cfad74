#pragma once
// The oidwright program: options, the display check and the window's run.

namespace oidwright {

// Runs the program: --help and --version print and end without a window;
// without a display it says so and names oidwright-cli; otherwise it shows
// the main window, opening the library named by the first argument.
int runoidwright(int argc, char **argv);

} // namespace oidwright
