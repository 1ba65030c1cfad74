#pragma once
// The decimal form of an integer, as QString::number writes it, built in a
// caller's buffer instead of a new string.

#include <QStringView>
#include <QtGlobal>

namespace textfile {

// The digits of v, with "-" before a negative value, held in `digits` (room
// for 19 digits and a sign).
inline QStringView decimal(qint64 v, char16_t (&digits)[20])
{
    qsizetype i = 20;
    // Negated as unsigned, so that the lowest value needs no special case.
    quint64 magnitude = v < 0 ? 0 - quint64(v) : quint64(v);
    do {
        digits[--i] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0)
        digits[--i] = u'-';
    return QStringView(digits + i, 20 - i);
}

} // namespace textfile
