#pragma once
// Shared by the window's tests: the recording dialog fake, the application
// object, settings kept in a temporary folder, and small library builders.

#include "editor/teditordialogs.h"
#include "editor/teditorsettings.h"
#include "editor/tform1.h"
#include "oidlibrary/toidfile.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <deque>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "{";
    for (const QString &s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

namespace editortest {

// Answers every question and file dialog from queues (cancel and "no file"
// when a queue is empty) and records what the window asked and showed.
struct TRecordingDialogs : oidwright::TEditorDialogs {
    std::deque<oidwright::TAnswer> answers;   // for askwarning and askconfirmation
    QStringList files;                         // for the file dialogs, in order
    QStringList warnings, confirmations, informations, errors, documents;
    std::vector<oidwright::TFileDialogSetup> opendialogs, savedialogs;

    oidwright::TAnswer next()
    {
        if (answers.empty())
            return oidwright::TAnswer::cancel;
        const oidwright::TAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    oidwright::TAnswer askwarning(const QString &text) override { warnings << text; return next(); }
    oidwright::TAnswer askconfirmation(const QString &text) override { confirmations << text; return next(); }
    void showinformation(const QString &text) override { informations << text; }
    void showerror(const QString &text) override { errors << text; }
    QStringList shownwarnings, destructive; // warning boxes; questions whose default is No
    void showwarning(const QString &text) override { shownwarnings << text; }
    bool askdestructive(const QString &text) override
    {
        destructive << text;
        return next() == oidwright::TAnswer::yes;
    }
    QString chooseopenfile(const oidwright::TFileDialogSetup &setup) override
    {
        opendialogs.push_back(setup);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QStringList chooseopenfiles(const oidwright::TFileDialogSetup &setup) override
    {
        opendialogs.push_back(setup);
        QStringList all = files;
        files.clear();
        return all;
    }
    QString choosesavefile(const oidwright::TFileDialogSetup &setup) override
    {
        savedialogs.push_back(setup);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    bool opens = true; // what opendocument answers: a handler was found
    bool opendocument(const QString &path) override { documents << path; return opens; }
};

// One application object for the whole test program.
inline void ensureapplication()
{
    if (QApplication::instance())
        return;
    // Never the user's own settings, whatever a test does.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", QDir(config.path()).filePath(QStringLiteral("system")).toUtf8());
    static int argc = 1;
    static char name[] = "editor_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the program ends
}

// An entry with a name and an OID; the rest keeps its defaults.
inline TOidData *entry(const QString &name, const QString &oid = QStringLiteral("1.3.6.1.4.1.1.0"))
{
    auto *e = new TOidData;
    e->name = name;
    e->oid = oid;
    return e;
}

inline void fill(TOidFile &lib, const QStringList &names)
{
    for (const QString &n : names)
        lib.insert(lib.count(), entry(n));
}

inline QStringList names(const TOidFile &lib)
{
    QStringList out;
    for (const TOidData *e : lib.Data())
        out << e->name;
    return out;
}

// The window with recording dialogs and settings files in a temporary folder.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureapplication();
        makeform();
    }
    void TearDown() override { form.reset(); }

    void makeform()
    {
        form.reset();
        auto owned = std::make_unique<TRecordingDialogs>();
        dialogs = owned.get();
        form = std::make_unique<oidwright::TForm1>(
            std::move(owned), std::make_unique<oidwright::TEditorSettings>(importerini(), serverini()));
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QString importerini() const { return dir.filePath(QStringLiteral("importer.ini")); }
    QString serverini() const { return dir.filePath(QStringLiteral("server.ini")); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Puts the names into the window's library and rebuilds the tree.
    void library(const QStringList &names)
    {
        fill(form->document().oidlist, names);
        form->BuildTree();
        idle();
    }
    // Lets the window recompute availability, as it does when idle.
    void idle() { QCoreApplication::processEvents(); }
    // Writes a library file of the names.
    QString libraryfile(const QString &name, const QStringList &names)
    {
        TOidFile lib;
        fill(lib, names);
        const QString file = path(name);
        lib.savetofile(file, false);
        return file;
    }
    // The node with this path (Agent|Group|Name), the first in tree order.
    int node(const QString &nodepath)
    {
        for (int n = 0; n < form->treemodel().nodecount(); ++n)
            if (form->treemodel().path(n) == nodepath)
                return n;
        ADD_FAILURE() << "no node " << nodepath.toStdString();
        return -1;
    }

    QTemporaryDir dir;
    TRecordingDialogs *dialogs = nullptr;
    std::unique_ptr<oidwright::TForm1> form;
};

} // namespace editortest
