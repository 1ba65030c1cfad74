#pragma once
// The name index of a library: exact name -> the slots holding entries of
// that name. An open-addressing table (linear probing) of small places that
// keep each name's hash, its slot and count beside it, with the names
// themselves in a separate list: a look-up that fails on the hash, growing
// the table and closing the gap an erased name leaves read no name. With a
// large library the names sit far out of the cache, one miss each, and the
// places stay few cache lines.

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstddef>
#include <memory>

// Asks the processor to bring the cache line holding `address` in, without
// waiting for it; does nothing where the compiler offers no way to.
inline void prefetchline(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

class tnameindex {
public:
    // Where the entries of one name sit. `count` 0 marks a free place.
    // Slots and counts fit 32 bits: a library of 2^32 entries would need
    // more than a terabyte.
    struct tentry {
        quint32 hash = 0;
        quint32 count = 0; // entries of this name
        quint32 first = 0; // slot of the first of them
        quint32 key = 0;   // position of the name in the name list
    };

    tnameindex() = default;
    tnameindex(const tnameindex &) = delete;
    tnameindex &operator=(const tnameindex &) = delete;

    // The hash every call below expects for `name`.
    static quint32 hashof(QStringView name);

    // The entry of exactly `name`, or nullptr.
    tentry *find(const QString &name, quint32 hash) const
    {
        return probe(hash, [&](const tentry &e) { return haskey(e, name); });
    }
    // The first entry of hash `hash` for which `f(tentry &)` gives true, in
    // the order a look-up meets them, or nullptr. For callers that have
    // more to check than the name and want the misses to overlap.
    template <typename F> tentry *probe(quint32 hash, F f) const
    {
        if (fcapacity == 0)
            return nullptr;
        const std::size_t mask = fcapacity - 1;
        for (std::size_t i = hash & mask; fentries[i].count != 0; i = (i + 1) & mask) {
            if (fentries[i].hash == hash && f(fentries[i]))
                return &fentries[i];
        }
        return nullptr;
    }
    // Whether the name of `e` is exactly `name`.
    bool haskey(const tentry &e, const QString &name) const { return fkeys.at(e.key) == name; }
    // Asks for the cache line of the string of `e`'s name.
    void prefetchkey(const tentry &e) const { prefetchline(fkeys.constData() + e.key); }
    // The entry of exactly `name`; a new one (count 0, which the caller
    // raises at once) when there is none. Pointers to entries stay valid
    // until the next call of get, erase, reserve or clear.
    tentry &get(const QString &name, quint32 hash);
    // Removes `where`, one of this index's entries.
    void erase(tentry *where);
    // Gives `where` the text `name`, equal to the one it has: the index
    // then holds on to that string instead of the old one.
    void rekey(tentry *where, const QString &name) { fkeys[where->key] = name; }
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
    // The names; an erased one leaves a null string whose position is
    // listed in `ffreekeys` for the next new name.
    QList<QString> fkeys;
    QList<quint32> ffreekeys;
};
