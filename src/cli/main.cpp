#include "cli/cli.h"
#include "platform/heap.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    platform::tuneheap();
    QStringList args;
#ifdef Q_OS_LINUX
    // No application object: the importer runs no event loop, and setting one
    // up is a noticeable part of a short run. Arguments are UTF-8 here, and
    // the program folder is found through /proc.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
#else
    // Elsewhere (Windows passes the command line in UTF-16) the application
    // object is what reads the arguments and the program's place.
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    args = QCoreApplication::arguments().mid(1);
#endif
    QTextStream out(stdout);
    QTextStream err(stderr);
    return oidcli::runcli(args, oidcli::programfolder(), out, err, isatty(fileno(stderr)) != 0, true);
}
