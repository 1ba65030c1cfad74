#pragma once
// The window's search feature: one search dialog for the whole run, and the
// Edit menu's search commands bound to the window's tree and state.

#include "editor/searchreplace.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace oidwright {

class TForm1;

class TSearchFeature : public QObject {
    Q_OBJECT
public:
    // The window's feature; made, with a real search dialog, the first time
    // it is asked for, and kept as a child of the window.
    static TSearchFeature &of(TForm1 &window);

    // Uses `dialog` instead of the real one from now on (tests answer with a fake).
    void setdialog(std::unique_ptr<TSearchDialog> dialog);
    TSearchDialog &dialog() { return *fdialog; }
    TSearchCommands &commands() { return *fcommands; }
    // The question asked before a replacement that gives `count` entries the
    // name of another entry; `examples` are "old  ->  new" lines.
    static QString collisionquestion(int count, const QStringList &examples);

private:
    explicit TSearchFeature(TForm1 &window);
    ~TSearchFeature() override;
    class thost;

    std::unique_ptr<thost> fhost;
    std::unique_ptr<TSearchDialog> fowneddialog; // a dialog handed in; the real one is a child of the window
    TSearchDialog *fdialog = nullptr;
    std::unique_ptr<TSearchCommands> fcommands;
};

} // namespace oidwright
