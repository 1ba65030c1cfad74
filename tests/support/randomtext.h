#pragma once
// Random test texts from a seeded generator: the same texts on every run,
// made only of the characters a rule cares about. Repeating a character in
// the alphabet makes it more frequent.

#include <QRandomGenerator>
#include <QString>
#include <string_view>

namespace testsupport {

// A text of 0 to maxlength - 1 characters, each drawn from `alphabet`.
inline QString randomtext(QRandomGenerator &random, int maxlength, std::u16string_view alphabet)
{
    const int length = random.bounded(maxlength);
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(alphabet[random.bounded(int(alphabet.size()))]);
    return text;
}

} // namespace testsupport
