// The reader: pugixml parses in its raw modes (no entity decoding, no
// end-of-line or attribute normalisation), and the product's own text rules
// are applied here while the element tree is built.

#include "xml/xmldocument.h"

#include "common/asciicase.h"
#include "textfile/textfile.h"

#include <QRegularExpression>

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

struct TXMLBuilder {
    // Element and attribute names repeat a great deal in a library file;
    // each distinct name is decoded once and then shared.
    std::unordered_map<std::string_view, QString> names;
    std::string scratch;
    std::string scratch2;

    // The shared QString for `key`, which must point into the parsed buffer
    // (it is kept as the map's key while the builder lives).
    const QString &intern(std::string_view key)
    {
        auto it = names.find(key);
        if (it == names.end())
            it = names.emplace(key, QString::fromUtf8(key.data(), qsizetype(key.size()))).first;
        return it->second;
    }
    const QString &name(const char *raw) { return intern(std::string_view(raw)); }

    static bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

    // Applies the text rules to raw UTF-8 text: trim characters up to U+0020
    // at both ends; drop raw LF; a raw CR becomes a blank that swallows the
    // blanks after it; undo &#x0d; &lt; &gt; &quot; &amp; (those only).
    // `stable`: raw points into the parsed buffer, so it may serve as a key.
    QString text(std::string_view raw, bool stable = true)
    {
        std::size_t b = 0, e = raw.size();
        while (b < e && isTrimmed(raw[b]))
            ++b;
        while (e > b && isTrimmed(raw[e - 1]))
            --e;
        raw = raw.substr(b, e - b);

        std::string_view s = raw;
        // memchr per character sought: find_first_of tests every byte
        // against the whole set, which costs much more on long texts.
        const auto has = [](std::string_view t, char c) { return std::memchr(t.data(), c, t.size()) != nullptr; };
        const bool hasbreak = has(s, '\r') || has(s, '\n');
        const bool plain = !hasbreak && !has(s, '&');
        // Short texts repeat a great deal too (flags, kinds, small numbers).
        if (plain && stable && s.size() <= 16)
            return s.empty() ? QString() : intern(s);
        if (hasbreak) {
            std::string &out = scratch;
            out.clear();
            bool afterCR = false;
            for (const char c : s) {
                if (c == '\n')
                    continue; // removed; does not end the blanks swallowed after a CR
                if (c == '\r') {
                    out += ' ';
                    afterCR = true;
                } else if (c != ' ' || !afterCR) {
                    afterCR = false;
                    out += c;
                }
            }
            s = out;
        }
        if (s.find('&') != std::string_view::npos) {
            // The five references cannot overlap (each runs from "&" to ";"
            // with neither inside), so undoing them in one pass from the left
            // equals undoing one kind after the other in the order
            // &#x0d; &lt; &gt; &quot; &amp;.
            std::string &out = scratch2;
            out.clear();
            for (std::size_t i = 0; i < s.size();) {
                if (s[i] == '&') {
                    const std::string_view rest = s.substr(i);
                    if (rest.starts_with("&#x0d;")) { out += "\r\n"; i += 6; continue; }
                    if (rest.starts_with("&lt;")) { out += '<'; i += 4; continue; }
                    if (rest.starts_with("&gt;")) { out += '>'; i += 4; continue; }
                    if (rest.starts_with("&quot;")) { out += '"'; i += 6; continue; }
                    if (rest.starts_with("&amp;")) { out += '&'; i += 5; continue; }
                }
                out += s[i++];
            }
            s = out;
        }
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }

    // The element's raw text: its own value (pcdata embedded by the parser)
    // followed by every pcdata or CDATA child, in order.
    QString elementText(const pugi::xml_node &node)
    {
        const char *own = node.value();
        std::string joined;
        int pieces = *own ? 1 : 0;
        std::string_view single(own);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata)
                continue;
            if (pieces == 0) {
                single = c.value();
            } else {
                if (pieces == 1)
                    joined.assign(single);
                joined += c.value();
            }
            ++pieces;
        }
        return pieces > 1 ? text(joined, false) : text(single);
    }

    void fill(TXMLItem &item, const pugi::xml_node &node)
    {
        item.fname = name(node.name());
        item.ftext = elementText(node);
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            item.fparams.append(TXMLParam{name(a.name()), text(a.value())});
    }

    // Grandchildren of the root go here when they are complete.
    const TECXMLParser::tgrandchildhandler *handler = nullptr;

    // Builds the tree below `root` without recursion.
    void build(TXMLItem &root, const pugi::xml_node &element)
    {
        fill(root, element);
        struct Frame {
            TXMLItem *item;
            pugi::xml_node next;
            bool reserved = false;
        };
        std::vector<Frame> stack;
        stack.push_back(Frame{&root, element.first_child(), false});
        while (!stack.empty()) {
            Frame &top = stack.back();
            pugi::xml_node n = top.next;
            while (n && n.type() != pugi::node_element)
                n = n.next_sibling();
            if (!n) {
                if (handler && stack.size() == 3) {
                    TXMLItem *parent = stack[1].item;
                    TXMLItem *done = top.item;
                    const int parentindex = int(root.fchildren.size()) - 1;
                    if ((*handler)(root, parentindex, *done))
                        parent->fchildren.pop_back();
                }
                stack.pop_back();
                continue;
            }
            // Room for all children at the first one; not for children a
            // handler may take (the list would empty again after each).
            if (!top.reserved && !(handler && stack.size() == 2)) {
                top.reserved = true;
                std::size_t count = 0;
                for (pugi::xml_node m = n; m; m = m.next_sibling())
                    count += m.type() == pugi::node_element;
                top.item->fchildren.reserve(count);
            }
            top.next = n.next_sibling();
            TXMLItem *child = top.item->New();
            fill(*child, n);
            stack.push_back(Frame{child, n.first_child(), false});
        }
    }
};

