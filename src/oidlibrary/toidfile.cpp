#include "oidlibrary/toidfile.h"

#include "textfile/textfile.h"
#include "xml/xmldocument.h"


#include <algorithm>
#include <vector>

TOidFile::TOidFile() = default;

TOidFile::~TOidFile()
{
    clear();
}

void TOidFile::status(const QString &text) const
{
    if (onstatus)
        onstatus(this, text);
}

void TOidFile::progress(const QString &msg, const QString &submsg) const
{
    if (onprogress)
        onprogress(this, msg, submsg);
}

// --- storage -------------------------------------------------------------

void TOidFile::compact() const
{
    if (fholes == 0)
        return;
    // Close the gaps and move the index along, so that it need not be rebuilt.
    std::vector<qsizetype> newslot(std::size_t(fslots.size()));
    qsizetype w = 0;
    for (qsizetype s = 0; s < fslots.size(); ++s) {
        newslot[std::size_t(s)] = w;
        if (TOidData *e = fslots.at(s))
            fslots[w++] = e;
    }
    fslots.resize(w);
    fholes = 0;
    if (findexvalid)
        findex.foreachentry([&newslot](tnameindex::tentry &where) { where.first = quint32(newslot[where.first]); });
}

qsizetype TOidFile::slotof(int index) const
{
    if (fholes > 0 && index >= ffirsthole) {
        // The last entry is asked for right after `add`; that needs no compaction.
        if (index == count() - 1 && fslots.constLast() != nullptr)
            return fslots.size() - 1;
        compact();
    }
    return index;
}

const QList<TOidData *> &TOidFile::Data() const
{
    compact();
    return fslots;
}

TOidData *TOidFile::GetOidData(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return fslots.at(slotof(index));
}

void TOidFile::ensureindex()
{
    if (findexvalid)
        return;
    findex.clear();
    findex.reserve(fslots.size());
    for (qsizetype s = 0; s < fslots.size(); ++s) {
        if (const TOidData *e = fslots.at(s)) {
            tnameindex::tentry &where = findex.get(e->name, tnameindex::hashof(e->name));
            if (where.count++ == 0)
                where.first = quint32(s);
        }
    }
    findexvalid = true;
}

void TOidFile::reindex()
{
    findexvalid = false;
    ensureindex();
}

void TOidFile::adopt(TOidData *item)
{
    if (item->name.fowner)
        item->name.fowner->release(item);
    item->name.fowner = this;
}

void TOidFile::removeslot(qsizetype slot, bool free)
{
    TOidData *e = fslots.at(slot);
    if (findexvalid)
        unindex(slot, e, findex.find(e->name, tnameindex::hashof(e->name)));
    dropslot(slot, e, free);
}

void TOidFile::unindex(qsizetype slot, const TOidData *e, tnameindex::tentry *where)
{
    if (!where || (where->count == 1 && where->first != slot)) {
        findexvalid = false; // the name changed behind the index's back
    } else if (where->count == 1) {
        findex.erase(where);
    } else {
        --where->count;
        if (where->first == slot) {
            qsizetype next = slot + 1;
            while (next < fslots.size() && !(fslots.at(next) && fslots.at(next)->name == e->name))
                ++next;
            if (next < fslots.size())
                where->first = quint32(next);
            else
                findexvalid = false;
        }
    }
}

void TOidFile::dropslot(qsizetype slot, TOidData *e, bool free)
{
    e->name.fowner = nullptr;
    if (free)
        delete e;
    fslots[slot] = nullptr;
    if (slot == fslots.size() - 1) {
        fslots.removeLast();
        while (!fslots.isEmpty() && fslots.constLast() == nullptr) {
            fslots.removeLast();
            --fholes;
        }
    } else {
        if (fholes == 0 || slot < ffirsthole)
            ffirsthole = slot;
        ++fholes;
    }
}

void TOidFile::release(TOidData *item)
{
    const qsizetype slot = fslots.indexOf(item);
    if (slot >= 0)
        removeslot(slot, false);
    else
        item->name.fowner = nullptr;
}

// --- container operations -----------------------------------------------

namespace {

// The cache lines a delete of `e` is about to touch: first the object, then
// the blocks of its texts, whose addresses the object holds. With a large
// library they are all out of the cache; asked for together, their misses
// overlap instead of queuing one behind the other inside the destructor and
// the allocator.
void prefetchforfree(const TOidData *e)
{
    const char *object = reinterpret_cast<const char *>(e);
    prefetchline(object - 16); // the allocator's header
    for (std::size_t at = 0; at < sizeof(TOidData); at += 64)
        prefetchline(object + at);
    prefetchline(object + sizeof(TOidData) - 1);
}

void prefetchtexts(const TOidData *e)
{
    for (const QString *text : {static_cast<const QString *>(&e->name), &e->oid, &e->units, &e->indicator, &e->scale,
                                &e->description, &e->lookupname, &e->suffix, &e->intname, &e->device, &e->status,
                                &e->hostalias}) {
        if (!text->isEmpty()) {
            // The characters, the block header just before them (reference
            // count) and the allocator's header before that.
            const auto *characters = reinterpret_cast<const char *>(text->constData());
            prefetchline(characters - 24);
            prefetchline(characters);
        }
    }
}

} // namespace

