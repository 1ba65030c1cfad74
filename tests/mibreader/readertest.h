#pragma once
// Helpers shared by the reader tests.

#include "mibreader/tmibfile.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(QStringView s, std::ostream *os)
{
    *os << '"' << s.toString().toStdString() << '"';
}

// Compact form of an item for item-sequence tables.
inline QString describe(const tmibitem &item)
{
    switch (item.kind) {
    case liType: return "T:" + item.text.toString();
    case liIdentifier: return "I:" + item.text.toString();
    case liNumber: return "N:" + QString::number(item.number);
    case liHString: return "H:" + item.text.toString();
    case liCString: return "S:" + item.text.toString();
    case liLeftVersionBrackets: return "[[";
    case liRightVersionBrackets: return "]]";
    case liRange: return "..";
    case liAssignment: return "::=";
    case liEllipsis: return "...";
    case liCharakter: return QString(item.charakter);
    case liReservedWord: return "R:" + item.text.toString();
    case liEnd: return "END";
    default: return "?" + QString::number(int(item.kind));
    }
}

// Every item of a text up to and including the first liEnd, joined by blanks.
inline QString lexall(tmibfile &reader, int limit = 200)
{
    QStringList out;
    tmibitem item;
    for (int i = 0; i < limit; ++i) {
        reader.nextitem(item);
        out << describe(item);
        if (item.kind == liEnd)
            break;
    }
    return out.join(u' ');
}

// Position just past the first occurrence of marker in the reader's source;
// "<end>" stands for the position after the last character.
inline int posafter(const tmibfile &reader, const QString &marker)
{
    if (marker == u"<end>")
        return int(reader.source().size()) + 1;
    const qsizetype i = reader.source().indexOf(marker);
    EXPECT_GE(i, 0) << "marker not in source: " << marker.toStdString();
    return int(i + marker.size()) + 1;
}

// Position of the first occurrence of marker itself.
inline int posat(const tmibfile &reader, const QString &marker)
{
    return int(reader.source().indexOf(marker)) + 1;
}

// Runs f and expects a parse error with the message and position.
inline void expectparseerror(const std::function<void()> &f, const QString &message, int position,
                             const QString &filename = QString())
{
    try {
        f();
        ADD_FAILURE() << "no parse error, expected: " << message.toStdString();
    } catch (const eparseexception &e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.position(), position);
        if (!filename.isNull()) {
            EXPECT_EQ(e.filename(), filename);
        }
    }
}

// A module around body lines.
inline QString module(const QString &body)
{
    return "TEST-MIB DEFINITIONS ::= BEGIN\r\n" + body + "\r\nEND\r\n";
}
