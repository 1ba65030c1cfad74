/*
 * Builds the page as one string in two passes over the library, then encodes and writes it. The
 * first pass makes the Agent blocks with their group links, the second the table those links lead
 * to. Both start a block when the Agent or Group differs from that of the entry before, so the
 * page follows the library's order and does no sorting or merging of its own. Links and anchors
 * match because both passes derive the group through splitname(), pagegroup() and escapehtml().
 */
#include "htmlexport/htmlpage.h"

#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

namespace htmlexport {

namespace {

// The longest remainder of a name the tree takes after a separator.
constexpr qsizetype maxremainder = 1024;

} // namespace

tnameparts splitname(const QString &name)
{
    const qsizetype first = name.indexOf(u'|');
    if (first < 0)
        return {name, name, name};
    tnameparts parts;
    parts.agent = name.left(first);
    // The cut comes before the search for the second separator, so one lying beyond the limit is
    // not seen; Group and Name are then both the shortened rest.
    const QString rest = name.mid(first + 1, maxremainder);
    const qsizetype second = rest.indexOf(u'|');
    if (second < 0) {
        parts.group = rest;
        parts.name = rest;
    } else {
        parts.group = rest.left(second);
        // Further separators stay in the name: "a|b|c|d" gives "a", "b" and "c|d".
        parts.name = rest.mid(second + 1);
    }
    return parts;
}

// Whichever mark comes first ends the text: "cpu#1:load" and "cpu:load#1" both give "cpu". A group
// that begins with a mark becomes empty.
QString pagegroup(const QString &group)
{
    QString g = group;
    const qsizetype hash = g.indexOf(u'#');
    if (hash >= 0)
        g.truncate(hash);
    const qsizetype colon = g.indexOf(u':');
    if (colon >= 0)
        g.truncate(colon);
    return g;
}

QString escapehtml(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // A single pass over the input keeps the "&" of an entity just written from being escaped
    // again. The single quote is left alone, so escaped text belongs in attributes with double
    // quotes, as on this page.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1StringView("&amp;"); break;
        case u'<': out += QLatin1StringView("&lt;"); break;
        case u'>': out += QLatin1StringView("&gt;"); break;
        case u'"': out += QLatin1StringView("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString htmlpage(const TOidFile &lib)
{
    const QList<TOidData *> &entries = lib.Data();
    const QString total = QString::number(lib.count());
    QString page;
    page += QLatin1StringView("<html><body>\r\n");

    // Agent blocks, each with the list of its groups.
    QString lastagent;
    QString lastgroup;
    // The comparison uses the shortened group, so neighbours "cpu#1" and "cpu#2" share a single
    // link to "cpu".
    for (const TOidData *e : entries) {
        const tnameparts parts = splitname(e->name);
        const QString group = pagegroup(parts.group);
        if (parts.agent != lastagent) {
            const QString agent = escapehtml(parts.agent);
            page += QLatin1StringView("<h1>") + agent + QLatin1StringView("</h1>\r\n\r\n<p><a href=\"/ferrocount\">")
                    + agent + QLatin1StringView("</a> supports monitoring of the following ") + total
                    + QLatin1StringView(" performance counters. ")
                    + QLatin1StringView("Please note that the actual number of available sensors depends on the system "
                                        "you install Ferrocount on and is usually much higher. ")
                    + QLatin1StringView("Entries marked with \"(Table)\" will provide the measured value for several "
                                        "items (e.g. for each CPU, disk or network card).</p>")
                    + QLatin1StringView("<p>Simply install ") + agent
                    + QLatin1StringView(" on the server or pc that you want to monitor and <A href=\"/orvane\">Orvane "
                                        "Network Monitor</A> will immediately be able to access the counters.</p><ul>");
        }
        if (group != lastgroup) {
            const QString g = escapehtml(group);
            page += QLatin1StringView("<li>Group: <a href=\"#") + g + QLatin1StringView("\">\"") + g
                    + QLatin1StringView("\"</a></li>");
        }
        lastgroup = group;
        lastagent = parts.agent;
    }
    // One list is closed however many Agent blocks opened one.
    page += QLatin1StringView("</ul>\r\n<TABLE class=orderForm>\r\n");

    // The table: a heading row per group, two rows per entry.
    lastgroup.clear();
    // lastgroup had to be emptied first: in a library with a single group it would still hold that
    // group from the first pass, and the table would get neither heading nor anchor.
    for (const TOidData *e : entries) {
        const tnameparts parts = splitname(e->name);
        const QString group = pagegroup(parts.group);
        if (group != lastgroup) {
            const QString g = escapehtml(group);
            // The anchor's name must stay the same text as the link target after "#" in the list
            // above.
            page += QLatin1StringView("<tr><td colspan=1><a name=\"") + g + QLatin1StringView("\"></a><h2>Group: \"") + g
                    + QLatin1StringView("\"</h2></td></tr>");
        }
        lastgroup = group;
        // The "(Table)" mark is the one the Agent's introduction explains, so the two wordings
        // belong together.
        page += QLatin1StringView("<TR class=bg0><td style=\"font-weight:bold\">") + escapehtml(parts.name)
                + (e->kind == mkTable ? QLatin1StringView(" (Table)") : QLatin1StringView())
                + QLatin1StringView("</td></tr><TR class=bg1><td>") + escapehtml(e->description)
                + QLatin1StringView("</td></tr>\r\n");
    }
    page += QLatin1StringView("</table>\r\n\r\n</body></html>\r\n");
    return page;
}

// Encoding comes after the page is complete; the markup and the entities are plain ASCII, so only
// library texts can hold characters that get replaced.
QByteArray htmlpagebytes(const TOidFile &lib)
{
    return textfile::encodeAnsi(htmlpage(lib));
}

// The bytes are complete before the writing function is entered, so a failure while building the
// page leaves an existing file untouched.
void writehtmlpage(const TOidFile &lib, const QString &path)
{
    textfile::writeBytesAtomically(path, htmlpagebytes(lib));
}

} // namespace htmlexport
