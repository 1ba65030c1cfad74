#pragma once
// Enciphering of the cells of tables flagged ppfEncrypted.
//
// A cell is written as: its UTF-16LE bytes, padded to whole 8-byte blocks,
// Blowfish in ECB mode, Base64, and finally the letters 'K' and 'x'
// exchanged throughout. See cellcipher.cpp for the key and the padding.

#include <QByteArray>
#include <QString>
#include <optional>

namespace proptables {

// The pass phrase used when the environment does not name another one.
// A file whose cells were enciphered under one pass phrase can be read back
// only under the same one, so changing this value orphans existing files.
extern const char *const defaultPassphrase;

// Name of the environment variable that, when set and not empty, replaces
// the default pass phrase.
inline constexpr const char *passphraseVariable = "OIDWRIGHT_PASSPHRASE";

// The pass phrase in effect now: the environment variable or the default.
QString currentPassphrase();

// A cipher keyed by one pass phrase.
class TCellCipher {
public:
    explicit TCellCipher(const QString &passphrase);
    ~TCellCipher();
    TCellCipher(const TCellCipher &) = delete;
    TCellCipher &operator=(const TCellCipher &) = delete;

    // Enciphered, encoded form of any text, the empty text included.
    QString encipher(const QString &plain) const;
    // The plain text, or nothing when `coded` is not a cell enciphered
    // under this pass phrase (bad Base64, bad length or bad padding).
    std::optional<QString> decipher(const QString &coded) const;

private:
    struct Context;
    Context *fctx;
};

} // namespace proptables
