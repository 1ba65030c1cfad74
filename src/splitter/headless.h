#pragma once
// The program's entry: the window, or the split without one.

#include <QString>

class QTextStream;

namespace modcleaver {

// Exit statuses of "modcleaver --split FILE".
enum tsplitstatus : int {
    ssSplit = 0,    // the file was split
    ssNotSplit = 1, // nothing split: missing or unreadable file, one module, counts differ, a refused name
    ssFailed = 2,   // an error stopped the split after it began
};

// Analyses path and, when it can be split, splits it; writes the message
// box's lines to out and an error that stopped the reading to err.
int splitheadless(const QString &path, QTextStream &out, QTextStream &err);

// main(): parses the command line, then runs the window or splitheadless.
int runmodcleaver(int argc, char **argv);

} // namespace modcleaver
