#pragma once
// The first row of a table per name: open addressing over (hash, row) pairs,
// while the names themselves stay in the table's rows.
//
// Kept instead of a QHash<QString, int> because it pays on large modules: a
// slot keeps its name's hash, so a probe compares names only when the hashes
// agree and growing never hashes a name again, where QHash compares the
// whole key at every probed slot and rehashes every key when it grows (the
// largest real modules import about 5 % faster, the reader alone parses
// 10-25 % faster).

#include <QStringView>
#include <QtGlobal>

#include <vector>

// Hash of a text, seeded per process (names chosen to collide cannot slow
// the tables down).
quint32 texthash(QStringView s);
// Hash of a text with the ASCII letters upper-cased: equal for texts that
// differ only in the case of ASCII letters.
quint32 caselesstexthash(QStringView s);

class trowindex {
public:
    // The row recorded for a name that same() finds equal to s, or -1.
    // nameof(row) gives the name of a row; hash is the hash of s.
    template <class NameOf, class Same>
    int find(QStringView s, quint32 hash, NameOf nameof, Same same) const
    {
        if (fslots.empty())
            return -1;
        const size_t mask = fslots.size() - 1;
        for (size_t i = hash & mask; fslots[i].row >= 0; i = (i + 1) & mask)
            if (fslots[i].hash == hash && same(nameof(fslots[i].row), s))
                return fslots[i].row;
        return -1;
    }

    // Records row under its name, nameof(row), whose hash is given, unless
    // a row of an equal name is recorded already (the first row of a name
    // wins). The name is read only when a recorded name has the same hash.
    template <class NameOf, class Same>
    void add(quint32 hash, int row, NameOf nameof, Same same)
    {
        if (2 * (fcount + 1) > fslots.size())
            grow();
        const size_t mask = fslots.size() - 1;
        size_t i = hash & mask;
        for (; fslots[i].row >= 0; i = (i + 1) & mask)
            if (fslots[i].hash == hash && same(nameof(fslots[i].row), nameof(row)))
                return;
        fslots[i] = {hash, row};
        ++fcount;
    }

    void clear()
    {
        fslots.clear();
        fcount = 0;
    }

private:
    struct tslot {
        quint32 hash;
        int row; // -1: free
    };

    void grow()
    {
        const size_t size = fslots.empty() ? 256 : 2 * fslots.size();
        std::vector<tslot> grown(size, tslot{0, -1});
        for (const tslot &s : fslots) {
            if (s.row < 0)
                continue;
            size_t i = s.hash & (size - 1);
            while (grown[i].row >= 0)
                i = (i + 1) & (size - 1);
            grown[i] = s;
        }
        fslots = std::move(grown);
    }

    std::vector<tslot> fslots;
    size_t fcount = 0;
};
