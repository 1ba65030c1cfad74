/*
 * Checks an OID entry's defaults, its reading from and writing to XML elements, its copying and
 * its direct output through a stream writer. Most tests build a small element tree in memory, pass
 * its root to loadfromxml or savetoxml and compare fields or children, so no XML text is parsed.
 * Reading is not a plain inverse of writing: for byte entries it derives units, scale and the
 * multiply flag anew. Those three fields are therefore checked separately from the other written
 * ones.
 */
#include "support/oidentries.h"
#include "oidlibrary/toiddata.h"
#include "xml/xmldocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// The parent creates the child and keeps it in its tree; the returned pointer is only for further
// filling and lasts no longer than the document.
TXMLItem *addchild(TXMLItem *parent, const QString &name, const QString &text = QString())
{
    TXMLItem *child = parent->New();
    child->SetName(name);
    child->SetText(text);
    return child;
}

// An entry read from an element holding the given (name, text) children.
TOidData readentry(const QList<std::pair<QString, QString>> &children)
{
    TECXMLParser doc;
    for (const auto &[name, text] : children)
        addchild(doc.Root(), name, text);
    // The entry starts with its creation defaults, so a field's final value shows whether reading
    // overwrote the default or left it.
    TOidData e;
    e.loadfromxml(doc.Root());
    return e;
}

// Passes through elements only, without making or parsing XML text. Escaping and line ending rules
// of the text form therefore play no part in the results.
TOidData roundtrip(const TOidData &source)
{
    TECXMLParser doc;
    source.savetoxml(doc.Root());
    TOidData e;
    e.loadfromxml(doc.Root());
    return e;
}

using testsupport::expectsamewrittenfields;

} // namespace

// Two defaults are easy to miss: scale is the text "1" rather than empty, and numbers are
// unsigned. Units are empty although the unit type is bytes; the word "Bytes" appears only once an
// entry has been read.
TEST(TOidData, DefaultsAtCreation)
{
    const TOidData e;
    EXPECT_EQ(e.name, QString());
    EXPECT_EQ(e.oid, QString());
    EXPECT_EQ(e.units, QString());
    EXPECT_EQ(e.max, 0);
    EXPECT_EQ(e.typ, vmAbsolute);
    EXPECT_EQ(e.indicator, QString());
    EXPECT_EQ(e.unittype, sutBytes);
    EXPECT_EQ(e.scale, QStringLiteral("1"));
    EXPECT_FALSE(e.scalemultiply);
    EXPECT_EQ(e.kind, mkDirect);
    EXPECT_EQ(e.description, QString());
    EXPECT_FALSE(e.usegetnext);
    EXPECT_FALSE(e.is64bit);
    EXPECT_TRUE(e.isunsigned);
    EXPECT_FALSE(e.isfloat);
    EXPECT_EQ(e.lookupname, QString());
    EXPECT_EQ(e.suffix, QString());
    EXPECT_EQ(e.intname, QString());
    EXPECT_EQ(e.device, QString());
    EXPECT_EQ(e.status, QString());
    EXPECT_EQ(e.hostalias, QString());
}

// These names are the texts stored in the type, unittype and kind children, so changing one would
// make existing files fall back to the default when read.
TEST(TOidData, IdentifiersOfTheEnumerations)
{
    EXPECT_EQ(valuemodename(vmAbsolute), u"vmAbsolute");
    EXPECT_EQ(valuemodename(vmDiff), u"vmDiff");
    EXPECT_EQ(valuemodename(vmString), u"vmString");
    EXPECT_EQ(valuemodename(vmTrap), u"vmTrap");
    EXPECT_EQ(unittypename(sutBytes), u"sutBytes");
    EXPECT_EQ(unittypename(sutPercent), u"sutPercent");
    EXPECT_EQ(unittypename(sutCustom), u"sutCustom");
    EXPECT_EQ(datakindname(mkDirect), u"mkDirect");
    EXPECT_EQ(datakindname(mkTable), u"mkTable");
}

