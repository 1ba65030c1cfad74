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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>


void TXMLBytes::reallocate(std::size_t needed)
{
    const std::size_t capacity = std::max(needed, 2 * fcapacity);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (fsize > 0)
        std::memcpy(data.get(), fdata.get(), fsize);
    fdata = std::move(data);
    fcapacity = capacity;
}

void TByteArraySink::write(const char *data, std::size_t size)
{
    fout.append(data, qsizetype(size));
}

namespace {

bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

// Appends the UTF-8 form of `text` to `out`, escaped when `escape` is set.
// Encoding straight into the output spares a temporary per text, which
// matters for libraries of millions of elements. A lone surrogate becomes
// U+FFFD, as it would with QString::toUtf8.
// At most this many bytes per code unit ("&quot;"; a character needs at most
// 3 bytes per unit).
constexpr std::size_t maxBytesPerUnit = 6;

#ifdef __SSE2__
// Where 16 code units, packed into bytes with unsigned saturation, stop
// being written as the bytes they are: bit k is set when unit k is not
// ASCII (packing made it a byte with its top bit set or, from 0x8000 on, 0),
// is NUL or, when escaping, one of & < > " and CR.
// Texts of a library are nearly all ASCII: taking them 8 or 16 units at a
// time cuts the encoding, half of the save's work, to 40 % (powernet: 29 to
// 11 million instructions).
template <bool escape>
unsigned stopMask(__m128i bytes)
{
    const auto is = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    __m128i stops = _mm_or_si128(bytes, is(0));
    if constexpr (escape) {
        stops = _mm_or_si128(stops, _mm_or_si128(is('&'), is('<')));
        stops = _mm_or_si128(stops, _mm_or_si128(is('>'), _mm_or_si128(is('"'), is('\r'))));
    }
    return unsigned(_mm_movemask_epi8(stops));
}
#endif

// Writes the bytes appendText appends at `d`, which has room for
// maxBytesPerUnit bytes per code unit; returns the end of what it wrote.
template <bool escape>
char *encodeText(char *d, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *p = text.utf16();
    const auto put = [&d](const char *s, std::size_t len) {
        std::memcpy(d, s, len);
        d += len;
    };
    // ASCII characters that are copied as they are: all but NUL, and when
    // escaping, but & < > " and CR.
    static constexpr std::array<bool, 128> plain = [] {
        std::array<bool, 128> t{};
        for (int c = 1; c < 128; ++c)
            t[std::size_t(c)] = true;
        if (escape) {
            for (char c : {'&', '<', '>', '"', '\r'})
                t[std::size_t(c)] = false;
        }
        return t;
    }();
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // A block of 16 units, or of 8 near the end, is stored as bytes
        // (room for 8 units is room for 16 bytes); as many of them count as
        // are plain.
        if (const qsizetype left = n - i; left >= 8) {
            const auto *units = reinterpret_cast<const __m128i *>(p + i);
            const int width = left >= 16 ? 16 : 8;
            const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(units),
                                                   width == 16 ? _mm_loadu_si128(units + 1) : _mm_setzero_si128());
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), bytes);
            const unsigned stops = stopMask<escape>(bytes);
            const int run = stops == 0 ? 16 : std::countr_zero(stops);
            d += run;
            i += run;
            if (run == width)
                continue;
        }
#endif
        const char16_t c = p[i++];
        if (c < 0x80 && plain[c]) {
            *d++ = char(c);
            continue;
        }
        if (c < 0x80) {
            if (c == 0)
                continue;
            if constexpr (escape) {
                switch (c) {
                case u'&': put("&amp;", 5); continue;
                case u'<': put("&lt;", 4); continue;
                case u'>': put("&gt;", 4); continue;
                case u'"': put("&quot;", 6); continue;
                case u'\r':
                    if (i < n && p[i] == u'\n') {
                        put("&#x0d;", 6);
                        ++i;
                        continue;
                    }
                    break;
                default: break;
                }
            }
            *d++ = char(c);
            continue;
        }
        char32_t u = c;
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(p[i])) {
            u = QChar::surrogateToUcs4(c, p[i]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            u = 0xFFFD;
        }
        if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else {
            *d++ = char(0xF0 | (u >> 18));
            *d++ = char(0x80 | ((u >> 12) & 0x3F));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        }
    }
    return d;
}

char *encodeText(char *d, QStringView text, bool escape)
{
    return escape ? encodeText<true>(d, text) : encodeText<false>(d, text);
}

void appendText(TXMLBytes &out, QStringView text, bool escape)
{
    if (text.isEmpty())
        return;
    // Written into room for the longest form.
    out.setend(encodeText(out.grow(std::size_t(text.size()) * maxBytesPerUnit), text, escape));
}

void appendEscaped(TXMLBytes &out, QStringView text)
{
    appendText(out, text, true);
}

void appendIndent(TXMLBytes &out, std::size_t indent)
{
    out.append(indent, ' ');
}

template <class Params>
void appendOpening(TXMLBytes &out, QStringView name, const Params &params, std::size_t indent)
{
    appendIndent(out, indent);
    out += '<';
    appendText(out, name, false);
    for (const TXMLParam &p : params) {
        out += ' ';
        appendText(out, p.Name, false);
        out += "=\"";
        appendEscaped(out, p.Value);
        out += '"';
    }
}

