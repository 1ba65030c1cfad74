#pragma once
// The splitter's regular expressions. It works on the text with them and
// never reads it as ASN.1.

#include <QRegularExpression>
#include <QString>

namespace modcleaver {

// A multi-line expression in which "^" and "$" see CR, LF and CR LF alike as
// a line break ("$" also matches at the end of the text). PCRE2 knows only LF
// unless told otherwise, hence the (*ANYCRLF) put in front of the pattern.
QRegularExpression lineexpression(const QString &pattern, bool ignorecase = false);

// The text without "--" comments (each to the end of its line; the line break
// stays, and a "--" inside a quoted string counts too) and without block
// comments "/* ... */" that hold no "/", "^" or "*" between their delimiters.
// Expects CR LF line breaks, as the file reader delivers them.
QString RemoveComments(const QString &text);

} // namespace modcleaver
