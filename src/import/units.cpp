/*
 * Turns an object's name into display units by matching a fixed, case-sensitive token table. The
 * name is scanned once for where each token first occurs, then table order, not position in the
 * name, picks the winner. That token is cut from the name, and what remains decides between the
 * plain and the per-second columns. The tables are built on the first call and only read
 * afterwards.
 */
#include "import/units.h"

#include "common/asciicase.h"

#include <iterator>

namespace mibimport {

tunitguess guessUnit(const QString &objectname)
{
    // A unit token and what it implies, as it is and when the rest of the
    // name holds "PerSec". Unit texts are literals: no allocation per object.
    struct ttoken {
        const char16_t *text;
        QString units, unitspersecond;
        tunitclass unitclass, classpersecond;
        QString scale;
        bool multiply;
    };
    static const QString one = QStringLiteral("1");
    static const QString bytes = QStringLiteral("bytes"), bytespersecond = QStringLiteral("bytes/second");
    // Order matters: "MBytes" and "KBytes" contain "Bytes", so they must stand before it or their
    // scale of 1048576 or 1024 would be lost.
    static const ttoken tokens[] = {
        {u"MBytes", bytes, bytespersecond, tunitclass::bytes, tunitclass::custom, QStringLiteral("1048576"), true},
        {u"Megabytes", bytes, bytespersecond, tunitclass::bytes, tunitclass::custom, QStringLiteral("1048576"), true},
        {u"KBytes", bytes, bytespersecond, tunitclass::bytes, tunitclass::custom, QStringLiteral("1024"), true},
        {u"Kilobytes", bytes, bytespersecond, tunitclass::bytes, tunitclass::custom, QStringLiteral("1024"), true},
        {u"Bytes", bytes, bytespersecond, tunitclass::bytes, tunitclass::custom, one, false},
        {u"Length", QStringLiteral("length"), QStringLiteral("length/second"), tunitclass::custom, tunitclass::custom,
         one, false},
        {u"SecPer", QStringLiteral("seconds"), QStringLiteral("seconds"), tunitclass::custom, tunitclass::custom, one,
         false},
        {u"Percent", QStringLiteral("%"), QStringLiteral("%/second"), tunitclass::percent, tunitclass::percent, one,
         false},
        {u"KBPerSec", QStringLiteral("kbytes/sec"), QStringLiteral("kbytes/sec"), tunitclass::custom,
         tunitclass::custom, one, false},
    };
    // A name without a token.
    static const ttoken none = {u"", QStringLiteral("#"), QStringLiteral("#/second"), tunitclass::custom,
                                tunitclass::custom, one, false};

    constexpr std::size_t tokencount = std::size(tokens);

    tunitguess g;
    g.indicator = objectname;
    // The first token in list order that occurs at all, at its first
    // occurrence: one pass records where each token first occurs.
    qsizetype first[tokencount];
    std::fill(std::begin(first), std::end(first), qsizetype(-1));
    const QStringView name(objectname);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // These are the first letters of the tokens; a token added with another initial is never
        // found unless its letter is added here.
        if (c != u'M' && c != u'K' && c != u'B' && c != u'L' && c != u'S' && c != u'P')
            continue;
        for (std::size_t k = 0; k < tokencount; ++k) {
            if (first[k] < 0 && tokens[k].text[0] == c && name.mid(i).startsWith(QStringView(tokens[k].text)))
                first[k] = i;
        }
    }
    const ttoken *found = &none;
    for (std::size_t k = 0; k < tokencount; ++k) {
        if (first[k] >= 0) {
            // The position found in objectname still fits, as indicator is an unchanged copy until
            // this one removal.
            g.indicator.remove(first[k], QStringView(tokens[k].text).size());
            found = &tokens[k];
            break;
        }
    }
    // Tested after the removal: "ifMBytesPerSec" becomes "ifPerSec" and gets bytes/second with
    // scale 1048576, while "diskKBPerSec" becomes "disk" and takes the plain column, which for
    // that token equals the per-second one.
    const bool persecond = g.indicator.contains(u"PerSec");
    g.units = persecond ? found->unitspersecond : found->units;
    g.unitclass = persecond ? found->classpersecond : found->unitclass;
    g.scale = found->scale;
    g.multiply = found->multiply;
    return g;
}

} // namespace mibimport