// Both the order and the spelling of the children are pinned. Each field gets a value other than
// its default, so a child written from the wrong field or from a default would show.
TEST(TOidData, WritesSixteenChildrenInFileOrder)
{
    TOidData e;
    e.name = QStringLiteral("A|B|C");
    e.lookupname = QStringLiteral("oid.a.b.c");
    e.oid = QStringLiteral("1.3.6.1.0");
    e.typ = vmDiff;
    e.kind = mkTable;
    e.unittype = sutCustom;
    e.units = QStringLiteral("pkts");
    e.indicator = QStringLiteral("Packets");
    e.scale = QStringLiteral("8");
    e.scalemultiply = true;
    // Lies outside the 32-bit range, so a narrowing conversion on the way to text would change it.
    e.max = -9000000000LL;
    e.usegetnext = true;
    e.is64bit = true;
    e.isunsigned = false;
    e.isfloat = true;
    e.description = QStringLiteral("text");
    // Has no child in the expected list; the count of sixteen below proves that it is left out.
    e.hostalias = QStringLiteral("never written");

    TECXMLParser doc;
    e.savetoxml(doc.Root());
    const QList<std::pair<QString, QString>> expected = {
        {"name", "A|B|C"}, {"lookupname", "oid.a.b.c"}, {"oid", "1.3.6.1.0"}, {"type", "vmDiff"},
        {"kind", "mkTable"}, {"unittype", "sutCustom"}, {"units", "pkts"}, {"indicator", "Packets"},
        {"scale", "8"}, {"multiply", "yes"}, {"max", "-9000000000"}, {"usegetnext", "yes"},
        {"is64bit", "yes"}, {"isunsigned", "no"}, {"isfloat", "yes"}, {"description", "text"},
    };
    // Asserted before the loop, which indexes the children by position.
    ASSERT_EQ(doc.Root()->SubItemCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TXMLItem *child = doc.Root()->SubItems(i);
        EXPECT_EQ(child->Name(), expected[i].first);
        EXPECT_EQ(child->Text(), expected[i].second);
        EXPECT_TRUE(child->Params().isEmpty());
        EXPECT_EQ(child->SubItemCount(), 0);
    }
}

// The existing "OID" element is matched to oid, keeps its spelling and place, and gets the new
// text. The unrelated child stays as it was. The other fifteen are appended in writing order,
// giving 2 + 15 = 17, and since oid is already there, type directly follows lookupname.
TEST(TOidData, WritingReusesChildrenOfTheSameNameWithoutRegardToCase)
{
    TECXMLParser doc;
    addchild(doc.Root(), QStringLiteral("OID"), QStringLiteral("old"));
    addchild(doc.Root(), QStringLiteral("other"), QStringLiteral("kept"));
    TOidData e;
    e.oid = QStringLiteral("1.2.3");
    e.savetoxml(doc.Root());

    ASSERT_EQ(doc.Root()->SubItemCount(), 17);
    EXPECT_EQ(doc.Root()->SubItems(0)->Name(), u"OID");
    EXPECT_EQ(doc.Root()->SubItems(0)->Text(), u"1.2.3");
    EXPECT_EQ(doc.Root()->SubItems(1)->Text(), u"kept");
    EXPECT_EQ(doc.Root()->SubItems(2)->Name(), u"name");
    EXPECT_EQ(doc.Root()->SubItems(3)->Name(), u"lookupname");
    EXPECT_EQ(doc.Root()->SubItems(4)->Name(), u"type");
}

TEST(TOidData, FreshEntryReadsBackWithUnitsBytes)
{
    const TOidData fresh;
    const TOidData back = roundtrip(fresh);
    expectsamewrittenfields(fresh, back);
    // Written as empty, but reading a byte entry with scale "1" sets the units to "Bytes".
    EXPECT_EQ(back.units, u"Bytes");
    EXPECT_EQ(back.scale, u"1");
    EXPECT_FALSE(back.scalemultiply);
}

// Missing children do not simply leave the defaults alone: scale turns from "1" into an empty
// text. isunsigned stays true because an absent value counts as yes there, and units come from the
// byte rule, as the unit type falls back to bytes.
TEST(TOidData, ElementWithoutChildren)
{
    const TOidData e = readentry({});
    EXPECT_EQ(e.name, QString());
    EXPECT_EQ(e.lookupname, QString());
    EXPECT_EQ(e.oid, QString());
    EXPECT_EQ(e.indicator, QString());
    EXPECT_EQ(e.description, QString());
    EXPECT_EQ(e.scale, QString()); // the creation default "1" is lost
    EXPECT_EQ(e.units, u"Bytes");
    EXPECT_EQ(e.typ, vmAbsolute);
    EXPECT_EQ(e.kind, mkDirect);
    EXPECT_EQ(e.unittype, sutBytes);
    EXPECT_EQ(e.max, 0);
    EXPECT_FALSE(e.scalemultiply);
    EXPECT_FALSE(e.usegetnext);
    EXPECT_FALSE(e.is64bit);
    EXPECT_TRUE(e.isunsigned);
    EXPECT_FALSE(e.isfloat);
}

