/*
 * Hands the command line, minus the program name, to runcli and returns its status; progress is
 * shown only when standard error is a terminal.
 */
#include "cli/cli.h"
#include "platform/heap.h"
#include "platform/simd.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    platform::tunesimd();
    platform::tuneheapforonerun();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return oidcli::runcli(QCoreApplication::arguments().mid(1), oidcli::programfolder(), out, err,
                          isatty(fileno(stderr)) != 0, true);
}
