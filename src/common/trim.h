#pragma once
// Trimming as the programs do it: every character up to code 32 counts as
// blank, control characters included.

#include <QString>

// The text without leading and trailing characters up to code 32.
inline QString trimControls(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}
