// The walks up the OID tree, and the OIDs and status lines made from them.

#include "import/oidwalk.h"

#include "mibreader/tmibfile.h"
#include "common/asciicase.h"
#include "common/decimal.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace mibimport {

namespace {

using telements = QVarLengthArray<const tmibentry *, 32>;
using tparts = QVarLengthArray<QStringView, 64>;

// Calls visit(element) for the walk's elements, the entry first, until it
// returns false.
template <class Visit>
void visitElements(const twalk &walk, Visit visit)
{
    const twalk *w = &walk;
    for (qsizetype left = walk.size; left > 0 && w;) {
        if (!w->elements.isEmpty()) {
            for (qsizetype k = 0; k < left && k < w->elements.size(); ++k) {
                if (!visit(*w->elements.at(k)))
                    return;
            }
            return;
        }
        if (!visit(*w->entry))
            return;
        --left;
        w = w->above;
    }
}

// The elements of walk, the entry first.
telements elementsOf(const twalk &walk)
{
    telements list;
    visitElements(walk, [&list](const tmibentry &e) {
        list.append(&e);
        return true;
    });
    return list;
}

// Whether the walk is its entry followed by the whole walk above it.
bool extendsAbove(const twalk &walk)
{
    return walk.above && walk.elements.isEmpty() && walk.size == 1 + walk.above->size;
}

void appendOwnNumbers(QString &oid, const tmibentry &el)
{
    for (int k = 1; k < el.value().size(); ++k) {
        // "." and the decimal form QString::number gives, without a temporary.
        char16_t digits[20];
        oid.append(u'.').append(textfile::decimal(el.valuenumber(k), digits));
    }
}

// One element of an object's status line, "name(value,value) -> ", as
// parts to join.
void traceParts(tparts &parts, const tmibentry &el)
{
    parts.append(el.name());
    parts.append(u"(");
    const QStringList &value = el.value();
    for (qsizetype v = 0; v < value.size(); ++v) {
        if (v > 0)
            parts.append(u",");
        parts.append(value.at(v));
    }
    parts.append(u") -> ");
}

// The parts appended to text in one step: a line is made of many short
// parts, and appending them one at a time cost more than the rest of the
// line's work.
void appendParts(QString &text, const tparts &parts)
{
    qsizetype size = text.size();
    for (QStringView part : parts)
        size += part.size();
    qsizetype at = text.size();
    text.resize(size);
    QChar *d = text.data();
    for (QStringView part : parts) {
        std::copy_n(part.data(), part.size(), d + at);
        at += part.size();
    }
}

// One element of an object's status line appended to text.
void appendTrace(QString &text, const tmibentry &el)
{
    tparts parts;
    traceParts(parts, el);
    appendParts(text, parts);
}

// The OID and the status-line text of a walk are made the same way: root
// followed by what append adds for each element, highest first. The text of
// a walk up to maxkept deep is kept in the walk's field `kept`, where a whole
// walk extends the text of the walk above it by its entry; deeper walks are
// taken element by element each time.
using tappend = void (*)(QString &, const tmibentry &);
using tkept = std::optional<QString> twalk::*;

QString fromElements(const twalk &walk, QStringView root, tappend append)
{
    QString text = root.toString();
    const telements list = elementsOf(walk);
    for (qsizetype e = list.size() - 1; e >= 0; --e)
        append(text, *list.at(e));
    return text;
}

QString extended(const QString &above, const tmibentry &entry, tappend append)
{
    QString text;
    text.reserve(above.size() + 16);
    text.append(above);
    append(text, entry);
    return text;
}

// The kept text of walk, made for it and the walks above it that lack it,
// from the top down, without recursion.
const QString &keptText(const twalk &walk, tkept kept, QStringView root, tappend append)
{
    std::vector<const twalk *> pending;
    for (const twalk *w = &walk; w && !(w->*kept); w = w->elements.isEmpty() ? w->above : nullptr)
        pending.push_back(w);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        // The kept texts are mutable members, which a pointer to a member
        // does not carry over.
        twalk &w = const_cast<twalk &>(**it);
        if (extendsAbove(w) && w.above->*kept)
            w.*kept = extended(*(w.above->*kept), *w.entry, append);
        else
            w.*kept = fromElements(w, root, append);
    }
    return *(walk.*kept);
}

// The text of a walk that is not kept (an object's chain), from the kept
// text of the walk above it where it can.
QString chainText(const twalk &chain, tkept kept, QStringView root, tappend append)
{
    if (extendsAbove(chain) && chain.above->size <= toidwalks::maxkept)
        return extended(keptText(*chain.above, kept, root, append), *chain.entry, append);
    return fromElements(chain, root, append);
}

} // namespace

