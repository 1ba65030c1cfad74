#pragma once
// Test texts made of every sequence of up to `length` pieces, without
// repeats: a small alphabet of the pieces that matter gives every case of a
// text rule, including its starts and ends.

#include <QStringList>

namespace testsupport {

inline QStringList textcombinations(const QStringList &pieces, int length)
{
    QStringList texts = {""};
    for (int len = 0; len < length; ++len) {
        const QStringList prev = texts;
        for (const QString &t : prev)
            for (const QString &p : pieces)
                texts << t + p;
    }
    texts.removeDuplicates();
    return texts;
}

} // namespace testsupport
