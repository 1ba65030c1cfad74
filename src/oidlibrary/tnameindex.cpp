#include "oidlibrary/tnameindex.h"

#include <QHashFunctions>
#include <utility>

quint32 tnameindex::hashof(QStringView name)
{
    // Seeded per process like Qt's own hashes, so that names chosen to
    // collide cannot make the table slow.
    static const std::size_t seed = QHashSeed::globalSeed();
    const std::size_t h = qHash(name, seed);
    return quint32(h ^ (h >> 32));
}

std::size_t tnameindex::capacityfor(qsizetype names)
{
    std::size_t capacity = 16;
    while (capacity < std::size_t(names) * 2)
        capacity *= 2;
    return capacity;
}

tnameindex::tentry &tnameindex::get(const QString &name, quint32 hash)
{
    if (tentry *e = find(name, hash))
        return *e;
    if (std::size_t(fsize + 1) * 2 > fcapacity)
        rehash(capacityfor(fsize + 1));
    const std::size_t mask = fcapacity - 1;
    std::size_t i = hash & mask;
    while (fentries[i].count != 0)
        i = (i + 1) & mask;
    tentry &e = fentries[i];
    e.hash = hash;
    e.first = 0;
    if (ffreekeys.isEmpty()) {
        e.key = quint32(fkeys.size());
        fkeys.append(name);
    } else {
        e.key = ffreekeys.takeLast();
        fkeys[e.key] = name;
    }
    ++fsize;
    return e;
}

void tnameindex::erase(tentry *where)
{
    fkeys[where->key] = QString();
    ffreekeys.append(where->key);
    // Backward shift: each following entry of the run that may sit in the
    // freed place moves there, so that no look-up stops short of it.
    const std::size_t mask = fcapacity - 1;
    std::size_t hole = std::size_t(where - fentries.get());
    for (std::size_t j = (hole + 1) & mask; fentries[j].count != 0; j = (j + 1) & mask) {
        const std::size_t home = fentries[j].hash & mask;
        // It may move when the hole lies between its home place and where it sits.
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            fentries[hole] = fentries[j];
            hole = j;
        }
    }
    fentries[hole].count = 0;
    --fsize;
}

void tnameindex::reserve(qsizetype names)
{
    if (std::size_t(names) * 2 > fcapacity)
        rehash(capacityfor(names));
    fkeys.reserve(names);
}

void tnameindex::clear()
{
    fentries.reset();
    fcapacity = 0;
    fsize = 0;
    fkeys.clear();
    ffreekeys.clear();
}

void tnameindex::rehash(std::size_t capacity)
{
    std::unique_ptr<tentry[]> old = std::exchange(fentries, std::make_unique<tentry[]>(capacity));
    const std::size_t oldcapacity = std::exchange(fcapacity, capacity);
    const std::size_t mask = capacity - 1;
    for (std::size_t k = 0; k < oldcapacity; ++k) {
        const tentry &from = old[k];
        if (from.count == 0)
            continue;
        std::size_t i = from.hash & mask;
        while (fentries[i].count != 0)
            i = (i + 1) & mask;
        fentries[i] = from;
    }
}
