#pragma once
// The XML element tree in which .oidlib files are read and written.
//
// TECXMLParser is a document holding one root element; TXMLItem is an
// element with a name, a text, ordered attributes and ordered children.
// Reading applies the product's own text rules (see LoadFromBytes), writing
// produces one exact byte layout (see SaveToBytes), so that a value survives
// a save and a load exactly as users of earlier versions know it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// A malformed document. The position is where the parser gave up.
class exmlerror : public std::runtime_error {
public:
    // description: the parser's own text; offset: 0-based byte offset into the
    // document; line and column: 1-based, 0 when they could not be worked out
    // (a document converted from UTF-16 or Latin-1 before parsing).
    exmlerror(const QString &description, qint64 offset, int line, int column,
              const QString &filename = QString());
    QString description() const { return fdescription; }
    qint64 offset() const { return foffset; }
    int line() const { return fline; }
    int column() const { return fcolumn; }
    QString filename() const { return ffilename; }
    // The whole message: file (when known), line and column (or offset), description.
    QString message() const { return fmessage; }

private:
    QString fdescription;
    qint64 foffset;
    int fline;
    int fcolumn;
    QString ffilename;
    QString fmessage;
};

// One attribute: name and value.
struct TXMLParam {
    QString Name;
    QString Value;
};

// One element. Children are owned by their parent.
class TXMLItem {
public:
    TXMLItem();
    ~TXMLItem();
    TXMLItem(const TXMLItem &) = delete;
    TXMLItem &operator=(const TXMLItem &) = delete;

    const QString &Name() const { return fname; }
    void SetName(const QString &name) { fname = name; }
    const QString &Text() const { return ftext; }
    void SetText(const QString &text) { ftext = text; }

    // Attributes in document (or insertion) order.
    const QList<TXMLParam> &Params() const { return fparams; }
    // Sets the value of the attribute so named (exact name); a new name appends the pair.
    void SetParam(const QString &name, const QString &value);
    // The value of the attribute so named (exact name), or the empty text.
    QString Param(QStringView name) const;
    bool HasParam(QStringView name) const;

    // Appends a new, empty child and returns it.
    TXMLItem *New();
    int SubItemCount() const { return int(fchildren.size()); }
    // The child at index (0-based); nullptr outside 0..SubItemCount()-1.
    TXMLItem *SubItems(int index) const;
    // Position of the first child at or after `from` whose name equals `name`
    // without regard to ASCII case, or -1.
    int IndexOfName(QStringView name, int from = 0) const;
    // The first child so named (ASCII case-blind); when there is none, a new
    // child with that name is appended and returned.
    TXMLItem *GetNamedItem(const QString &name);

    // Removes name, text, attributes and children.
    void Clear();

private:
    friend class TECXMLParser;
    friend struct TXMLBuilder;
    QString fname;
    QString ftext;
    QList<TXMLParam> fparams;
    std::vector<std::unique_ptr<TXMLItem>> fchildren;
};

// Destination of the writer's bytes.
class TXMLSink {
public:
    virtual ~TXMLSink() = default;
    virtual void write(const char *data, std::size_t size) = 0;
};

// Appends the bytes to a byte array.
class TByteArraySink : public TXMLSink {
public:
    explicit TByteArraySink(QByteArray &out) : fout(out) {}
    void write(const char *data, std::size_t size) override;

private:
    QByteArray &fout;
};

// The bytes a writer holds until it hands them to its sink. Unlike a
// std::string it grows without filling the new room first: the writer asks
// for room for the longest form of an element, keeps what the element comes
// to, and filling the room first was a fifth of the save's work (powernet:
// 9 of 41 million instructions).
class TXMLBytes {
public:
    std::size_t size() const { return fsize; }
    const char *data() const { return fdata.get(); }
    // The bytes (never a null pointer, even when nothing was written).
    std::string_view view() const { return fsize == 0 ? std::string_view("") : std::string_view(fdata.get(), fsize); }
    void clear() { fsize = 0; }
    // Room for `count` bytes after the end: written into, it is kept up to
    // the end given to setend.
    char *grow(std::size_t count)
    {
        if (fcapacity - fsize < count)
            reallocate(fsize + count);
        return fdata.get() + fsize;
    }
    void setend(const char *end) { fsize = std::size_t(end - fdata.get()); }
    TXMLBytes &operator+=(std::string_view bytes)
    {
        std::memcpy(grow(bytes.size()), bytes.data(), bytes.size());
        fsize += bytes.size();
        return *this;
    }
    TXMLBytes &operator+=(char c)
    {
        *grow(1) = c;
        ++fsize;
        return *this;
    }
    void append(std::size_t count, char c)
    {
        std::memset(grow(count), c, count);
        fsize += count;
    }

private:
    void reallocate(std::size_t needed);
    std::unique_ptr<char[]> fdata;
    std::size_t fsize = 0;
    std::size_t fcapacity = 0;
};

