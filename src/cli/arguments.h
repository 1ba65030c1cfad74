#pragma once
// A command's arguments read by QCommandLineParser, its faults said in
// oidwright-cli's own words.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace oidcli {

// What readarguments found.
struct targuments {
    QString error;     // the first fault in argument order ("unknown option ..."); empty when none
    bool help = false; // a help word stood among the options
};

// Reads `args` (without the program name and the command) with `parser`,
// which holds the command's options (no single-letter ones). `helpwords`
// are arguments that ask for help as written, with no value ("-h"); with
// `helpstops` nothing after the first one is read. When no error is
// returned, the parser holds the values and files of `args`.
targuments readarguments(QCommandLineParser &parser, const QStringList &args, const QStringList &helpwords,
                         bool helpstops);

} // namespace oidcli
