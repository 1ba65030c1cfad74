// Checks on an unpacked package that need Qt rather than a shell:
//   packagecheck mime FILE TYPE  - FILE is recognised as the MIME type TYPE
//                                  (the MIME folders come from XDG_DATA_DIRS)
//   packagecheck xml FILE...     - every FILE is well-formed XML
// Exits with 0 when every check holds, 1 otherwise, printing what failed.

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

bool checkmime(const QString &path, const QString &expected, QTextStream &err)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.name() == expected)
        return true;
    err << path << ": recognised as " << type.name() << ", not " << expected << Qt::endl;
    return false;
}

bool checkxml(const QString &path, QTextStream &err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << path << ": cannot open: " << file.errorString() << Qt::endl;
        return false;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        xml.readNext();
    if (!xml.hasError())
        return true;
    err << path << ':' << xml.lineNumber() << ": " << xml.errorString() << Qt::endl;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() == 3 && args[0] == QStringLiteral("mime"))
        return checkmime(args[1], args[2], err) ? 0 : 1;
    if (args.size() >= 2 && args[0] == QStringLiteral("xml")) {
        bool ok = true;
        for (const QString &path : args.mid(1))
            ok = checkxml(path, err) && ok;
        return ok ? 0 : 1;
    }
    err << "usage: packagecheck mime FILE TYPE | packagecheck xml FILE..." << Qt::endl;
    return 2;
}