namespace {

// 1-based line and column of a byte offset into UTF-8 bytes; the column
// counts characters, and a byte-order mark counts for nothing.
void lineAndColumn(const QByteArray &bytes, qint64 offset, int &line, int &column)
{
    line = 1;
    qint64 lineStart = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qint64 end = qMin<qint64>(offset, bytes.size());
    for (qint64 i = 0; i < end; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    column = 1;
    for (qint64 i = lineStart; i < end; ++i)
        column += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
}

// True when the document starts with a declaration naming Windows-1252,
// an encoding pugixml does not know (it knows the UTF forms and Latin-1).
bool declaresWindows1252(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return false;
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 512)
        return false;
    const QString declaration = QString::fromLatin1(bytes.left(end));
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = encoding.match(declaration);
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1);
    return asciicase::equals(name, u"windows-1252") || asciicase::equals(name, u"cp1252");
}

} // namespace

void TECXMLParser::LoadFromBytes(const QByteArray &raw)
{
    LoadFromBytes(raw, tgrandchildhandler());
}

void TECXMLParser::LoadFromBytes(const QByteArray &raw, const tgrandchildhandler &handler)
{
    LoadFromBytes(QByteArray(raw), handler);
}

void TECXMLParser::LoadFromBytes(QByteArray &&raw, const tgrandchildhandler &handler)
{
    // A Windows-1252 document is turned into UTF-8 first; its line and
    // column numbers stay the same, its offsets are those of the UTF-8 form.
    const bool ansi = declaresWindows1252(raw);
    QByteArray bytes = ansi ? textfile::decodeAnsi(raw).toUtf8() : raw;

    // Raw modes: pugixml leaves references, CR and LF as they are for the
    // rules above; comments, processing instructions, the declaration and
    // the document type are parsed over and dropped. pugixml has no support
    // for external entities at all.
    // parse_fragment keeps text and further elements beside the root, so that
    // they can be refused below instead of being dropped unseen.
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_embed_pcdata | pugi::parse_fragment;
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.constData(), std::size_t(bytes.size()), options,
                        ansi ? pugi::encoding_utf8 : pugi::encoding_auto);
    if (!result) {
        int line = 0, column = 0;
        // The offset counts bytes of the input only when no conversion took place.
        if (result.encoding == pugi::encoding_utf8)
            lineAndColumn(bytes, result.offset, line, column);
        throw exmlerror(QString::fromUtf8(result.description()), result.offset, line, column);
    }
    // pugixml also takes fragments; a document has exactly one element and
    // nothing but white space, comments and the like beside it.
    pugi::xml_node element;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        const bool extra = n.type() == pugi::node_element ? bool(element)
                                                           : n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
        if (extra) {
            const qint64 offset = n.offset_debug();
            int line = 0, column = 0;
            if (result.encoding == pugi::encoding_utf8 && offset >= 0)
                lineAndColumn(bytes, offset, line, column);
            throw exmlerror(n.type() == pugi::node_element ? QStringLiteral("More than one document element")
                                                           : QStringLiteral("Text outside the document element"),
                            offset, line, column);
        }
        if (n.type() == pugi::node_element)
            element = n;
    }
    if (!element)
        throw exmlerror(QStringLiteral("No document element found"), 0, 0, 0);

    // The parser holds its own copy; the bytes were needed only for error
    // positions. Given up here, they are freed before the tree is built when
    // the caller handed them over.
    raw = QByteArray();
    bytes = QByteArray();

    TXMLItem loaded;
    TXMLBuilder builder;
    if (handler)
        builder.handler = &handler;
    builder.build(loaded, element);
    // The root object stays the same, so pointers to it remain valid.
    std::swap(froot->fname, loaded.fname);
    std::swap(froot->ftext, loaded.ftext);
    std::swap(froot->fparams, loaded.fparams);
    std::swap(froot->fchildren, loaded.fchildren);
}
