#pragma once
// The walks up the OID tree of a reader's values, from which an import takes
// each object's OID and its status line.

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <optional>
#include <unordered_map>

class tmibentry;
class tmibfile;

namespace mibimport {

// The walk up the OID tree from one entry: the entry, the value its parent
// name finds, that one's parent and so on, up to a parent name that finds
// nothing or that repeats a name already on the walk. A walk is its entry
// followed by the walk from its parent (above), cut after `size` elements
// where the entry's own name comes again; only a walk that runs into a ring
// of names in progress holds its elements itself. So every entry's walk is
// kept at the cost of one element, however deep the module nests.
struct twalk {
    const tmibentry *entry = nullptr;
    const twalk *above = nullptr;       // the rest of the walk, unless elements holds it
    QList<const tmibentry *> elements;  // the whole walk, when it holds it itself
    qsizetype size = 0;                 // elements on the walk
    bool sawiso = false;                // a parent name on the walk was "ISO"
    bool cycle = false;                 // the walk ended at a repeated name
    QString unresolved;                 // the parent name the walk ended at
    // Made when first needed and kept for walks up to toidwalks::maxkept
    // deep (real modules nest about 15 deep): the OID and the status-line
    // text of the elements, highest first.
    mutable std::optional<QString> oid;
    mutable std::optional<QString> trace;

    bool rooted() const { return sawiso && !cycle; }
    const tmibentry *second() const { return !elements.isEmpty() ? elements.value(1) : above ? above->entry : nullptr; }
};

// The walks of one reader's values, made when first asked for and kept
// while the reader's tables do not change (after an import's modules are
// resolved): many objects share a parent, every column of a table.
class toidwalks {
public:
    explicit toidwalks(const tmibfile &reader) : freader(reader) {}

    // The walk of `object` (its chain), made from the kept walk of its
    // parent and not kept itself, and its OID: "1" and the numbers of the
    // elements, highest first.
    twalk chain(const tmibentry &object, QString *oid);
    // The status line of an object: "object:  " and the chain's elements,
    // its last element first, each as "name(value,value) -> ".
    static QString traceLine(const tmibentry &object, const twalk &chain);

    static constexpr qsizetype maxkept = 64;

private:
    twalk walkChain(const tmibentry &start) const;
    twalk extendedWalk(const tmibentry &entry, const twalk *above, bool mayrepeat = true) const;
    const twalk &parentWalk(const tmibentry &parent);

    const tmibfile &freader;
    // Node-based: a walk refers to the walk above it while further walks are added.
    std::unordered_map<const tmibentry *, twalk> fwalks;
};

} // namespace mibimport
