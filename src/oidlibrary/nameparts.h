#pragma once
// An entry's name holds Agent, Group and Name joined by "|". The tree, the
// editor panel and the web page all split it the same way, here.

#include <QString>
#include <QStringView>

// The longest remainder taken after a "|".
inline constexpr qsizetype maxnameremainder = 1024;

// The three texts of a name as views into it.
struct TNameViews {
    QStringView agent;
    QStringView group;
    QStringView name;
};

// Agent is everything before the first "|"; of the rest (at most
// maxnameremainder characters) Group is everything before the next "|" and
// Name everything after it, further "|" included. Without "|" all three are
// the whole name; with one, Group and Name are both the second part.
inline TNameViews splitnameviews(QStringView full)
{
    const qsizetype first = full.indexOf(u'|');
    if (first < 0)
        return {full, full, full};
    const QStringView rest = full.mid(first + 1).left(maxnameremainder);
    const qsizetype second = rest.indexOf(u'|');
    if (second < 0)
        return {full.left(first), rest, rest};
    return {full.left(first), rest.left(second), rest.mid(second + 1)};
}

// The same texts as copies.
struct TNameParts {
    QString agent;
    QString group;
    QString name;
};

inline TNameParts splitname(QStringView full)
{
    const TNameViews v = splitnameviews(full);
    return {v.agent.toString(), v.group.toString(), v.name.toString()};
}
