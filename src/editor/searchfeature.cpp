#include "editor/searchfeature.h"

#include "editor/helpandpage.h"
#include "editor/tform1.h"
#include "editor/tsearchdlg.h"

namespace oidwright {

// The window's tree, `findpos` and library as search and replace use them.
class TSearchFeature::thost : public TSearchHost {
public:
    explicit thost(TForm1 &window) : fwindow(window), frenamer(window.oidlist) {}

    qsizetype nodecount() const override { return fwindow.treemodel().nodecount(); }
    TOidData *nodeentry(qsizetype pos) const override { return fwindow.treemodel().entry(int(pos)); }
    qsizetype findpos() const override { return fwindow.findpos; }
    void setfindpos(qsizetype pos) override { fwindow.findpos = int(pos); }
    void selectnode(qsizetype pos) override { fwindow.selectnode(int(pos)); }
    void renameentry(TOidData &entry, const QString &name) override { frenamer.rename(entry, name); }
    void entriesreplaced() override
    {
        fwindow.listchanged = true;
        fwindow.BuildTree();
        // The panel would otherwise show the old texts, and "Apply" would
        // write them back over the replacement.
        fwindow.refreshshownentry();
    }

private:
    TForm1 &fwindow;
    TEntryRenamer frenamer;
};

TSearchFeature::TSearchFeature(TForm1 &window) : QObject(&window), fhost(std::make_unique<thost>(window))
{
    setObjectName(QStringLiteral("SearchFeature"));
    auto *dlg = new Tsearchdlg(&window);
    dlg->setObjectName(QStringLiteral("searchdlg"));
    fdialog = dlg;
    fcommands = std::make_unique<TSearchCommands>(*fhost, *fdialog, window.dialogs());
}

TSearchFeature::~TSearchFeature() = default;

TSearchFeature &TSearchFeature::of(TForm1 &window)
{
    if (auto *feature = window.findChild<TSearchFeature *>(QString(), Qt::FindDirectChildrenOnly))
        return *feature;
    return *new TSearchFeature(window);
}

void TSearchFeature::setdialog(std::unique_ptr<TSearchDialog> dialog)
{
    fowneddialog = std::move(dialog);
    fdialog = fowneddialog.get();
    fcommands = std::make_unique<TSearchCommands>(*fhost, *fdialog, static_cast<TForm1 *>(parent())->dialogs());
}

// The Edit menu's search commands, "Write to HTML" and "Help...".

void TForm1::FindActionExecute()
{
    TSearchFeature::of(*this).commands().FindActionExecute();
}

void TForm1::FindNextActionExecute()
{
    TSearchFeature::of(*this).commands().FindNextActionExecute();
}

void TForm1::FindPreviousActionExecute()
{
    TSearchFeature::of(*this).commands().FindPreviousActionExecute();
}

void TForm1::Findreplace1Click()
{
    TSearchFeature::of(*this).commands().Findreplace1Click();
}

void TForm1::WritetoHTML1Click()
{
    writehtmlpage(oidlist, htmlpagepath(programfolder()), dialogs());
}

void TForm1::Help2Click()
{
    openhelppage(programfolder(), dialogs());
}

} // namespace oidwright