// The walk from start found one parent name after the other, holding its
// elements itself.
twalk toidwalks::walkChain(const tmibentry &start) const
{
    twalk walk;
    walk.entry = &start;
    walk.elements << &start;
    // The names on the walk so far; walks are short, a list is quickest.
    QVarLengthArray<QString, 32> seen;
    seen.append(start.name());
    for (;;) {
        const tmibentry *last = walk.elements.last();
        const QString parent = last->value().isEmpty() ? QString() : last->value().first();
        if (asciicase::equals(parent, u"ISO"))
            walk.sawiso = true;
        const tmibentry *p = freader.searchvalue(parent);
        if (!p) {
            walk.unresolved = parent;
            break;
        }
        // A module whose OIDs lead back into themselves never reaches the
        // root; stop at the repeated name.
        const QString pname = p->name();
        if (std::find(seen.cbegin(), seen.cend(), pname) != seen.cend()) {
            walk.unresolved = parent;
            walk.cycle = true;
            break;
        }
        seen.append(pname);
        walk.elements << p;
    }
    walk.size = walk.elements.size();
    return walk;
}

// The walk from entry, whose parent name finds the entry that `above` walks
// from (nullptr: it finds none): entry followed by above, cut before the
// first element named as entry is. The same as walkChain(entry). With
// mayrepeat false the caller knows that entry's name is not on above, which
// spares a look along the whole of it.
twalk toidwalks::extendedWalk(const tmibentry &entry, const twalk *above, bool mayrepeat) const
{
    const QString parent = entry.value().isEmpty() ? QString() : entry.value().first();
    twalk walk;
    walk.entry = &entry;
    walk.size = 1;
    walk.sawiso = asciicase::equals(parent, u"ISO");
    if (!above) {
        walk.unresolved = parent;
        return walk;
    }
    walk.above = above;
    // Where entry's name comes again on above, if it does.
    qsizetype repeat = 0;
    const tmibentry *repeated = nullptr;
    if (mayrepeat) {
        visitElements(*above, [&](const tmibentry &e) {
            if (e.name() == entry.name()) {
                repeated = &e;
                return false;
            }
            ++repeat;
            return true;
        });
    }
    if (!repeated) {
        walk.size = 1 + above->size;
        walk.sawiso = walk.sawiso || above->sawiso;
        walk.cycle = above->cycle;
        walk.unresolved = above->unresolved;
        return walk;
    }
    // Cut before the repeated name: the walk ends at the parent name that
    // found it, and met "ISO" where one of the parent names on the cut walk was.
    walk.size = 1 + repeat;
    walk.cycle = true;
    walk.unresolved = repeated->name();
    qsizetype left = repeat;
    visitElements(*above, [&](const tmibentry &e) {
        if (left-- == 0)
            return false;
        const QStringList &value = e.value();
        walk.sawiso = walk.sawiso || (!value.isEmpty() && asciicase::equals(value.first(), u"ISO"));
        return true;
    });
    return walk;
}

// The kept walk from parent. The entries whose walks are missing are taken
// from parent upwards, until a parent name finds nothing, finds an entry
// with a kept walk, or finds an entry met on this way up (a ring); their
// walks are then made from the top down, without recursion.
// Every element of a kept walk is an entry a name finds (searchvalue), the
// only entry of that name, and has a kept walk itself. So when the way up
// met no ring, no missing entry's name is on the walk above it, and the
// walks are made without looking along them: a module nesting thousands of
// levels deep costs time in proportion to its depth, not its square.
const twalk &toidwalks::parentWalk(const tmibentry &parent)
{
    if (const auto it = fwalks.find(&parent); it != fwalks.end())
        return it->second;
    std::vector<const tmibentry *> missing;
    QSet<const tmibentry *> met;
    const tmibentry *ring = nullptr; // the entry met twice, if the way up ran into a ring
    for (const tmibentry *e = &parent;;) {
        missing.push_back(e);
        met.insert(e);
        const QString name = e->value().isEmpty() ? QString() : e->value().first();
        const tmibentry *p = freader.searchvalue(name);
        if (!p || fwalks.find(p) != fwalks.end())
            break;
        if (met.contains(p)) {
            ring = p;
            break;
        }
        e = p;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const tmibentry &e = **it;
        twalk walk;
        if (it == missing.rbegin() && ring) {
            walk = walkChain(e); // its parent's walk is not made yet
        } else {
            const QString name = e.value().isEmpty() ? QString() : e.value().first();
            const tmibentry *p = freader.searchvalue(name);
            walk = extendedWalk(e, p ? &fwalks.at(p) : nullptr, ring != nullptr);
        }
        fwalks.emplace(&e, std::move(walk));
    }
    return fwalks.at(&parent);
}

twalk toidwalks::chain(const tmibentry &object, QString *oid)
{
    const QString parentname = object.value().isEmpty() ? QString() : object.value().first();
    const tmibentry *p = freader.searchvalue(parentname);
    const twalk *above = p ? &parentWalk(*p) : nullptr;
    // Only an object that is not the entry its name finds (a name defined
    // twice), or that has a kept walk of its own, can be on its parent's walk.
    const bool mayrepeat = freader.searchvalue(object.name()) != &object || fwalks.count(&object) != 0;
    twalk chain = extendedWalk(object, above, mayrepeat);
    *oid = chainText(chain, &twalk::oid, u"1", appendOwnNumbers);
    return chain;
}

QString toidwalks::traceLine(const tmibentry &object, const twalk &chain)
{
    QString line = object.name() + u":  ";
    line += chainText(chain, &twalk::trace, u"", appendTrace);
    return line;
}

} // namespace mibimport
