#pragma once
// Case rules of the product: where texts are compared or converted without
// regard to case, only the ASCII letters A to Z / a to z change.

#include <QChar>
#include <QString>
#include <QStringView>

namespace asciicase {

constexpr char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
constexpr char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
inline QChar upper(QChar c) { return QChar(upper(c.unicode())); }
inline QChar lower(QChar c) { return QChar(lower(c.unicode())); }

inline QString toUpper(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = upper(s[i]);
    return out;
}

inline QString toLower(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = lower(s[i]);
    return out;
}

// <0, 0, >0 comparing code units after folding ASCII letters to upper case.
inline int compare(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upper(a[i].unicode()), y = upper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool equals(QStringView a, QStringView b)
{
    return a.size() == b.size() && compare(a, b) == 0;
}

// Hash key for case-blind look-ups: the ASCII upper-case form.
inline QString key(QStringView s) { return toUpper(s); }

} // namespace asciicase
