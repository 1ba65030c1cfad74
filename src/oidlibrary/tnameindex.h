#pragma once
// The name index of a library: exact name -> the slots holding entries of
// that name. An open-addressing table (linear probing) that keeps each
// name's hash beside it, so that neither a look-up that fails on the hash,
// nor growing the table, nor closing the gap an erased name leaves reads
// the characters of a stored name: with a large library those sit far out
// of the cache, one miss each.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstddef>
#include <memory>

class tnameindex {
public:
    // Where the entries of one name sit. `count` 0 marks a free place.
    struct tentry {
        QString name;
        qsizetype first = 0; // slot of the first entry of this name
        quint32 count = 0;   // entries of this name
        quint32 hash = 0;
    };

    tnameindex() = default;
    tnameindex(const tnameindex &) = delete;
    tnameindex &operator=(const tnameindex &) = delete;

    // The hash every call below expects for `name`.
    static quint32 hashof(QStringView name);

    // The entry of exactly `name`, or nullptr.
    tentry *find(const QString &name, quint32 hash) const;
    // The entry of exactly `name`; a new one (count 0, which the caller
    // raises at once) when there is none. Pointers to entries stay valid
    // until the next call of get, erase, reserve or clear.
    tentry &get(const QString &name, quint32 hash);
    // Removes `where`, one of this index's entries.
    void erase(tentry *where);
    // Room for `names` names without growing.
    void reserve(qsizetype names);
    void clear();
    qsizetype size() const { return fsize; }

    // Calls `f(tentry &)` for every entry, in no particular order.
    template <typename F> void foreachentry(F f)
    {
        for (std::size_t i = 0; i < fcapacity; ++i) {
            if (fentries[i].count != 0)
                f(fentries[i]);
        }
    }

private:
    // Places for a table that holds `names` names at most half full.
    static std::size_t capacityfor(qsizetype names);
    void rehash(std::size_t capacity);

    std::unique_ptr<tentry[]> fentries;
    std::size_t fcapacity = 0; // a power of two, or 0 before the first name
    qsizetype fsize = 0;
};
