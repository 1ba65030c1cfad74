#include "cli/arguments.h"

#include <algorithm>
#include <ranges>

namespace oidcli {

namespace {

// Parses the first `count` arguments of `line`; with `valueafter`, a plain
// word follows them, so that a value option at their end has its value.
bool parses(QCommandLineParser &parser, const QStringList &line, qsizetype count, bool valueafter)
{
    QStringList words{QStringLiteral("oidwright-cli")}; // parse() skips the program name
    words += line.first(count);
    if (valueafter)
        words << QStringLiteral("value");
    return parser.parse(words);
}

} // namespace

// QCommandLineParser tells that a line is wrong but not which argument is:
// its errorText() keeps the last value error ahead of any unknown option,
// and names unknown options without their "=VALUE". Our messages name the
// first faulty argument as written. That argument is the last one of the
// shortest beginning of the line that fails when a plain word follows it
// (the word keeps a value option at the end from missing its value). Every
// longer beginning fails too, so a binary search over the lengths finds it.
// When even the whole line with the word parses, the fault is the last
// argument's missing value.
//
// Help words are not registered with the parser, so it reports them like
// unknown options; each one found is taken out of the line (it takes no
// value and ends no options, so the rest reads the same) and the search goes
// on behind it. Single-dash words other than "-" are read as compacted short
// options, of which there are none: every one is unknown, and "-output" is
// not taken for "--output" as the long-option mode would.
targuments readarguments(QCommandLineParser &parser, const QStringList &args, const QStringList &helpwords,
                         bool helpstops)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    targuments result;
    QStringList line = args;
    qsizetype good = 0; // the first `good` arguments of line parse
    while (!parses(parser, line, line.size(), false)) {
        const auto lengths = std::views::iota(good + 1, line.size() + 1);
        const auto failing = std::ranges::partition_point(
            lengths, [&](qsizetype count) { return parses(parser, line, count, true); });
        if (failing == lengths.end()) {
            result.error = QStringLiteral("option %1 needs a value").arg(line.last());
            return result;
        }
        const qsizetype at = *failing - 1;
        const QString arg = line.at(at);
        if (helpwords.contains(arg)) {
            result.help = true;
            if (helpstops)
                return result;
            line.removeAt(at);
            good = at;
            continue;
        }
        parses(parser, line, at + 1, true);
        if (parser.unknownOptionNames().isEmpty()) // a value given to an option that takes none
            result.error = QStringLiteral("option %1 takes no value").arg(arg.left(arg.indexOf(u'=')));
        else
            result.error = QStringLiteral("unknown option \"%1\"").arg(arg);
        return result;
    }
    return result;
}

} // namespace oidcli
