#pragma once
// Helpers of the import window tests: the application object, the fixture
// modules and recording fakes of the window's dialogs.

#include "editor/teditordialogs.h"
#include "editor/timportcommand.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace importwintest {

inline void ensureapplication()
{
    struct towner : ::testing::Environment {
        QApplication *app = nullptr;
        void TearDown() override
        {
            delete app;
            app = nullptr;
        }
    };
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "editor_tests";
    static char *argv[] = {name, nullptr};
    auto *owner = new towner;
    owner->app = new QApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(owner);
}

// The test program folder: stdmib/ with a small standard module.
inline QString programfolder()
{
    return QStringLiteral(EDITOR_FIXTURES "/program");
}

// A module of tests/editor/fixtures/mibs.
inline QString mib(const char *name)
{
    return QDir(QStringLiteral(EDITOR_FIXTURES "/mibs")).filePath(QString::fromLatin1(name));
}

// Answers file dialogs from queues and records what was asked and shown.
struct trecordingdialogs : oidwright::TEditorDialogs {
    QStringList openanswers;
    QList<QStringList> openfilesanswers;
    QStringList saveanswers;
    QList<oidwright::TFileDialogSpec> specs;
    QStringList informations;
    QStringList errors;

    oidwright::TAnswer askwarning(const QString &) override { return oidwright::TAnswer::cancel; }
    oidwright::TAnswer askconfirmation(const QString &) override { return oidwright::TAnswer::cancel; }
    void showinformation(const QString &text) override { informations << text; }
    void showerror(const QString &text) override { errors << text; }
    QString chooseopenfile(const oidwright::TFileDialogSpec &spec) override
    {
        specs << spec;
        return openanswers.isEmpty() ? QString() : openanswers.takeFirst();
    }
    QStringList chooseopenfiles(const oidwright::TFileDialogSpec &spec) override
    {
        specs << spec;
        return openfilesanswers.isEmpty() ? QStringList() : openfilesanswers.takeFirst();
    }
    QString choosesavefile(const oidwright::TFileDialogSpec &spec) override
    {
        specs << spec;
        return saveanswers.isEmpty() ? QString() : saveanswers.takeFirst();
    }
    bool opendocument(const QString &) override { return true; }
};

} // namespace importwintest
