#pragma once
// Runs oidwright-cli's command line in the test process and keeps what it
// printed.

#include "cli/cli.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace clitest {

struct tresult {
    int code = -1;
    QString out;
    QString err;
};

// args without the program name; program: the folder taken for the
// program's own (stdmib/, replacelist.txt).
inline tresult runcli(const QStringList &args, const QString &program)
{
    tresult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = oidcli::runcli(args, program, out, err, false);
    out.flush();
    err.flush();
    return r;
}

} // namespace clitest
