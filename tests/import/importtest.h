#pragma once
// A library wired to record what an import reports, and helpers to find
// entries and fixture files.

#include "import/importer.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/toidfile.h"
#include "printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

inline QString fixture(const QString &relative)
{
    return QDir(QStringLiteral(IMPORT_FIXTURES)).filePath(relative);
}

// Folder path with a trailing separator, as the import expects.
inline QString folder(const QString &path) { return QDir(path).absolutePath() + u'/'; }

inline void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib.verbose = 2;
        lib.onstatus = [this](const void *, const QString &text) { status << text; };
        lib.onprogress = [this](const void *, const QString &msg, const QString &sub) {
            if (msg != QStringLiteral("counterprog"))
                progress << msg + u'|' + sub;
            else
                counters << sub;
        };
    }

    bool import(const QString &file, const QString &user, const QString &std,
                const QString &program = fixture(QStringLiteral("program")))
    {
        status.clear();
        progress.clear();
        counters.clear();
        return importfrommib(lib, file, user, std, program);
    }

    // A module of the test's own, written as name into a temporary folder
    // that importOwn takes for the user folder; its path.
    QString writeOwnModule(const QString &name, const QString &text)
    {
        if (!ownfolder)
            ownfolder.emplace();
        EXPECT_TRUE(ownfolder->isValid());
        const QString path = ownfolder->filePath(name);
        writeText(path, text);
        return path;
    }

    // Imports a module writeOwnModule wrote, with the fixture's standard folder.
    bool importOwn(const QString &path)
    {
        return import(path, folder(ownfolder->path()), folder(fixture(QStringLiteral("program/stdmib"))));
    }

    // The basic module with the fixture folders.
    bool importBasic()
    {
        return import(fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")), folder(fixture(QStringLiteral("user"))),
                      folder(fixture(QStringLiteral("program/stdmib"))));
    }

    const TOidData *byName(const QString &name) const
    {
        for (int i = 0; i < lib.count(); ++i) {
            if (lib.GetOidData(i)->name == name)
                return lib.GetOidData(i);
        }
        return nullptr;
    }

    const TOidData *byOid(const QString &oid) const
    {
        for (int i = 0; i < lib.count(); ++i) {
            if (lib.GetOidData(i)->oid == oid)
                return lib.GetOidData(i);
        }
        return nullptr;
    }

    struct tnamedoid {
        const char *oid;
        const char *name;
    };
    // Each OID is an entry's, and the entry has that name.
    void expectNamedOids(std::initializer_list<tnamedoid> rows) const
    {
        for (const tnamedoid &row : rows) {
            SCOPED_TRACE(row.oid);
            const TOidData *e = byOid(QString::fromUtf8(row.oid));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->name, QString::fromUtf8(row.name));
        }
    }

    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < lib.count(); ++i)
            out << lib.GetOidData(i)->name;
        return out;
    }

    QStringList lookupNames() const
    {
        QStringList out;
        for (int i = 0; i < lib.Lookups.Count(); ++i)
            out << lib.Lookups.getnames(i);
        return out;
    }

    std::optional<QTemporaryDir> ownfolder;
    TOidFile lib;
    QStringList status;
    QStringList progress;
    QStringList counters;
};
