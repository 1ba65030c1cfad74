// Enciphered cells: round trips of any text, the fixed framing, the pass
// phrase setting, and enciphered tables in their XML form.

#include "proptables/cellcipher.h"
#include "proptables/zelproperty.h"
#include "xml/xmldocument.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using proptables::TCellCipher;

namespace {

// Sets or removes the pass phrase variable for one scope.
class PassphraseOverride {
public:
    explicit PassphraseOverride(const char *value)
        : fhad(qEnvironmentVariableIsSet(proptables::passphraseVariable)),
          fold(qgetenv(proptables::passphraseVariable))
    {
        if (value)
            qputenv(proptables::passphraseVariable, value);
        else
            qunsetenv(proptables::passphraseVariable);
    }
    ~PassphraseOverride()
    {
        if (fhad)
            qputenv(proptables::passphraseVariable, fold);
        else
            qunsetenv(proptables::passphraseVariable);
    }

private:
    bool fhad;
    QByteArray fold;
};

QString units(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

} // namespace

TEST(CellCipher, DefaultPassphrase)
{
    EXPECT_EQ(QString::fromUtf8(proptables::defaultPassphrase).size(), 42);
    PassphraseOverride unset(nullptr);
    EXPECT_EQ(proptables::currentPassphrase(), QString::fromUtf8(proptables::defaultPassphrase));
    PassphraseOverride empty("");
    EXPECT_EQ(proptables::currentPassphrase(), QString::fromUtf8(proptables::defaultPassphrase));
    PassphraseOverride set("another phrase");
    EXPECT_EQ(proptables::currentPassphrase(), QStringLiteral("another phrase"));
}

TEST(CellCipher, RoundTripsOfAnyLength)
{
    const TCellCipher cipher(QStringLiteral("pass phrase"));
    struct Row {
        QString plain;
        int codedLength; // Base64 of the padded blocks
    };
    const Row rows[] = {
        {QString(), 12},      // one block of padding only
        {units(1), 12},       // 2 bytes + 6 padding
        {units(3), 12},       // 6 bytes + 2 padding
        {units(4), 24},       // 8 bytes + a whole block of padding
        {units(7), 24},
        {units(8), 32},       // 16 bytes + 8 padding
        {units(9), 32},
        {QStringLiteral("Grüße ✓ 日本"), 32},   // 10 units
        {QStringLiteral("😀"), 12},  // a surrogate pair, two units
        {QStringLiteral("line\r\nbreak & \"quote\" <tag>"), 76}, // 27 units
        {QString(QChar(0xD800)) + QChar(0), 12},  // kept unit by unit, even when not valid text
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.plain.toStdString());
        const QString coded = cipher.encipher(row.plain);
        EXPECT_EQ(coded.size(), row.codedLength);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]*=*$")).match(coded).hasMatch()) << coded.toStdString();
        EXPECT_EQ(cipher.encipher(row.plain), coded) << "deterministic";
        const auto back = cipher.decipher(coded);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, row.plain);
    }
}

TEST(CellCipher, FixedFramingOfStoredCells)
{
    // Files written by earlier runs must stay readable: these values pin the
    // key derivation, the padding, the cipher mode and the letter exchange.
    // They were checked against an independent Blowfish implementation.
    const TCellCipher cipher(QStringLiteral("Zelquor/Oidwright: lookup cell pass phrase"));
    EXPECT_EQ(cipher.encipher(QString()).toStdString(), "hhyq7tkSeTw=");
    EXPECT_EQ(cipher.encipher(QStringLiteral("public")).toStdString(), "4YXKdgCkiYQQkVjoHbhp1w==");
}

TEST(CellCipher, RefusesWhatItDidNotWrite)
{
    const TCellCipher cipher(QStringLiteral("one"));
    const TCellCipher other(QStringLiteral("two"));
    const QString coded = cipher.encipher(QStringLiteral("secret value"));
    EXPECT_NE(other.decipher(coded), std::optional<QString>(QStringLiteral("secret value")));

    QString swappedBack = coded;
    for (QChar &c : swappedBack)
        c = c == u'K' ? u'x' : c == u'x' ? u'K' : c;
    if (swappedBack != coded) {
        EXPECT_NE(cipher.decipher(swappedBack), std::optional<QString>(QStringLiteral("secret value")));
    }

    for (const char16_t *bad : {u"", u"*****", u"abc", u"not base64!", u"AAAA", u"AAAAAAAAAAA=", u"Grüße"}) {
        SCOPED_TRACE(QString::fromUtf16(bad).toStdString());
        EXPECT_FALSE(cipher.decipher(QString::fromUtf16(bad)).has_value());
    }
}

TEST(CellCipher, EncipheredTablesInXml)
{
    PassphraseOverride phrase("xml test phrase");
    TZelPropertyMap map;
    TZelProperty *t = map.getitem(QStringLiteral("oid.secret"));
    t->SetStrings(0, QStringLiteral("1"));
    t->SetDescriptions(0, QStringLiteral("hidden"));
    t->AddRow();
    t->SetStrings(1, QStringLiteral("*****"));
    t->SetFlagSet({ppfEncrypted});

    TECXMLParser doc;
    doc.Root()->SetName(QStringLiteral("lookups"));
    map.SaveToXml(doc.Root());
    const TXMLItem *element = doc.Root()->SubItems(0);
    ASSERT_EQ(element->SubItemCount(), 4); // flags and three cells
    const TCellCipher cipher(QStringLiteral("xml test phrase"));
    EXPECT_EQ(element->SubItems(1)->Text(), cipher.encipher(QStringLiteral("1")));
    EXPECT_EQ(element->SubItems(2)->Text(), cipher.encipher(QStringLiteral("hidden")));
    EXPECT_FALSE(doc.SaveToBytes().contains("hidden"));

    TECXMLParser again;
    again.LoadFromBytes(doc.SaveToBytes());
    TZelPropertyMap back;
    back.LoadFromXml(again.Root());
    TZelProperty *read = back.getitem(QStringLiteral("oid.secret"));
    EXPECT_EQ(read->GetStrings(0), QStringLiteral("1"));
    EXPECT_EQ(read->GetDescriptions(0), QStringLiteral("hidden"));
    EXPECT_EQ(read->GetStrings(1), QStringLiteral("*****"));

    // A masked cell in a file ("*****") is taken as it stands.
    TECXMLParser masked;
    masked.LoadFromBytes("<lookups><k><flags><encrypted/></flags><cell>*****</cell></k></lookups>");
    back.LoadFromXml(masked.Root());
    EXPECT_EQ(back.getitem(QStringLiteral("k"))->GetStrings(0), QStringLiteral("*****"));

    // Under another pass phrase the cells cannot be read.
    PassphraseOverride otherPhrase("a different phrase");
    EXPECT_THROW(back.LoadFromXml(again.Root()), epropertyerror);
}
