#include "splitter/removecomments.h"

namespace modcleaver {

QRegularExpression lineexpression(const QString &pattern, bool ignorecase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (ignorecase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QStringLiteral("(*ANYCRLF)") + pattern, options);
}

QString RemoveComments(const QString &text)
{
    // "[^\r]*" stops at the CR of a CR LF and "$" matches right before it, so
    // the line break stays.
    static const QRegularExpression lineComment = lineexpression(QStringLiteral("--[^\\r]*$"));
    // The class reads "neither /, ^ nor *": a block comment with any of them
    // inside is left in the text, which is how modules have always been cut.
    static const QRegularExpression blockComment = lineexpression(QStringLiteral("/\\*[^/^\\*]*\\*/"));

    QString out = text;
    out.replace(lineComment, QString());
    out.replace(blockComment, QString());
    return out;
}

} // namespace modcleaver