// Enumeration names must match as a whole but in any case; other texts give the first value, so
// "vmDiffX" is vmAbsolute. Flags are true only for "yes" in any case, except that an empty
// isunsigned is also true. max must be a complete whole number, otherwise it is 0.
TEST(TOidData, ReadingFallBacks)
{
    using check = std::function<void(const TOidData &)>;
    struct row {
        QString child;
        QString text;
        check expect;
    };
    // Both ends of the range must be read exactly. The row with 9223372036854775808 is one above
    // the maximum and gives 0 rather than being clamped.
    const QString big = QString::number(std::numeric_limits<qint64>::max());
    const QString small = QString::number(std::numeric_limits<qint64>::min());
    const QList<row> rows = {
        {"type", "VMDIFF", [](const TOidData &e) { EXPECT_EQ(e.typ, vmDiff); }},
        {"type", "vmtrap", [](const TOidData &e) { EXPECT_EQ(e.typ, vmTrap); }},
        {"type", "vmString", [](const TOidData &e) { EXPECT_EQ(e.typ, vmString); }},
        {"type", "counter", [](const TOidData &e) { EXPECT_EQ(e.typ, vmAbsolute); }},
        {"type", "vmDiffX", [](const TOidData &e) { EXPECT_EQ(e.typ, vmAbsolute); }},
        {"kind", "MKTABLE", [](const TOidData &e) { EXPECT_EQ(e.kind, mkTable); }},
        {"kind", "table", [](const TOidData &e) { EXPECT_EQ(e.kind, mkDirect); }},
        {"unittype", "SutPercent", [](const TOidData &e) { EXPECT_EQ(e.unittype, sutPercent); }},
        {"unittype", "sutcustom", [](const TOidData &e) { EXPECT_EQ(e.unittype, sutCustom); }},
        {"unittype", "percent", [](const TOidData &e) { EXPECT_EQ(e.unittype, sutBytes); }},
        {"isunsigned", "no", [](const TOidData &e) { EXPECT_FALSE(e.isunsigned); }},
        {"isunsigned", "No", [](const TOidData &e) { EXPECT_FALSE(e.isunsigned); }},
        {"isunsigned", "YES", [](const TOidData &e) { EXPECT_TRUE(e.isunsigned); }},
        {"isunsigned", "true", [](const TOidData &e) { EXPECT_FALSE(e.isunsigned); }},
        {"isunsigned", "", [](const TOidData &e) { EXPECT_TRUE(e.isunsigned); }},
        {"multiply", "Yes", [](const TOidData &e) { EXPECT_TRUE(e.scalemultiply); }},
        {"multiply", "1", [](const TOidData &e) { EXPECT_FALSE(e.scalemultiply); }},
        {"usegetnext", "yEs", [](const TOidData &e) { EXPECT_TRUE(e.usegetnext); }},
        {"is64bit", "YES", [](const TOidData &e) { EXPECT_TRUE(e.is64bit); }},
        {"isfloat", "yes", [](const TOidData &e) { EXPECT_TRUE(e.isfloat); }},
        {"isfloat", "y", [](const TOidData &e) { EXPECT_FALSE(e.isfloat); }},
        {"max", "-5", [](const TOidData &e) { EXPECT_EQ(e.max, -5); }},
        {"max", big, [](const TOidData &e) { EXPECT_EQ(e.max, std::numeric_limits<qint64>::max()); }},
        {"max", small, [](const TOidData &e) { EXPECT_EQ(e.max, std::numeric_limits<qint64>::min()); }},
        {"max", "9223372036854775808", [](const TOidData &e) { EXPECT_EQ(e.max, 0); }},
        {"max", "12abc", [](const TOidData &e) { EXPECT_EQ(e.max, 0); }},
        {"max", "1.5", [](const TOidData &e) { EXPECT_EQ(e.max, 0); }},
        {"max", "", [](const TOidData &e) { EXPECT_EQ(e.max, 0); }},
        {"max", "-", [](const TOidData &e) { EXPECT_EQ(e.max, 0); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE((r.child + u'=' + r.text).toStdString());
        // Each row reads an element with just this one child, so its check sees no influence from
        // other fields.
        r.expect(readentry({{r.child, r.text}}));
    }
}

// The second description differs from the first only in the case of its name, so it counts as a
// duplicate and is passed over. Unknown children are skipped without disturbing those after them.
TEST(TOidData, ChildrenAreFoundWithoutRegardToCaseInAnyOrderFirstOneCounting)
{
    const TOidData e = readentry({
        {"Description", "first"},
        {"unknown", "ignored"},
        {"OID", "1.3.6"},
        {"description", "second"},
        {"NAME", "A|B|C"},
        {"LookupName", "oid.x"},
    });
    EXPECT_EQ(e.description, u"first");
    EXPECT_EQ(e.oid, u"1.3.6");
    EXPECT_EQ(e.name, u"A|B|C");
    EXPECT_EQ(e.lookupname, u"oid.x");
}

// For byte entries the stored units text is discarded. A scale of 1024, 1048576 or 1073741824
// becomes KB, MB or GB with scale "1" and multiply on; with another scale the units are "Bytes",
// and scale and multiply stay as read. So "2048" with "KB" gives "Bytes" and "2048". Percent and
// custom entries keep all three values, even with a scale of 1024.
TEST(TOidData, ByteUnitNormalisation)
{
    struct row {
        QString unittype, scale, units, multiply;
        QString wantunits, wantscale;
        bool wantmultiply;
    };
    const QList<row> rows = {
        {"sutBytes", "1024", "bytes", "no", "KB", "1", true},
        {"sutBytes", "1048576", "", "no", "MB", "1", true},
        {"sutBytes", "1073741824", "x", "no", "GB", "1", true},
        {"sutBytes", "2.5", "bytes", "no", "Bytes", "2.5", false},
        {"sutBytes", "2048", "KB", "yes", "Bytes", "2048", true},
        {"sutBytes", "abc", "KB", "no", "Bytes", "abc", false},
        {"sutBytes", "", "KB", "no", "Bytes", "", false},
        {"sutBytes", "1", "MB", "yes", "Bytes", "1", true},
        {"sutPercent", "1024", "%", "no", "%", "1024", false},
        {"sutCustom", "1048576", "pkts", "yes", "pkts", "1048576", true},
        {"sutCustom", "", "", "no", "", "", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE((r.unittype + u' ' + r.scale + u' ' + r.units).toStdString());
        // multiply is part of every row because the three conversions turn it on even when the
        // element says "no", while the other rows must keep what was read.
        const TOidData e = readentry({{"unittype", r.unittype}, {"scale", r.scale}, {"units", r.units}, {"multiply", r.multiply}});
        EXPECT_EQ(e.units, r.wantunits);
        EXPECT_EQ(e.scale, r.wantscale);
        EXPECT_EQ(e.scalemultiply, r.wantmultiply);
    }
}

// The rule looks at the scale alone, so reading is not idempotent. The first pass turns 1048576
// into "MB" with scale "1"; on the second, "1" matches no factor and the units become "Bytes".
// multiply stays on from the first pass.
TEST(TOidData, ByteNormalisationRunsOnEveryRead)
{
    TOidData e;
    e.unittype = sutBytes;
    e.units = QStringLiteral("Bytes");
    e.scale = QStringLiteral("1048576");
    const TOidData once = roundtrip(e);
    EXPECT_EQ(once.units, u"MB");
    EXPECT_EQ(once.scale, u"1");
    EXPECT_TRUE(once.scalemultiply);
    const TOidData twice = roundtrip(once);
    EXPECT_EQ(twice.units, u"Bytes");
    EXPECT_EQ(twice.scale, u"1");
    EXPECT_TRUE(twice.scalemultiply);
}

// With a percent unit type the byte rule does not apply, so units, scale and multiply must come
// back exactly and are compared here in addition to the shared helper.
TEST(TOidData, NonByteEntryRoundTripsUnchanged)
{
    TOidData e;
    e.name = QStringLiteral("M|G|N");
    e.lookupname = QStringLiteral("oid.m.g.n");
    e.oid = QStringLiteral("1.3.6.1.4.1.9.2.1.0");
    e.typ = vmTrap;
    e.kind = mkTable;
    e.unittype = sutPercent;
    e.units = QStringLiteral("%");
    e.indicator = QStringLiteral("Load");
    e.scale = QStringLiteral("0.01");
    e.scalemultiply = true;
    e.max = 100;
    e.usegetnext = true;
    e.is64bit = true;
    e.isunsigned = false;
    e.isfloat = true;
    e.description = QStringLiteral("Load\r\nin percent");
    const TOidData back = roundtrip(e);
    expectsamewrittenfields(e, back);
    EXPECT_EQ(back.units, e.units);
    EXPECT_EQ(back.scale, e.scale);
    EXPECT_EQ(back.scalemultiply, e.scalemultiply);
}

// Every value differs from its creation default, so a field left out of assign would be noticed.
// Besides the sixteen written fields this covers suffix, intname, device, status and hostalias,
// which the XML form does not carry and a round trip could not check.
TEST(TOidData, AssignCopiesAllTwentyOneFields)
{
    TOidData source;
    source.name = QStringLiteral("n");
    source.oid = QStringLiteral("o");
    source.units = QStringLiteral("u");
    source.max = 7;
    source.typ = vmString;
    source.indicator = QStringLiteral("i");
    source.unittype = sutCustom;
    source.scale = QStringLiteral("3");
    source.scalemultiply = true;
    source.kind = mkTable;
    source.description = QStringLiteral("d");
    source.usegetnext = true;
    source.is64bit = true;
    source.isunsigned = false;
    source.isfloat = true;
    source.lookupname = QStringLiteral("l");
    source.suffix = QStringLiteral("s");
    source.intname = QStringLiteral("in");
    source.device = QStringLiteral("dev");
    source.status = QStringLiteral("st");
    source.hostalias = QStringLiteral("alias");

    TOidData target;
    target.assign(source);
    expectsamewrittenfields(source, target);
    EXPECT_EQ(target.units, u"u");
    EXPECT_EQ(target.scale, u"3");
    EXPECT_TRUE(target.scalemultiply);
    EXPECT_EQ(target.suffix, u"s");
    EXPECT_EQ(target.intname, u"in");
    EXPECT_EQ(target.device, u"dev");
    EXPECT_EQ(target.status, u"st");
    EXPECT_EQ(target.hostalias, u"alias");
}

// Entries written straight to the document writer give the same bytes as
// entries filled into elements first, for texts with escapes, NUL, blank
// texts and the extremes of max.
TEST(TOidData, WrittenPiecewiseAsThroughElements)
{
    TOidData plain;
    TOidData odd;
    odd.name = QStringLiteral("A|b <c> & \"d\"");
    odd.lookupname = QStringLiteral("  ");
    odd.oid = QStringLiteral("1.3.6") + QChar(0);
    odd.typ = vmTrap;
    odd.kind = mkTable;
    odd.unittype = sutPercent;
    odd.units = QStringLiteral("%");
    // These characters take two, three and four bytes in UTF-8, and the last is a surrogate pair
    // in the QString, so a writer converting piece by piece must keep its halves together.
    odd.indicator = QStringLiteral("ä€😀");
    odd.scale = QString(QChar(0));
    odd.scalemultiply = true;
    // The smallest value has no positive counterpart in qint64, so code that negates first and
    // then writes digits would overflow. The copies below add the largest value and a short
    // negative one.
    odd.max = std::numeric_limits<qint64>::min();
    odd.usegetnext = true;
    odd.is64bit = true;
    odd.isunsigned = false;
    odd.isfloat = true;
    odd.description = QStringLiteral("line\r\nnext\rlone");
    TOidData high = odd;
    high.max = std::numeric_limits<qint64>::max();
    TOidData small = odd;
    small.max = -7;

    for (const TOidData *e : {&plain, &odd, &high, &small}) {
        SCOPED_TRACE(e->name.toStdString());
        TECXMLParser doc;
        // The root must have the same name as the element opened on the writer below, or the bytes
        // would differ for a reason unrelated to the entry.
        doc.Root()->SetName(QStringLiteral("entry"));
        e->savetoxml(doc.Root());

        // Collects the output in memory. It is declared before the writer that uses it and so
        // outlives it.
        struct tsink : TXMLSink {
            QByteArray bytes;
            void write(const char *data, std::size_t size) override { bytes.append(data, qsizetype(size)); }
        } sink;
        TXMLStreamWriter writer(sink);
        writer.open(u"entry");
        e->savetoxml(writer);
        writer.close();
        // The output is complete only after the element is closed and the document finished, so
        // the comparison has to come last.
        writer.finish();
        EXPECT_EQ(sink.bytes, doc.SaveToBytes());
    }
}
