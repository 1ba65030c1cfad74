#include "proptables/zelproperty.h"

#include "common/asciicase.h"
#include "xml/xmldocument.h"

#include <algorithm>

namespace {

// Ordinal order of UTF-16 code units: every capital sorts before every small letter.
bool keyLess(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseSensitive) < 0;
}

} // namespace

// Holds the map's lock for the scope, when locking is on.
class TZelPropertyMap::Locker {
public:
    explicit Locker(const TZelPropertyMap &map) : fmutex(map.flockingenabled ? &map.flock : nullptr)
    {
        if (fmutex)
            fmutex->lock();
    }
    ~Locker()
    {
        if (fmutex)
            fmutex->unlock();
    }
    Locker(const Locker &) = delete;
    Locker &operator=(const Locker &) = delete;

private:
    QRecursiveMutex *fmutex;
};

TZelPropertyMap::TZelPropertyMap() = default;

TZelPropertyMap::~TZelPropertyMap()
{
    Clear();
}

std::size_t TZelPropertyMap::lowerBound(QStringView key) const
{
    const auto it = std::lower_bound(fdata.begin(), fdata.end(), key,
                                     [](const Entry &e, QStringView k) { return keyLess(e.first, k); });
    return std::size_t(it - fdata.begin());
}

void TZelPropertyMap::Clear()
{
    Locker lock(*this);
    fdata.clear();
}

int TZelPropertyMap::GetCount() const
{
    Locker lock(*this);
    return int(fdata.size());
}

TZelProperty *TZelPropertyMap::getitem(const QString &index)
{
    Locker lock(*this);
    const std::size_t at = lowerBound(index);
    if (at < fdata.size() && fdata[at].first == index)
        return fdata[at].second.get();
    auto table = std::make_unique<TZelProperty>(1);
    table->fowner = this;
    TZelProperty *result = table.get();
    fdata.insert(fdata.begin() + qsizetype(at), Entry(index, std::move(table)));
    return result;
}

void TZelPropertyMap::setitem(const QString &index, TZelProperty *value)
{
    setitem(index, std::unique_ptr<TZelProperty>(value));
}

void TZelPropertyMap::setitem(const QString &index, std::unique_ptr<TZelProperty> value)
{
    if (!value)
        throw epropertyerror(QStringLiteral("TZelPropertyMap.setitem: no table given for key ") + index);
    Locker lock(*this);
    value->fowner = this;
    const std::size_t at = lowerBound(index);
    if (at < fdata.size() && fdata[at].first == index) {
        if (fdata[at].second.get() == value.get()) {
            value.release(); // storing a table under its own key again changes nothing
            return;
        }
        fdata[at].second = std::move(value);
    } else {
        fdata.insert(fdata.begin() + qsizetype(at), Entry(index, std::move(value)));
    }
}

bool TZelPropertyMap::Exists(QStringView name) const
{
    return IndexOf(asciicase::toLower(name)) >= 0;
}

int TZelPropertyMap::IndexOf(QStringView key) const
{
    Locker lock(*this);
    const std::size_t at = lowerBound(key);
    return at < fdata.size() && fdata[at].first == key ? int(at) : -1;
}

void TZelPropertyMap::Delete(QStringView key)
{
    Locker lock(*this);
    const int at = IndexOf(key);
    if (at >= 0)
        fdata.erase(fdata.begin() + at);
}

QString TZelPropertyMap::getnames(int index) const
{
    Locker lock(*this);
    if (index < 0 || std::size_t(index) >= fdata.size())
        throw epropertyerror(QStringLiteral("TZelPropertyMap.GetNames: Map key out of bounds: %1(%2)")
                                 .arg(index)
                                 .arg(fdata.size()));
    return fdata[std::size_t(index)].first;
}

TZelProperty *TZelPropertyMap::getproperties(int index) const
{
    Locker lock(*this);
    if (index < 0 || std::size_t(index) >= fdata.size())
        throw epropertyerror(QStringLiteral("TZelPropertyMap.GetProperties: Map key out of bounds: %1(%2)")
                                 .arg(index)
                                 .arg(fdata.size()));
    return fdata[std::size_t(index)].second.get();
}

void TZelPropertyMap::Merge(const TZelPropertyMap &source)
{
    // Copies are made under the source's lock and stored under this map's
    // lock, so the two locks are never held together.
    std::vector<Entry> copies;
    {
        Locker lock(source);
        copies.reserve(source.fdata.size());
        for (const Entry &e : source.fdata) {
            auto copy = std::make_unique<TZelProperty>(1);
            copy->Assign(*e.second);
            copies.emplace_back(e.first, std::move(copy));
        }
    }
    Locker lock(*this);
    for (Entry &e : copies)
        setitem(e.first, std::move(e.second));
}

void TZelPropertyMap::Assign(const TZelPropertyMap &source)
{
    if (&source == this)
        return;
    Locker lock(*this);
    Clear();
    Merge(source);
}

QString TZelPropertyMap::getName(const TZelProperty *prop, const QString &lead, const QString &trail) const
{
    Locker lock(*this);
    for (const Entry &e : fdata)
        if (e.second.get() == prop)
            return lead + e.first + trail;
    return QString();
}

bool TZelPropertyMap::saved(const Entry &e, const QStringList *skiplist)
{
    const TZelProperty &table = *e.second;
    if (table.Unused() || table.HasNoData() || table.FlagSet().contains(ppfDontSave))
        return false;
    if (skiplist && skiplist->contains(e.first))
        return false;
    // The key becomes the element name. A key that cannot be an element
    // name (empty, or holding a blank, or starting with a digit) would make
    // the whole file unreadable, so such a table is not written.
    return xml::isXmlName(e.first);
}

void TZelPropertyMap::SaveToXml(TXMLItem *node, const QStringList *skiplist, bool maskpassword) const
{
    Locker lock(*this);
    for (const Entry &e : fdata) {
        if (!saved(e, skiplist))
            continue;
        TXMLItem *child = node->New();
        child->SetName(e.first);
        e.second->SaveToXML(child, maskpassword);
    }
}

void TZelPropertyMap::SaveToXml(TXMLStreamWriter &writer, const QStringList *skiplist, bool maskpassword) const
{
    Locker lock(*this);
    for (const Entry &e : fdata) {
        if (saved(e, skiplist))
            e.second->SaveToXML(writer, e.first, maskpassword);
    }
}

void TZelPropertyMap::LoadFromXml(TXMLItem *node)
{
    Locker lock(*this);
    Clear();
    for (int i = 0; i < node->SubItemCount(); ++i) {
        TXMLItem *element = node->SubItems(i);
        const QString key = asciicase::toLower(element->Name());
        const std::size_t at = lowerBound(key);
        if (at < fdata.size() && fdata[at].first == key) {
            // The first table under a key stays; a later one is read (its
            // errors still count) and dropped.
            TZelProperty discarded(1);
            discarded.LoadFromXML(element);
            continue;
        }
        auto owned = std::make_unique<TZelProperty>(1);
        TZelProperty *table = owned.get();
        fdata.insert(fdata.begin() + qsizetype(at), Entry(key, std::move(owned)));
        // The owner is set only after reading, so an error message about
        // this table carries no key prefix; the table stays either way.
        try {
            table->LoadFromXML(element);
        } catch (...) {
            table->fowner = this;
            throw;
        }
        table->fowner = this;
    }
}
