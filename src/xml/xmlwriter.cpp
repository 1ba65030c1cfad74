// The writer. Its bytes are fixed, because earlier versions and the
// monitoring server read .oidlib files with these exact rules:
//   EF BB BF, <?xml version="1.0" encoding="UTF-8"?> CR LF, then the root
//   indented by 2 blanks and every child by 2 more than its parent.
//   An element with a blank text (only characters up to U+0020) and no
//   children is one line: indent <name attrs/> CR LF. Otherwise: indent
//   <name attrs> CR LF, the escaped text on its own line indented 2 more
//   (when not blank, surrounding white space kept), the children, indent
//   </name> CR LF.
//   Escaping of texts and attribute values, in this order: & < > " and then
//   each CR LF pair as "&#x0d;". Nothing else, so apostrophes, lone CR or LF
//   and non-ASCII characters are written as they are (UTF-8).
//   The one exception: U+0000 is left out. No XML file can hold it, and a
//   NUL byte would make the whole file unreadable for every XML reader,
//   ours included.

#include "xml/xmldocument.h"

#include "textfile/textfile.h"

#include <string>

namespace {

class TByteArraySink : public TXMLSink {
public:
    explicit TByteArraySink(QByteArray &out) : fout(out) {}
    void write(const char *data, std::size_t size) override { fout.append(data, qsizetype(size)); }

private:
    QByteArray &fout;
};

bool isBlank(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

void appendUtf8(std::string &out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Appends the UTF-8 form of `text` to `out`, escaped when `escape` is set.
// Encoding straight into the output spares a temporary per text, which
// matters for libraries of millions of elements. A lone surrogate becomes
// U+FFFD, as it would with QString::toUtf8.
void appendText(std::string &out, QStringView text, bool escape)
{
    const qsizetype n = text.size();
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c == 0)
                continue;
            if (escape) {
                switch (c) {
                case u'&': out += "&amp;"; continue;
                case u'<': out += "&lt;"; continue;
                case u'>': out += "&gt;"; continue;
                case u'"': out += "&quot;"; continue;
                case u'\r':
                    if (i + 1 < n && p[i + 1] == u'\n') {
                        out += "&#x0d;";
                        ++i;
                        continue;
                    }
                    break;
                default: break;
                }
            }
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, p[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
}

void appendEscaped(std::string &out, const QString &text)
{
    appendText(out, text, true);
}

void appendOpening(std::string &out, const TXMLItem &item, int indent)
{
    out.append(std::size_t(indent), ' ');
    out += '<';
    appendText(out, item.Name(), false);
    for (const TXMLParam &p : item.Params()) {
        out += ' ';
        appendText(out, p.Name, false);
        out += "=\"";
        appendEscaped(out, p.Value);
        out += '"';
    }
}

void appendClosing(std::string &out, const TXMLItem &item, int indent)
{
    out.append(std::size_t(indent), ' ');
    out += "</";
    appendText(out, item.Name(), false);
    out += ">\r\n";
}

} // namespace

void TECXMLParser::SaveToSink(TXMLSink &sink) const
{
    std::string out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

    // Depth-first without recursion: each frame is an element whose opening
    // tag is written and the index of its next child.
    struct Frame {
        const TXMLItem *item;
        int next;
        int indent;
    };
    std::vector<Frame> stack;

    auto open = [&](const TXMLItem *item, int indent) {
        appendOpening(out, *item, indent);
        const bool blank = isBlank(item->Text());
        if (blank && item->SubItemCount() == 0) {
            out += "/>\r\n";
            return;
        }
        out += ">\r\n";
        if (!blank) {
            out.append(std::size_t(indent + 2), ' ');
            appendEscaped(out, item->Text());
            out += "\r\n";
        }
        stack.push_back(Frame{item, 0, indent});
    };

    constexpr std::size_t flushAt = 1 << 16;
    open(Root(), 2);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.item->SubItemCount()) {
            const TXMLItem *child = top.item->SubItems(top.next++);
            open(child, top.indent + 2);
        } else {
            appendClosing(out, *top.item, top.indent);
            stack.pop_back();
        }
        if (out.size() >= flushAt) {
            sink.write(out.data(), out.size());
            out.clear();
        }
    }
    sink.write(out.data(), out.size());
}

QByteArray TECXMLParser::SaveToBytes() const
{
    QByteArray bytes;
    TByteArraySink sink(bytes);
    SaveToSink(sink);
    return bytes;
}

void TECXMLParser::SaveToFile(const QString &path) const
{
    textfile::writeBytesAtomically(path, SaveToBytes());
}
