#pragma once
// Small helpers shared by the splitter's tests.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "{";
    for (const QString &s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toPercentEncoding(" \"").toStdString() << '"'; }

namespace splittertest {

// "\n" becomes CR LF, the line break of texts that went through the reader.
inline QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

inline QByteArray crlfbytes(const char *text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

inline void writefile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readfile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The names in a folder (files and folders), sorted.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

inline std::string str(const QString &s) { return s.toStdString(); }
inline std::string str(const QStringList &l) { return l.join(QStringLiteral("\n")).toStdString(); }

// The widgets need an application object: one for the whole run, made on
// first use and deleted after the last test.
inline void ensureapplication()
{
    struct tapplicationowner : ::testing::Environment {
        QApplication *app = nullptr;
        void TearDown() override
        {
            delete app;
            app = nullptr;
        }
    };
    static tapplicationowner *owner = nullptr;
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "splitter_tests";
    static char *argv[] = {name, nullptr};
    if (!owner) {
        owner = new tapplicationowner;
        ::testing::AddGlobalTestEnvironment(owner);
    }
    owner->app = new QApplication(argc, argv);
}

} // namespace splittertest
