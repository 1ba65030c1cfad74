/*
 * Checks what comment removal leaves of a MIB text, and how patterns built by lineexpression treat
 * line breaks. The first test runs a table of small texts through RemoveComments. The second
 * matches "^" and "$" against the different line endings directly.
 */
#include "splitter/removecomments.h"
#include "splittertesthelpers.h"

#include <gtest/gtest.h>

using modcleaver::RemoveComments;
using splittertest::crlf;

TEST(RemoveComments, TableOfComments)
{
    struct row {
        const char *what;
        const char *input;    // "\n" stands for CR LF
        const char *expected; // likewise
    };
    const row rows[] = {
        {"line comment, break stays", "a -- b\nc\n", "a \nc\n"},
        {"whole-line comment", "-- x\ny\n", "\ny\n"},
        {"header inside a comment", "-- FOO-MIB DEFINITIONS ::= BEGIN\nEND\n", "\nEND\n"},
        {"quoted -- cuts the string and its closing quote", "DESCRIPTION \"a -- b\"\n  ::= { x 1 }\n",
         "DESCRIPTION \"a \n  ::= { x 1 }\n"},
        {"runs of dashes", "a ---- b -- c\n", "a \n"},
        {"single dash stays", "a - b\n", "a - b\n"},
        {"comment on the last line without a break", "a\nb -- c", "a\nb "},
        {"comment after END", "END -- end of module\n", "END \n"},
        {"block comment", "a /* b */ c\n", "a  c\n"},
        {"block comment over lines goes with its breaks", "a /* b\nc */ d\n", "a  d\n"},
        {"two block comments on one line", "/* a */x/* b */\n", "x\n"},
        {"block comment with an asterisk stays", "x /* a * b */ y\n", "x /* a * b */ y\n"},
        {"block comment with a slash stays", "x /* a/b */ y\n", "x /* a/b */ y\n"},
        {"block comment with a caret stays", "x /* a^b */ y\n", "x /* a^b */ y\n"},
        {"line comments go first, so -- inside a block cuts it", "/* a -- b */ c\nd\n", "/* a \nd\n"},
        {"unclosed block comment stays", "a /* b\nc\n", "a /* b\nc\n"},
        {"nothing to remove", "FOO DEFINITIONS ::= BEGIN\nEND\n", "FOO DEFINITIONS ::= BEGIN\nEND\n"},
        {"empty text", "", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Both sides go through crlf, so a lost or doubled CR fails the row too.
        EXPECT_EQ(RemoveComments(crlf(r.input)), crlf(r.expected));
    }
}

TEST(RemoveComments, LineExpressionSeesEveryLineBreak)
{
    // "$" must match before CR, LF and CR LF alike and at the very end.
    const QRegularExpression re = modcleaver::lineexpression(QStringLiteral("x$"));
    for (const char *text : {"x\r\n", "x\r", "x\n", "x"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(re.match(QString::fromLatin1(text)).hasMatch());
    }
    // The "y" stands between "x" and the line break, so "$" has no place to match.
    EXPECT_FALSE(re.match(QStringLiteral("xy\r\n")).hasMatch());
    const QRegularExpression caseless = modcleaver::lineexpression(QStringLiteral("^end$"), true);
    EXPECT_TRUE(caseless.match(QStringLiteral("a\r\nEND\r\nb")).hasMatch());
    // Without the second argument case counts, so "END" is no match for "^end$".
    EXPECT_FALSE(modcleaver::lineexpression(QStringLiteral("^end$")).match(QStringLiteral("a\r\nEND\r\nb")).hasMatch());
}
