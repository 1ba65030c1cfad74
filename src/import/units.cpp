#include "import/units.h"

#include "common/asciicase.h"

#include <iterator>

namespace mibimport {

tunitguess guessUnit(const QString &objectname)
{
    enum tokenkind { mega, kilo, plain, length, secper, percent, kbpersec };
    struct token {
        const char16_t *text;
        tokenkind kind;
    };
    static const token tokens[] = {
        {u"MBytes", mega}, {u"Megabytes", mega}, {u"KBytes", kilo}, {u"Kilobytes", kilo},
        {u"Bytes", plain}, {u"Length", length}, {u"SecPer", secper}, {u"Percent", percent},
        {u"KBPerSec", kbpersec},
    };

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
        if (c != u'M' && c != u'K' && c != u'B' && c != u'L' && c != u'S' && c != u'P')
            continue;
        for (std::size_t k = 0; k < tokencount; ++k) {
            if (first[k] < 0 && tokens[k].text[0] == c && name.mid(i).startsWith(QStringView(tokens[k].text)))
                first[k] = i;
        }
    }
    const token *found = nullptr;
    for (std::size_t k = 0; k < tokencount; ++k) {
        if (first[k] >= 0) {
            g.indicator.remove(first[k], QStringView(tokens[k].text).size());
            found = &tokens[k];
            break;
        }
    }
    // Unit texts are literals: no allocation per object.
    const bool persecond = g.indicator.contains(u"PerSec");
    const tunitclass byteclass = persecond ? tunitclass::custom : tunitclass::bytes;
    const QString bytes = persecond ? QStringLiteral("bytes/second") : QStringLiteral("bytes");
    if (!found) {
        g.units = persecond ? QStringLiteral("#/second") : QStringLiteral("#");
        g.unitclass = tunitclass::custom;
        return g;
    }
    switch (found->kind) {
    case mega:
        g.units = bytes;
        g.unitclass = byteclass;
        g.scale = QStringLiteral("1048576");
        g.multiply = true;
        break;
    case kilo:
        g.units = bytes;
        g.unitclass = byteclass;
        g.scale = QStringLiteral("1024");
        g.multiply = true;
        break;
    case plain:
        g.units = bytes;
        g.unitclass = byteclass;
        break;
    case length:
        g.units = persecond ? QStringLiteral("length/second") : QStringLiteral("length");
        g.unitclass = tunitclass::custom;
        break;
    case secper:
        g.units = QStringLiteral("seconds");
        g.unitclass = tunitclass::custom;
        break;
    case percent:
        g.units = persecond ? QStringLiteral("%/second") : QStringLiteral("%");
        g.unitclass = tunitclass::percent;
        break;
    case kbpersec:
        g.units = QStringLiteral("kbytes/sec");
        g.unitclass = tunitclass::custom;
        break;
    }
    return g;
}

} // namespace mibimport
