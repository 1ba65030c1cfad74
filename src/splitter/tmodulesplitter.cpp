#include "splitter/tmodulesplitter.h"

#include "splitter/removecomments.h"
#include "common/asciicase.h"
#include "common/trim.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <filesystem>
#include <system_error>
#include <stdexcept>

namespace modcleaver {

namespace {

const QString stars = QStringLiteral("***********************************************");

// A step of the split that failed; its text is shown after "Error: ".
class esplitfailure : public std::runtime_error {
public:
    explicit esplitfailure(const QString &message)
        : std::runtime_error(message.toStdString()), fmessage(message) {}
    QString message() const { return fmessage; }

private:
    QString fmessage;
};

bool present(const QFileInfo &info)
{
    // A dangling symbolic link does not "exist" but still takes the name.
    return info.exists() || info.isSymLink();
}

// True when path names the file at source (the same file through another
// spelling counts: a link, or another letter case on Windows).
bool samefile(const QString &path, const QString &source)
{
    const QFileInfo a(path), b(source);
    if (!a.exists() || !b.exists())
        return false;
    if (a.canonicalFilePath() == b.canonicalFilePath())
        return true;
#ifdef Q_OS_WIN
    return a.canonicalFilePath().compare(b.canonicalFilePath(), Qt::CaseInsensitive) == 0;
#else
    return false;
#endif
}

void movefile(const QString &from, const QString &to)
{
    QFile file(from);
    if (!file.rename(to))
        throw esplitfailure(QStringLiteral("Cannot move file \"%1\" to \"%2\". %3")
                                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                     file.errorString()));
}

// Moves from onto to, replacing the file there in one step: at every moment
// to holds either its old content or the new one.
void replacefile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw esplitfailure(QStringLiteral("Cannot replace file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(to), QString::fromStdString(error.message())));
}

} // namespace

QString unsafenamereason(const QString &name)
{
    if (trimControls(name).isEmpty())
        return QStringLiteral("it is empty");
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("it holds a path separator");
    if (name.contains(QStringLiteral("..")))
        return QStringLiteral("it holds \"..\"");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("it holds a control character");
        if (QStringLiteral("<>:\"|?*").contains(c))
            return QStringLiteral("it holds the character \"%1\"").arg(c);
    }
    // Windows opens the device, not a file, for these names whatever the
    // extension.
    static const QSet<QString> devices = {
        QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL"),
        QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
        QStringLiteral("COM5"), QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
        QStringLiteral("COM9"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
        QStringLiteral("LPT4"), QStringLiteral("LPT5"), QStringLiteral("LPT6"), QStringLiteral("LPT7"),
        QStringLiteral("LPT8"), QStringLiteral("LPT9"),
    };
    QString stem = name.section(u'.', 0, 0);
    while (stem.endsWith(u' '))
        stem.chop(1);
    if (devices.contains(asciicase::key(stem)))
        return QStringLiteral("it is a device name on Windows");
    if ((name + QStringLiteral(".mib")).toUtf8().size() > 255)
        return QStringLiteral("it is too long for a file name");
    return QString();
}

TModuleSplitter::TModuleSplitter()
    : fmessages{QString::fromLatin1(initialmessage1), QString::fromLatin1(initialmessage2)}
{
}

QString TModuleSplitter::targetfolder() const
{
    if (fsource.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QFileInfo(fsource).absolutePath() + QStringLiteral("/splitMIBs/"));
}

namespace {

// The module names that cannot become file names in the file's folder: ones
// that could land elsewhere, cannot be created, or would overwrite the file
// of another module. One message per refused name, in text order.
QStringList nameproblems(const QStringList &names)
{
    QStringList problems;
    QHash<QString, qsizetype> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        QString reason = unsafenamereason(name);
        if (reason.isEmpty()) {
            const QString key = asciicase::key(name);
            if (seen.contains(key))
                reason = QStringLiteral("module %1 has that name too").arg(seen.value(key) + 1);
            else
                seen.insert(key, i);
        }
        if (!reason.isEmpty())
            problems << QStringLiteral("Cannot use the name of module %1, \"%2\", as a file name: %3.")
                            .arg(i + 1)
                            .arg(name, reason);
    }
    return problems;
}

} // namespace

// PCRE2 gives up on a match that takes too many steps (a line of many
// thousands of blanks can do it); the iterator then turns invalid and
// whatever follows would go unseen, so that ends the analysis.
bool TModuleSplitter::searchgaveup(const QString &text, qsizetype searched, const char *what)
{
    const qsizetype line = text.left(searched).count(u'\n') + 1;
    fmessages = QStringList{QStringLiteral("Cannot search %1 for %2 after line %3: the text there is too "
                                           "complex for the search. Nothing has been split.")
                                .arg(ffilename, QString::fromLatin1(what))
                                .arg(line)};
    return false;
}

bool TModuleSplitter::findheaders(const QString &text)
{
    static const QRegularExpression header =
        lineexpression(QStringLiteral("^\\s*(.*)\\s+DEFINITIONS\\s*::=\\s*BEGIN\\s*$"), true);
    qsizetype searched = 0;
    auto headers = header.globalMatch(text);
    while (headers.hasNext()) {
        const QRegularExpressionMatch m = headers.next();
        fstartposlist << m.captured(1);
        fstartpositions << m.capturedStart(1) + 1;
        fmessages << m.captured(1);
        searched = m.capturedEnd();
    }
    if (!headers.isValid())
        return searchgaveup(text, searched, "module headers");
    return true;
}

