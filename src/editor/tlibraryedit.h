#pragma once
// One change of a library as data, so that it can be done, undone and done
// again: entries given new values in place, entries removed, entries
// inserted, lookup tables replaced. A step keeps copies of the entries it
// touches and nothing else, so an import over a large library stores only
// what it replaced and added.
//
// Positions: `replaced` and `removed` count in the library before the step,
// `inserted` in the library after it. Doing the step gives the replaced
// entries their new values, removes the removed ones (highest position
// first), then inserts the new ones (lowest position first); undoing runs
// the other way round.

#include "oidlibrary/toiddata.h"

#include <QString>
#include <memory>
#include <vector>

class TOidFile;
class TZelProperty;

namespace oidwright {

struct TLibraryEdit {
    struct treplaced {
        int index = 0;
        TOidData before, after;
    };
    struct tplaced {
        int index = 0;
        TOidData entry;
    };
    // A lookup table's content before and after; nullptr for no table.
    struct tlookup {
        QString key;
        std::shared_ptr<const TZelProperty> before, after;
    };
    std::vector<treplaced> replaced; // ascending positions
    std::vector<tplaced> removed;    // ascending positions
    std::vector<tplaced> inserted;   // ascending positions
    std::vector<tlookup> lookups;

    bool empty() const { return replaced.empty() && removed.empty() && inserted.empty() && lookups.empty(); }
    // Whether the step changes the tree: entries come or go, or a name changes.
    bool changesnames() const;
    // Entries the step touches (replaced + removed + inserted).
    int entrycount() const { return int(replaced.size() + removed.size() + inserted.size()); }

    // Applies the step to a library in the state before it, and back.
    void redo(TOidFile &lib) const;
    void undo(TOidFile &lib) const;
};

// A copy of a lookup table (nullptr for nullptr).
std::shared_ptr<const TZelProperty> copyoflookup(const TZelProperty *table);
// Whether two tables hold the same cells and flags (nullptr only equals nullptr).
bool samelookup(const TZelProperty *a, const TZelProperty *b);
// Whether two entries hold the same values in every field.
bool sameentry(const TOidData &a, const TOidData &b);

// What a library held before a change made by code that works on it
// directly (an import run): the entries' addresses and shallow copies of
// their values (texts are shared, not copied), and the lookup tables. Kept
// only while the change runs; `difference` then keeps what changed.
class TLibrarySnapshot {
public:
    explicit TLibrarySnapshot(const TOidFile &lib);
    ~TLibrarySnapshot();
    // The step that turns the library as it was into `now`.
    TLibraryEdit difference(const TOidFile &now) const;

private:
    std::vector<const TOidData *> faddresses;
    std::vector<TOidData> fvalues;
    std::vector<std::pair<QString, std::shared_ptr<const TZelProperty>>> flookups;
};

} // namespace oidwright
