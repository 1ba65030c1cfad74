/*
 * Turns the exception being handled during an import into a plain record and words such records as
 * text. The wording functions build on each other: failurelines joins errorline and importingline,
 * and both it and importingline ask inimportedmodule where the error lies. No state is kept
 * between calls.
 */
#include "import/importoutcome.h"

#include "import/importer.h"
#include "mibreader/tmibfile.h"
#include "textfile/textfile.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace mibimport {

timportfailure currentimportfailure(const QString &file)
{
    const auto make = [&file](const QString &path, int line, const QString &message) {
        return timportfailure{file, path, line, message};
    };
    try {
        // Rethrown so that the clauses below can sort it by type; with no exception being handled
        // this ends in std::terminate. eimporterror derives from std::exception, so its clause
        // must stay ahead of that one.
        throw;
    } catch (const eparseexception &e) {
        return make(e.filename(), e.line(), e.message());
    } catch (const textfile::efileerror &e) {
        return make(e.filename(), 1, e.message());
    } catch (const eimporterror &e) {
        return make(e.filename(), 1, e.message());
    } catch (const std::exception &e) {
        return make(file, 1, QString::fromUtf8(e.what()));
    } catch (...) {
        return make(file, 1, QStringLiteral("Unknown error"));
    }
}

QString errorline(const timportfailure &failure)
{
    return QStringLiteral("%1:%2: %3").arg(failure.path).arg(failure.line).arg(failure.message);
}

bool inimportedmodule(const timportfailure &failure)
{
    // Unequal spellings can still mean one file: with /mibs as current folder, "a.mib" and
    // "/mibs/a.mib" count as the same. Symbolic links are not resolved.
    return failure.path != failure.file
           && QFileInfo(failure.path).absoluteFilePath() != QFileInfo(failure.file).absoluteFilePath();
}

QString importingline(const timportfailure &failure)
{
    return inimportedmodule(failure) ? QStringLiteral("while importing ") + failure.file : QString();
}

QStringList failurelines(const timportfailure &failure)
{
    QStringList lines{errorline(failure)};
    if (inimportedmodule(failure))
        lines << QStringLiteral("  ") + importingline(failure);
    return lines;
}

QList<std::pair<QString, int>> groupedcauses(const QList<timportfailure> &failures)
{
    QList<std::pair<QString, int>> causes;
    for (const timportfailure &f : failures) {
        const auto it =
            std::find_if(causes.begin(), causes.end(), [&f](const auto &c) { return c.first == f.message; });
        if (it == causes.end())
            causes.append({f.message, 1});
        else
            ++it->second;
    }
    // Must be stable to keep first-seen order among ties: counts A 1, B 3, C 1 become B, A, C.
    std::stable_sort(causes.begin(), causes.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return causes;
}

QString filecount(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

} // namespace mibimport