bool TModuleSplitter::findends(const QString &text)
{
    static const QRegularExpression endline = lineexpression(QStringLiteral("^(\\s*END\\s*)$"), true);
    qsizetype searched = 0;
    auto ends = endline.globalMatch(text);
    while (ends.hasNext()) {
        const QRegularExpressionMatch m = ends.next();
        // capturedEnd is the 0-based index just past the match, so + 1 gives
        // the 1-based position just past it.
        fendposlist << m.capturedEnd(1) + 1;
        searched = m.capturedEnd();
    }
    if (!ends.isValid())
        return searchgaveup(text, searched, "END lines");
    return true;
}

bool TModuleSplitter::AnalyseFile(const QString &path)
{
    fcansplit = false;
    fmessages.clear();
    fstartposlist.clear();
    fstartpositions.clear();
    fendposlist.clear();

    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    // Only a regular file (or a link to one) counts: reading a folder fails
    // and reading a pipe or a device may never end.
    if (!info.isFile()) {
        fmessages << QStringLiteral("File %1 does not exist").arg(shown);
        return false;
    }

    fsource = info.absoluteFilePath();
    ffilename = shown;
    flines = textfile::splitLines(RemoveComments(textfile::readText(fsource)));
    const QString text = textfile::joinLines(flines);

    fmessages << QStringLiteral("Try to split %1 into:").arg(ffilename) << QString();

    if (!findheaders(text) || !findends(text))
        return false;

    if (fstartposlist.size() != fendposlist.size()) {
        fmessages = QStringList{QStringLiteral(
            "Number of DEFINITIONS ::= BEGIN does not match number of END. Please use another MIB file.")};
        return false;
    }
    if (fstartposlist.size() < 2) {
        fmessages = QStringList{QStringLiteral("Only one module definition in MIB file. No splitting necessary.")};
        return false;
    }

    // The names become file names in the file's folder: refuse the whole
    // split before anything is written when one of them could not be used.
    const QStringList problems = nameproblems(fstartposlist);
    if (!problems.isEmpty()) {
        fmessages << QString() << problems
                  << QStringLiteral("Splitting refused: no file has been written or moved.");
        return false;
    }

    fcansplit = true;
    return true;
}

QString TModuleSplitter::modulesource(qsizetype index, const QString &text) const
{
    // Module i runs from just after the (i-1)-th END match (skipping one
    // character, a line break) up to and including the i-th: the headers only
    // give the names, so text before the first header goes with the first.
    const qsizetype start = index == 0 ? 1 : fendposlist[index - 1] + 1;
    const qsizetype end = fendposlist[index];
    if (end <= start)
        return QString();
    return trimControls(text.mid(start - 1, end - start));
}

void TModuleSplitter::moveintotarget(const QString &target)
{
    movefile(fsource, target + QFileInfo(fsource).fileName());
}

tsplitoutcome TModuleSplitter::split()
{
    if (!fcansplit)
        return tsplitoutcome::soRefused;
    fcansplit = false;

    const QString folder = QFileInfo(fsource).absolutePath() + u'/';
    const QString target = folder + QStringLiteral("splitMIBs/");
    const QString text = textfile::joinLines(flines);
    try {
        if (!QDir().mkpath(target))
            throw esplitfailure(
                QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(target)));

        // Each module is first written into the target folder. A name already
        // taken there (a file moved in by an earlier split, say) or the one
        // the chosen file will take is not overwritten: that module waits
        // under a name of its own instead.
        const QString chosenkey = asciicase::key(QFileInfo(fsource).fileName());
        QSet<QString> taken;
        QStringList staged;
        for (qsizetype i = 0; i < fstartposlist.size(); ++i) {
            const QString base = fstartposlist[i] + QStringLiteral(".mib");
            QString name = base;
            for (int n = 1; present(QFileInfo(target + name)) || asciicase::key(name) == chosenkey
                            || taken.contains(asciicase::key(name));
                 ++n)
                name = base + QStringLiteral(".new") + (n > 1 ? QString::number(n) : QString());
            taken.insert(asciicase::key(name));
            staged << name;
            textfile::writeAnsiLines(target + name, textfile::splitLines(modulesource(i, text)));
        }

        // Then each replaces the file of its name beside the chosen file. When
        // that file is the chosen file itself, the chosen file goes into the
        // target folder first, so that its text is never deleted.
        bool moved = false;
        for (qsizetype i = 0; i < fstartposlist.size(); ++i) {
            const QString destination = folder + fstartposlist[i] + QStringLiteral(".mib");
            if (!moved && samefile(destination, fsource)) {
                moveintotarget(target);
                moved = true;
            }
            if (present(QFileInfo(destination)))
                replacefile(target + staged[i], destination);
            else
                movefile(target + staged[i], destination);
        }
        if (!moved)
            moveintotarget(target);
    } catch (const esplitfailure &e) {
        fmessages << QString() << stars << QString() << QStringLiteral("Error: ") + e.message();
        return tsplitoutcome::soFailed;
    } catch (const textfile::efileerror &e) {
        fmessages << QString() << stars << QString() << QStringLiteral("Error: ") + e.message();
        return tsplitoutcome::soFailed;
    } catch (const std::exception &e) {
        fmessages << QString() << stars << QString() << QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what());
        return tsplitoutcome::soFailed;
    }

    fmessages << QString() << stars << QString() << ffilename
              << QStringLiteral("has been successfully split and moved to:") << QDir::toNativeSeparators(target);
    return tsplitoutcome::soSplit;
}

} // namespace modcleaver