int TOidFile::add(TOidData *item)
{
    if (!item)
        return -1;
    if (item->name.fowner)
        item->name.fowner->release(item);
    ensureindex();
    const quint32 hash = tnameindex::hashof(item->name);
    // The index entry of the replaced entry when it was the only one of its
    // name: it then stays, for the new entry.
    tnameindex::tentry *kept = nullptr;
    for (bool rebuilt = false;;) {
        // The index entry of the name and, when the slot it names still
        // holds an entry of that name, that entry. The entry's name is
        // compared before the index's own copy: they share their characters
        // (unless the name was changed unseen), so that the comparison
        // fetches them once, together with the other texts about to be freed.
        TOidData *found = nullptr;
        tnameindex::tentry *where = findex.probe(hash, [&](const tnameindex::tentry &e) {
            findex.prefetchkey(e);
            TOidData *at = fslots.at(e.first);
            if (at) {
                prefetchforfree(at);
                prefetchtexts(at);
            }
            const bool same = at && at->name == item->name;
            if (!findex.haskey(e, item->name))
                return false;
            found = same ? at : nullptr;
            return true;
        });
        if (!where)
            break;
        if (found) {
            const qsizetype slot = where->first;
            if (where->count == 1)
                kept = where;
            else
                unindex(slot, found, where);
            dropslot(slot, found, true);
            break;
        }
        // The index went stale through a change it could not see: rebuild once.
        if (rebuilt)
            break;
        reindex();
        rebuilt = true;
    }
    item->name.fowner = this;
    fslots.append(item);
    const qsizetype slot = fslots.size() - 1;
    if (kept) {
        findex.rekey(kept, item->name);
        kept->first = quint32(slot);
    } else if (findexvalid) {
        tnameindex::tentry &where = findex.get(item->name, hash);
        if (where.count++ == 0)
            where.first = quint32(slot);
    }
    return count() - 1;
}

void TOidFile::insert(int index, TOidData *item)
{
    if (!item)
        return;
    adopt(item);
    compact();
    fslots.insert(std::clamp<qsizetype>(index, 0, fslots.size()), item);
    findexvalid = false;
}

void TOidFile::Delete(int index)
{
    if (index < 0 || index >= count())
        return;
    removeslot(slotof(index), true);
}

void TOidFile::clear()
{
    for (TOidData *e : std::as_const(fslots)) {
        if (e) {
            e->name.fowner = nullptr;
            delete e;
        }
    }
    fslots.clear();
    fholes = 0;
    findex.clear();
    findexvalid = true;
    Lookups.Clear();
}

void TOidFile::sort()
{
    compact();
    std::stable_sort(fslots.begin(), fslots.end(),
                     [](const TOidData *a, const TOidData *b) { return QStringView(a->name) < QStringView(b->name); });
    findexvalid = false;
}

TOidData *TOidFile::findentry(const QString &name) const
{
    const QString wanted = name.toLower();
    for (qsizetype s = fslots.size() - 1; s >= 0; --s) {
        TOidData *e = fslots.at(s);
        if (e && e->name.toLower() == wanted)
            return e;
    }
    return nullptr;
}

// --- the .oidlib file -----------------------------------------------------

namespace {

// Writes the document's blocks into a file that replaces the target only
// when complete, so that the whole file never has to sit in memory.
class tsavefilesink : public TXMLSink {
public:
    explicit tsavefilesink(const QString &path) : ffile(path) {}
    void write(const char *data, std::size_t size) override { ffile.write(data, qint64(size)); }
    void commit() { ffile.commit(); }

private:
    textfile::atomicfile ffile;
};

} // namespace

void TOidFile::savetofile(const QString &name, bool encrypted) const
{
    // No enciphered format exists; such a save writes nothing.
    if (encrypted)
        return;
    // Entries and lookup tables go straight to the writer, without an
    // element tree.
    const QList<TOidData *> &entries = Data();
    tsavefilesink sink(name);
    TXMLStreamWriter writer(sink);
    writer.open(u"oidlist");
    writer.open(u"system");
    writer.leaf(u"version", u"2");
    writer.close();
    writer.open(u"list");
    for (const TOidData *e : entries) {
        writer.open(u"entry");
        e->savetoxml(writer);
        writer.close();
    }
    writer.close();
    writer.open(u"lookups");
    Lookups.SaveToXml(writer, nullptr, false);
    writer.close();
    writer.close();
    writer.finish();
    sink.commit();
}

QString TOidFile::loadfromfile(const QString &name)
{
    QByteArray bytes = textfile::readBytes(name);
    // Anything not starting like an XML document is taken for an enciphered library.
    if (!bytes.startsWith("<?xml") && !bytes.startsWith("\xEF\xBB\xBF<?"))
        return QStringLiteral("Can not open encrypted oid file.");

    // Every child of the first "list" element is an entry, whatever its
    // element name. They are read while the document is parsed, each element
    // dropped once read, so that the whole tree never sits beside the
    // entries; they join the library only once the version is known.
    std::vector<std::unique_ptr<TOidData>> entries;
    const auto takeentry = [&entries](const TXMLItem &root, int parentindex, TXMLItem &element) {
        if (root.IndexOfName(u"list") != parentindex)
            return false;
        auto entry = std::make_unique<TOidData>();
        entry->loadfromxml(&element);
        entries.push_back(std::move(entry));
        return true;
    };
    TECXMLParser doc;
    try {
        doc.LoadFromBytes(std::move(bytes), takeentry);
    } catch (const exmlerror &e) {
        throw exmlerror(e.description(), e.offset(), e.line(), e.column(), name);
    }

    TXMLItem *root = doc.Root();
    const QString version = root->GetNamedItem(QStringLiteral("system"))->GetNamedItem(QStringLiteral("version"))->Text();
    if (version != u"1" && version != u"2")
        return QString();

    for (std::unique_ptr<TOidData> &entry : entries)
        add(entry.release());
    entries.clear();
    Lookups.LoadFromXml(root->GetNamedItem(QStringLiteral("lookups")));
    return QString();
}
