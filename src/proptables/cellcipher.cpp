// Cell enciphering.
//
// Key: the SHA-256 digest of the pass phrase's UTF-8 bytes, all 32 bytes
// used as the Blowfish key (Blowfish takes 8 to 56 bytes).
// Padding: the UTF-16LE bytes of the text are always followed by 1 to 8
// bytes, each holding the number of bytes added, up to the next multiple of
// 8. The empty text thus becomes one whole block of eight 0x08 bytes, and
// every text, of any length, comes back exactly.
// Encoding: standard Base64 with "=" padding, then every 'K' becomes 'x'
// and every 'x' becomes 'K'.

#include "proptables/cellcipher.h"

#include <QtEndian>

#include <nettle/blowfish.h>
#include <nettle/sha2.h>

#include <cstring>

namespace proptables {

// The single place that holds the built-in pass phrase (42 characters).
const char *const defaultPassphrase = "Zelquor/Oidwright: lookup cell pass phrase";

namespace {
constexpr char swapA = 'K';
constexpr char swapB = 'x';

void swapLetters(QByteArray &text)
{
    for (char &c : text) {
        if (c == swapA)
            c = swapB;
        else if (c == swapB)
            c = swapA;
    }
}
} // namespace

QString currentPassphrase()
{
    const QString fromEnv = qEnvironmentVariable(passphraseVariable);
    return fromEnv.isEmpty() ? QString::fromUtf8(defaultPassphrase) : fromEnv;
}

struct TCellCipher::Context {
    blowfish_ctx ctx;
};

TCellCipher::TCellCipher(const QString &passphrase) : fctx(new Context)
{
    const QByteArray phrase = passphrase.toUtf8();
    uint8_t key[SHA256_DIGEST_SIZE];
    sha256_ctx sha;
    sha256_init(&sha);
    sha256_update(&sha, std::size_t(phrase.size()), reinterpret_cast<const uint8_t *>(phrase.constData()));
    sha256_digest(&sha, sizeof key, key);
    // A "weak" key (return value 0) still enciphers and deciphers correctly;
    // it is merely less resistant to some attacks, and a digest makes one
    // vanishingly unlikely.
    (void)blowfish_set_key(&fctx->ctx, sizeof key, key);
}

TCellCipher::~TCellCipher()
{
    delete fctx;
}

QString TCellCipher::encipher(const QString &plain) const
{
    const qsizetype textBytes = plain.size() * 2;
    const int pad = int(BLOWFISH_BLOCK_SIZE - textBytes % BLOWFISH_BLOCK_SIZE);
    QByteArray block(textBytes + pad, char(pad));
    uchar *p = reinterpret_cast<uchar *>(block.data());
    for (qsizetype i = 0; i < plain.size(); ++i)
        qToLittleEndian<quint16>(plain[i].unicode(), p + 2 * i);
    blowfish_encrypt(&fctx->ctx, std::size_t(block.size()), p, p);
    QByteArray coded = block.toBase64();
    swapLetters(coded);
    return QString::fromLatin1(coded);
}

std::optional<QString> TCellCipher::decipher(const QString &coded) const
{
    for (QChar c : coded)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    QByteArray text = coded.toLatin1();
    swapLetters(text);
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QByteArray block = *decoded;
    if (block.isEmpty() || block.size() % BLOWFISH_BLOCK_SIZE != 0)
        return std::nullopt;
    uchar *p = reinterpret_cast<uchar *>(block.data());
    blowfish_decrypt(&fctx->ctx, std::size_t(block.size()), p, p);
    const int pad = p[block.size() - 1];
    if (pad < 1 || pad > BLOWFISH_BLOCK_SIZE)
        return std::nullopt;
    for (qsizetype i = block.size() - pad; i < block.size(); ++i)
        if (p[i] != pad)
            return std::nullopt;
    const qsizetype textBytes = block.size() - pad;
    if (textBytes % 2 != 0)
        return std::nullopt;
    QString plain(textBytes / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return plain;
}

} // namespace proptables