// Writes a document piece by piece, in exactly the layout of
// TECXMLParser::SaveToSink, without building an element tree first: the
// byte-order mark and declaration at construction, then elements nested by
// open/close. Bytes reach the sink in blocks; finish() writes the rest.
class TXMLStreamWriter {
public:
    explicit TXMLStreamWriter(TXMLSink &sink);
    ~TXMLStreamWriter();
    TXMLStreamWriter(const TXMLStreamWriter &) = delete;
    TXMLStreamWriter &operator=(const TXMLStreamWriter &) = delete;

    // Opens an element without attributes that gets children (or is closed
    // as `<name/>` by close() when it got none).
    void open(QStringView name);
    // Closes the element opened last.
    void close();
    // An element without attributes and children holding `text`.
    void leaf(QStringView name, QStringView text);
    // The same with the name given as its UTF-8 bytes (written as they are).
    void leaf(std::string_view utf8name, QStringView text);
    // An element without children with attributes, written in their order.
    void leaf(QStringView name, std::initializer_list<TXMLParam> params, QStringView text);
    // A whole element with its attributes and children.
    void item(const TXMLItem &element);
    // Writes what is still buffered; nothing may be written afterwards.
    void finish();

private:
    void flushopen();
    void flushIfFull();
    TXMLSink &fsink;
    TXMLBytes fout;
    // Names of the open elements as written (UTF-8); the last one's opening
    // tag may still be pending (fpending) until its first child shows
    // whether it has any.
    std::vector<std::string> fopen;
    bool fpending = false;
};

// A document holding one root element.
class TECXMLParser {
public:
    TECXMLParser();
    ~TECXMLParser();
    TECXMLParser(const TECXMLParser &) = delete;
    TECXMLParser &operator=(const TECXMLParser &) = delete;

    // The root element; initially without name, text, attributes or children.
    TXMLItem *Root() const { return froot.get(); }

    // Parses a whole document into the root. Reading rules, for texts and
    // attribute values alike: leading and trailing characters up to U+0020 are
    // removed; inside, a raw LF is dropped and a raw CR becomes one blank that
    // swallows the blanks after it; then "&#x0d;" (CR LF), "&lt;", "&gt;",
    // "&quot;" and "&amp;" are undone, and no other reference. The text of
    // an element is all its text and CDATA pieces joined. A UTF-8 byte-order
    // mark is skipped; UTF-16 and UTF-32 are recognised by theirs, Latin-1
    // and Windows-1252 by the declaration. Comments, processing
    // instructions and the document type are passed over, and no external
    // entity is ever read. Throws exmlerror for a malformed document (also
    // for text or a second element beside the root); the root is then
    // unchanged.
    void LoadFromBytes(const QByteArray &bytes);
    // Called for each complete grandchild of the root, in document order,
    // with the root (as far as it is built: its children up to the
    // grandchild's parent) and the position of the grandchild's parent among
    // them. Returning true takes the grandchild out of the tree, so that a
    // reader of a large document need not hold it whole.
    using tgrandchildhandler = std::function<bool(const TXMLItem &root, int parentindex, TXMLItem &element)>;
    // LoadFromBytes, handing each grandchild of the root to `handler`.
    void LoadFromBytes(const QByteArray &bytes, const tgrandchildhandler &handler);
    // The same, freeing the bytes (when no one else holds them) as soon as
    // they are parsed, before the tree is built.
    void LoadFromBytes(QByteArray &&bytes, const tgrandchildhandler &handler);
    // Reads the device to its end and parses what it read.
    void LoadFromStream(QIODevice &stream);
    // Reads a file (textfile::efileerror when it cannot be read) and parses
    // it; an exmlerror then names the file.
    void LoadFromFile(const QString &path);

    // Writes the document: UTF-8 byte-order mark, declaration, root indented
    // by 2 blanks, each level 2 more, CR LF line ends; see xmlwriter.cpp.
    void SaveToSink(TXMLSink &sink) const;
    QByteArray SaveToBytes() const;
    // Writes the file atomically: a failure (textfile::efileerror) leaves
    // the file as it was.
    void SaveToFile(const QString &path) const;

private:
    std::unique_ptr<TXMLItem> froot;
};

namespace xml {

// True when `name` can be written as an element or attribute name and read
// back by the parser: a letter, "_", ":" or non-ASCII character first, then
// also digits, "-" and ".".
bool isXmlName(QStringView name);

} // namespace xml
