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
    if (findexvalid) {
        for (tplace &place : findex)
            place.first = newslot[std::size_t(place.first)];
    }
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

void TOidFile::indexslot(qsizetype slot)
{
    tplace &place = findex[fslots.at(slot)->name];
    if (place.count++ == 0 || slot < place.first)
        place.first = slot;
}

void TOidFile::unindexslot(qsizetype slot)
{
    const TOidData *e = fslots.at(slot);
    const auto it = findex.find(e->name);
    if (it == findex.end() || (it->count == 1 && it->first != slot)) {
        findexvalid = false; // the name changed behind the index's back
    } else if (it->count == 1) {
        findex.erase(it);
    } else {
        --it->count;
        if (it->first == slot) {
            qsizetype next = slot + 1;
            while (next < fslots.size() && !(fslots.at(next) && fslots.at(next)->name == e->name))
                ++next;
            if (next < fslots.size())
                it->first = next;
            else
                findexvalid = false;
        }
    }
}

void TOidFile::ensureindex()
{
    if (findexvalid)
        return;
    findex.clear();
    findex.reserve(fslots.size());
    for (qsizetype s = 0; s < fslots.size(); ++s) {
        if (fslots.at(s))
            indexslot(s);
    }
    findexvalid = true;
}

void TOidFile::reindex()
{
    findexvalid = false;
    ensureindex();
}

void TOidFile::removeslot(qsizetype slot, bool free)
{
    if (findexvalid)
        unindexslot(slot);
    dropslot(slot, free);
}

void TOidFile::dropslot(qsizetype slot, bool free)
{
    TOidData *e = fslots.at(slot);
    e->fholder.library = nullptr;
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
    item->fholder.library = nullptr;
}

// --- container operations -----------------------------------------------

int TOidFile::add(TOidData *item)
{
    if (!item)
        return -1;
    if (TOidFile *holder = item->fholder.library)
        holder->release(item);
    ensureindex();
    // One look-up serves the search and the count of the new entry: a name
    // not in the index gets a place of count 0.
    tplace *place = &findex[item->name];
    if (place->count > 0) {
        const TOidData *found = fslots.at(place->first);
        if (!found || found->name != item->name) {
            // A name was changed without `rename`: look again with a fresh index.
            reindex();
            place = &findex[item->name];
        }
    }
    if (place->count == 1) {
        // The only entry of the name is replaced: its place passes to the new one.
        dropslot(place->first, true);
        place->count = 0;
    } else if (place->count > 1) {
        removeslot(place->first, true); // moves the place on to the next of the name
    }
    item->fholder.library = this;
    fslots.append(item);
    if (place->count++ == 0)
        place->first = fslots.size() - 1;
    return count() - 1;
}

void TOidFile::rename(int index, const QString &name)
{
    if (index < 0 || index >= count())
        return;
    const qsizetype slot = slotof(index);
    if (findexvalid)
        unindexslot(slot);
    fslots.at(slot)->name = name;
    if (findexvalid)
        indexslot(slot);
}

void TOidFile::insert(int index, TOidData *item)
{
    if (!item)
        return;
    if (TOidFile *holder = item->fholder.library)
        holder->release(item);
    item->fholder.library = this;
    compact();
    fslots.insert(std::clamp<qsizetype>(index, 0, fslots.size()), item);
    findexvalid = false;
}

void TOidFile::insertall(const std::vector<std::pair<int, TOidData *>> &items)
{
    if (items.empty())
        return;
    compact();
    QList<TOidData *> merged;
    merged.reserve(fslots.size() + qsizetype(items.size()));
    qsizetype from = 0;
    for (const auto &[index, item] : items) {
        if (!item)
            continue;
        if (TOidFile *holder = item->fholder.library; holder && holder != this)
            holder->release(item);
        while (merged.size() < index && from < fslots.size())
            merged.append(fslots.at(from++));
        item->fholder.library = this;
        merged.append(item);
    }
    while (from < fslots.size())
        merged.append(fslots.at(from++));
    fslots = std::move(merged);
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
            e->fholder.library = nullptr;
            delete e;
        }
    }
    fslots.clear();
    fholes = 0;
    findex.clear();
    findexvalid = true;
    Lookups.Clear();
}

void TOidFile::takeall(TOidFile &other)
{
    if (&other == this)
        return;
    clear();
    other.compact();
    fslots = std::move(other.fslots);
    other.fslots.clear();
    other.fholes = 0;
    for (TOidData *e : std::as_const(fslots))
        e->fholder.library = this;
    findex = std::move(other.findex);
    findexvalid = other.findexvalid;
    other.findex.clear();
    other.findexvalid = true;
    Lookups.Assign(other.Lookups);
    other.Lookups.Clear();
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
    // A version this program does not know is refused, not read as an empty
    // library: saving that library would write it over the user's file.
    if (version != u"1" && version != u"2")
        return QStringLiteral("Unsupported oid library version \"%1\".").arg(version);

    // Sized once for all, rather than grown (every name hashed again) as
    // the entries come.
    ensureindex();
    findex.reserve(findex.size() + qsizetype(entries.size()));
    fslots.reserve(fslots.size() + qsizetype(entries.size()));
    for (std::unique_ptr<TOidData> &entry : entries)
        add(entry.release());
    entries.clear();
    Lookups.LoadFromXml(root->GetNamedItem(QStringLiteral("lookups")));
    return QString();
}
