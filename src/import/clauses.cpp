#include "import/clauses.h"

#include "common/asciicase.h"

#include <utility>

namespace mibimport {

namespace {

// The index of the first line of params named `name` and the position of its
// value; {-1, 0} when there is none.
std::pair<qsizetype, qsizetype> findParam(const QStringList &params, QStringView name)
{
    // A line's name ends at its first "=", so a name holding one matches none.
    for (QChar c : name) {
        if (c == u'=')
            return {-1, 0};
    }
    // A line whose text before position n equals the name (which holds no
    // "=") and that has "=" at n has its first "=" there: one look per line.
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString &line = params.at(i);
        if (line.size() > n && line[n] == u'=' && asciicase::equals(QStringView(line).left(n), name))
            return {i, n + 1};
    }
    return {-1, 0};
}

} // namespace

QString paramValue(const QStringList &params, const QString &name)
{
    const auto [index, at] = findParam(params, name);
    if (index < 0)
        return QString();
    // The value is the end of its line: it shares the line's storage (a
    // description is often kilobytes long) instead of being copied, and the
    // line's terminating null ends it as well.
    QString::DataPointer value = params.at(index).data_ptr(); // one more reference to the storage
    value.ptr += at;
    value.size -= at;
    return QString(std::move(value));
}

QStringView paramView(const QStringList &params, QStringView name)
{
    const auto [index, at] = findParam(params, name);
    return index < 0 ? QStringView() : QStringView(params.at(index)).mid(at);
}

// For ASCII text Qt's case folding is that of the ASCII letters, so a plain
// scan gives its answer.
qsizetype indexOfTable(const QString &group)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(group.constData());
    const qsizetype n = group.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return group.indexOf(QStringLiteral("table"), 0, Qt::CaseInsensitive);
    }
    for (qsizetype i = 0; i + 5 <= n; ++i) {
        if ((p[i] | 0x20) == u't' && asciicase::equals(QStringView(p + i, 5), u"table"))
            return i;
    }
    return -1;
}


} // namespace mibimport
