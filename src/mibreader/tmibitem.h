#pragma once
// Lexical items of the MIB reader, the reserved word table and the small text
// operations the lexer and the parsers share. Positions are 1-based indexes
// of UTF-16 code units (QString index + 1).

#include "common/asciicase.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>

enum TLexicalItem {
    liType,                 // type reference (upper-case first letter, after correction)
    liIdentifier,           // value reference (lower-case first letter, after correction)
    liComment,              // comment or ASN.1 tag; consumed, never returned
    liEmpty,                // not produced
    liNumber,               // decimal number, or a quoted hexadecimal/binary number
    liReal,                 // not produced
    liBString,              // not produced
    liHString,              // quoted hex or binary string: empty, or too wide for a number (text: the digits)
    liCString,              // double-quoted string
    liLeftVersionBrackets,  // [[
    liRightVersionBrackets, // ]]
    liRange,                // ..
    liAssignment,           // ::=
    liEllipsis,             // ...
    liCharakter,            // one punctuation character
    liReservedWord,         // a word of the reserved word table
    liError,                // not produced
    liEnd                   // end of the text (returned again on every further call)
};

enum TReservedKind {
    rkNone, rkABSENT, rkABSTRACTSYNTAX, rkALL, rkAPPLICATION, rkAUTOMATIC, rkBEGIN, rkBIT,
    rkBMPString, rkBOOLEAN, rkBY, rkCHARACTER, rkCHOICE, rkCLASS, rkCOMPONENT, rkCOMPONENTS,
    rkCONSTRAINED, rkCONTAINING, rkDEFAULT, rkDEFINITIONS, rkEMBEDDED, rkENCODED, rkEND,
    rkENUMERATED, rkEXCEPT, rkEXPLICIT, rkEXPORTS, rkEXTENSIBILITY, rkEXTERNAL, rkFALSE,
    rkFROM, rkGeneralizedTime, rkGeneralString, rkGraphicString, rkIA5String, rkIDENTIFIER,
    rkIMPLICIT, rkIMPLIED, rkIMPORTS, rkINCLUDES, rkINSTANCE, rkINTEGER, rkINTERSECTION,
    rkISO646String, rkMAX, rkMIN, rkMINUSINFINITY, rkNULL, rkNumericString, rkOBJECT,
    rkObjectDescriptor, rkOCTET, rkOF, rkOPTIONAL, rkPATTERN, rkPDV, rkPLUSINFINITY,
    rkPRESENT, rkPrintableString, rkPRIVATE, rkREAL, rkRELATIVEOID, rkSEQUENCE, rkSET,
    rkSIZE, rkSTRING, rkT61String, rkTAGS, rkTeletexString, rkTRUE, rkTYPEIDENTIFIER,
    rkUNION, rkUNIQUE, rkUNIVERSAL, rkUniversalString, rkUTCTime, rkUTF8String,
    rkVideotexString, rkVisibleString, rkWITH, rkMacro
};

// One lexical item. The caller owns the record; each kind of item writes only
// some fields and leaves the others as the previous item left them. The text
// is a view into the reader's source, valid while the reader keeps that
// source (until the next load): an item costs no copy of its characters, and
// the parsers make a QString only of what they keep.
struct tmibitem {
    TLexicalItem kind = liEnd;
    QStringView text;
    qint64 number = 0;
    QChar charakter;
    TReservedKind reserved = rkNone;
    long double floatnumber = 0; // never written by the lexer
};

// The item is the punctuation character c.
inline bool ispunct(const tmibitem &item, char16_t c)
{
    return item.kind == liCharakter && item.charakter == QChar(c);
}

// The item is the reserved word of kind k.
inline bool isreserved(const tmibitem &item, TReservedKind k)
{
    return item.kind == liReservedWord && item.reserved == k;
}

// One row of the reserved word table.
struct treservedrow {
    const char16_t *spelling;
    bool ignorecase;
    TReservedKind kind;
};

// The 88 rows of the reserved word table, in table order.
extern const treservedrow reservedwords[88];

// Kind of the first table row that matches word (exact-case rows as written,
// ignore-case rows by ASCII upper case); rkNone when none does.
TReservedKind reservedkindof(QStringView word);

// Exact comparison with a word literal, whose length is known at compile
// time: the lengths are compared first, and no length is counted at run time.
template <std::size_t N>
inline bool sameword(QStringView s, const char16_t (&w)[N])
{
    return s.size() == qsizetype(N - 1) && std::equal(w, w + N - 1, s.utf16());
}

// The same, ignoring the case of ASCII letters.
template <std::size_t N>
inline bool samewordignorecase(QStringView s, const char16_t (&w)[N])
{
    if (s.size() != qsizetype(N - 1))
        return false;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (asciicase::upper(s.utf16()[i]) != asciicase::upper(w[i]))
            return false;
    }
    return true;
}

// True when text from position p on begins with s (exact case).
bool matchat(QStringView s, QStringView text, qsizetype p);
// Characters of text from position a to b, both included, clipped to the text.
QString copyrange(const QString &text, qsizetype a, qsizetype b);
// First position at or after p where sub occurs in text; 0 when none.
qsizetype posfrom(QStringView sub, QStringView text, qsizetype p);
QChar upcasechar(QChar c);
QChar lowcasechar(QChar c);
// Upper-cases the ASCII letters of s in place.
void upperinplace(QString &s);
// True when s reads as a 32-bit integer: optional leading spaces, optional
// sign, decimal digits or hex introduced by "$", "x", "X", "0x" or "0X".
bool isinteger(QStringView s);
// The value of a text for which isinteger holds (0 otherwise); hexadecimal
// up to 32 bits wraps into the signed range.
qint32 strtoint32(QStringView s, bool *ok = nullptr);
// Replaces every occurrence of from by to (exact case).
QString replaceall(const QString &s, const QString &from, const QString &to);
// Lines split at CR LF, CR or LF, each trimmed of codes up to 32 at both ends,
// joined with one blank.
QString joinlines(const QString &s);
// A type line, "name=typ" with "|sub" unless sub is empty (a clause's
// SYNTAX, a SEQUENCE or CHOICE element): its length, and the line written
// at d, which has room for it; returns the end of what was written.
inline qsizetype typelinesize(QStringView name, QStringView typ, QStringView sub)
{
    return name.size() + 1 + typ.size() + (sub.isEmpty() ? 0 : 1 + sub.size());
}
inline QChar *writetypeline(QChar *d, QStringView name, QStringView typ, QStringView sub)
{
    d = std::copy(name.begin(), name.end(), d);
    *d++ = u'=';
    d = std::copy(typ.begin(), typ.end(), d);
    if (!sub.isEmpty()) {
        *d++ = u'|';
        d = std::copy(sub.begin(), sub.end(), d);
    }
    return d;
}
// Writes joinlines(s) at d, which has room for s.size() characters (the
// result is never longer), and returns the end of what it wrote.
QChar *writejoinedlines(QChar *d, QStringView s);
