/*
 * Finds a type's element by a linear scan of its rows.
 */
#include "mibreader/tasntype.h"

int tasntype::findchoice(const QString &c) const
{
    for (qsizetype i = 0; i < choice.size(); ++i) {
        const QString &line = choice[i];
        const qsizetype eq = line.indexOf(u'=');
        // A row without "=" is all name; "ab=@integer" gives "ab".
        const QStringView name = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
        if (name == c)
            return int(i);
    }
    return -1;
}