void appendClosing(TXMLBytes &out, QStringView name, std::size_t indent)
{
    appendIndent(out, indent);
    out += "</";
    appendText(out, name, false);
    out += ">\r\n";
}

// The text line of an element whose text is not blank.
void appendTextLine(TXMLBytes &out, QStringView text, std::size_t indent)
{
    appendIndent(out, indent);
    appendEscaped(out, text);
    out += "\r\n";
}

constexpr std::size_t flushAt = 1 << 16;

} // namespace

TXMLStreamWriter::TXMLStreamWriter(TXMLSink &sink) : fsink(sink)
{
    fout.grow(flushAt + 4096); // room for a block and the element that fills it
    fout += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
}

TXMLStreamWriter::~TXMLStreamWriter() = default;

// The pending opening tag gets its ">" once a child follows.
void TXMLStreamWriter::flushopen()
{
    if (fpending) {
        fout += ">\r\n";
        fpending = false;
    }
}

void TXMLStreamWriter::flushIfFull()
{
    if (fout.size() >= flushAt) {
        fsink.write(fout.data(), fout.size());
        fout.clear();
    }
}

void TXMLStreamWriter::open(QStringView name)
{
    flushopen();
    appendIndent(fout, 2 + 2 * fopen.size());
    fout += '<';
    const std::size_t at = fout.size();
    appendText(fout, name, false);
    fopen.emplace_back(fout.data() + at, fout.size() - at);
    fpending = true;
}

void TXMLStreamWriter::close()
{
    if (fopen.empty())
        return;
    if (fpending) {
        fout += "/>\r\n";
        fpending = false;
    } else {
        appendIndent(fout, 2 * fopen.size());
        fout += "</";
        fout += fopen.back();
        fout += ">\r\n";
    }
    fopen.pop_back();
    flushIfFull();
}

void TXMLStreamWriter::leaf(QStringView name, QStringView text)
{
    TXMLBytes utf8name;
    appendText(utf8name, name, false);
    leaf(utf8name.view(), text);
}

void TXMLStreamWriter::leaf(std::string_view utf8name, QStringView text)
{
    flushopen();
    const std::size_t indent = 2 + 2 * fopen.size();
    const bool blank = isBlank(text);
    // The element is written through a pointer into room for its longest
    // form: three indents, the name twice, the text and the markup.
    // 16 more, as an indent writes up to 16 blanks whatever its width.
    const std::size_t room = 3 * indent + 2 * utf8name.size() + 32
                             + (blank ? 0 : std::size_t(text.size()) * maxBytesPerUnit);
    char *d = fout.grow(room);
    const auto put = [&d](std::string_view bytes) {
        std::memcpy(d, bytes.data(), bytes.size());
        d += bytes.size();
    };
    const auto indentby = [&d](std::size_t blanks) {
        // Fixed-size copies, which need no call, for the usual depths.
        static constexpr char sixteen[] = "                ";
        if (blanks <= 16) {
            std::memcpy(d, sixteen, 8);
            std::memcpy(d + 8, sixteen, 8);
        } else {
            std::memset(d, ' ', blanks);
        }
        d += blanks;
    };
    indentby(indent);
    *d++ = '<';
    put(utf8name);
    if (blank) {
        put("/>\r\n");
    } else {
        put(">\r\n");
        indentby(indent + 2);
        d = encodeText<true>(d, text);
        put("\r\n");
        indentby(indent);
        put("</");
        put(utf8name);
        put(">\r\n");
    }
    fout.setend(d);
    flushIfFull();
}

void TXMLStreamWriter::leaf(QStringView name, std::initializer_list<TXMLParam> params, QStringView text)
{
    flushopen();
    const std::size_t indent = 2 + 2 * fopen.size();
    appendOpening(fout, name, params, indent);
    if (isBlank(text)) {
        fout += "/>\r\n";
    } else {
        fout += ">\r\n";
        appendTextLine(fout, text, indent + 2);
        appendClosing(fout, name, indent);
    }
    flushIfFull();
}

void TXMLStreamWriter::item(const TXMLItem &element)
{
    flushopen();
    // Depth-first without recursion: each frame is an element whose opening
    // tag is written and the index of its next child.
    struct Frame {
        const TXMLItem *item;
        int next;
        std::size_t indent;
    };
    std::vector<Frame> stack;

    auto start = [&](const TXMLItem *item, std::size_t indent) {
        appendOpening(fout, item->Name(), item->Params(), indent);
        const bool blank = isBlank(item->Text());
        if (blank && item->SubItemCount() == 0) {
            fout += "/>\r\n";
            return;
        }
        fout += ">\r\n";
        if (!blank)
            appendTextLine(fout, item->Text(), indent + 2);
        stack.push_back(Frame{item, 0, indent});
    };

    start(&element, 2 + 2 * fopen.size());
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.item->SubItemCount()) {
            const TXMLItem *child = top.item->SubItems(top.next++);
            start(child, top.indent + 2);
        } else {
            appendClosing(fout, top.item->Name(), top.indent);
            stack.pop_back();
        }
        flushIfFull();
    }
    flushIfFull();
}

void TXMLStreamWriter::finish()
{
    while (!fopen.empty())
        close();
    fsink.write(fout.data(), fout.size());
    fout.clear();
}

void TECXMLParser::SaveToSink(TXMLSink &sink) const
{
    TXMLStreamWriter writer(sink);
    writer.item(*Root());
    writer.finish();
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
