#pragma once
// Helpers of the import window tests: the fixture modules (the window's
// test helpers give the application object and the recording dialogs).

#include "editortesthelpers.h"

#include <QDir>
#include <QString>
#include <QTimer>
#include <functional>

namespace importwintest {

using editortest::ensureapplication;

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

// Calls answer with each modal window that comes up until it returns true
// for one of them (polling, since exec() does not return to the test).
class tmodalanswerer {
public:
    explicit tmodalanswerer(std::function<bool(QWidget *)> answer) : fanswer(std::move(answer))
    {
        QObject::connect(&ftimer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            fseen << w->windowTitle();
            if (fanswer(w))
                ftimer.stop();
        });
        ftimer.start(5);
    }
    QStringList fseen; // titles of the modal windows, once per look

private:
    QTimer ftimer;
    std::function<bool(QWidget *)> fanswer;
};

} // namespace importwintest
