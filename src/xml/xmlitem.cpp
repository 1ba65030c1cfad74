/*
 * Builds and searches the element tree and loads documents from a device or a file. A parent holds
 * its children through unique pointers, so an element keeps its address while siblings are added,
 * which the reader's and callers' plain pointers depend on. Loading from a device or file ends in
 * LoadFromBytes, and a file's parse error is thrown again with its path. Attribute names match
 * exactly, child names without regard to ASCII case.
 */
#include "xml/xmldocument.h"

#include "common/asciicase.h"
#include "textfile/textfile.h"

#include <QIODevice>

namespace {

QString composeMessage(const QString &description, qint64 offset, int line, int column,
                       const QString &filename)
{
    QString where;
    if (!filename.isEmpty())
        where = QStringLiteral("\"%1\", ").arg(filename);
    if (line > 0)
        where += QStringLiteral("line %1, column %2").arg(line).arg(column);
    else
        where += QStringLiteral("offset %1").arg(offset);
    return QStringLiteral("XML error in %1: %2").arg(where, description);
}

} // namespace

// The message is composed twice because the base class is constructed before fmessage exists.
exmlerror::exmlerror(const QString &description, qint64 offset, int line, int column,
                     const QString &filename)
    : std::runtime_error(composeMessage(description, offset, line, column, filename).toStdString()),
      fdescription(description), foffset(offset), fline(line), fcolumn(column), ffilename(filename),
      fmessage(composeMessage(description, offset, line, column, filename))
{
}

TXMLItem::TXMLItem() = default;

TXMLItem::~TXMLItem()
{
    // Children are freed without recursion, so that a deeply nested document
    // read from a file cannot exhaust the stack.
    std::vector<std::unique_ptr<TXMLItem>> pending = std::move(fchildren);
    while (!pending.empty()) {
        // Taken out of the list before its children are pushed, since pushing may reallocate the
        // list. The item then dies childless, so its own destructor has nothing to descend into.
        std::unique_ptr<TXMLItem> item = std::move(pending.back());
        pending.pop_back();
        for (auto &child : item->fchildren)
            pending.push_back(std::move(child));
        item->fchildren.clear();
    }
}

void TXMLItem::SetParam(const QString &name, const QString &value)
{
    for (TXMLParam &p : fparams) {
        if (p.Name == name) {
            p.Value = value;
            return;
        }
    }
    fparams.append(TXMLParam{name, value});
}

// A missing attribute and an empty one look alike here; HasParam tells them apart.
QString TXMLItem::Param(QStringView name) const
{
    for (const TXMLParam &p : fparams)
        if (p.Name == name)
            return p.Value;
    return QString();
}

bool TXMLItem::HasParam(QStringView name) const
{
    for (const TXMLParam &p : fparams)
        if (p.Name == name)
            return true;
    return false;
}

TXMLItem *TXMLItem::New()
{
    fchildren.push_back(std::make_unique<TXMLItem>());
    return fchildren.back().get();
}

TXMLItem *TXMLItem::SubItems(int index) const
{
    if (index < 0 || std::size_t(index) >= fchildren.size())
        return nullptr;
    return fchildren[std::size_t(index)].get();
}

int TXMLItem::IndexOfName(QStringView name, int from) const
{
    // A negative start counts as 0, and one past the end finds nothing. Passing the last result
    // plus 1 continues the search.
    for (std::size_t i = std::size_t(qMax(from, 0)); i < fchildren.size(); ++i)
        if (asciicase::equals(fchildren[i]->fname, name))
            return int(i);
    return -1;
}

TXMLItem *TXMLItem::GetNamedItem(const QString &name)
{
    // An existing child keeps its own spelling: asking for "ITEM" can return "Item".
    const int i = IndexOfName(name);
    if (i >= 0)
        return fchildren[std::size_t(i)].get();
    TXMLItem *item = New();
    item->fname = name;
    return item;
}

void TXMLItem::Clear()
{
    fname.clear();
    ftext.clear();
    fparams.clear();
    TXMLItem scratch; // frees the children without recursion
    scratch.fchildren = std::move(fchildren);
    fchildren.clear();
}

TECXMLParser::TECXMLParser() : froot(std::make_unique<TXMLItem>()) {}

TECXMLParser::~TECXMLParser() = default;

void TECXMLParser::LoadFromStream(QIODevice &stream)
{
    LoadFromBytes(stream.readAll());
}

void TECXMLParser::LoadFromFile(const QString &path)
{
    // Read outside the try block, so a read failure passes through unchanged.
    const QByteArray bytes = textfile::readBytes(path);
    try {
        LoadFromBytes(bytes);
    } catch (const exmlerror &e) {
        throw exmlerror(e.description(), e.offset(), e.line(), e.column(), path);
    }
}

namespace xml {

namespace {
bool isNameStart(char16_t c)
{
    // Surrogate halves are also at least 0x80, so characters beyond U+FFFF pass as two units.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}
} // namespace

bool isXmlName(QStringView name)
{
    if (name.isEmpty() || !isNameStart(name[0].unicode()))
        return false;
    for (QChar qc : name) {
        const char16_t c = qc.unicode();
        if (!(isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

} // namespace xml
