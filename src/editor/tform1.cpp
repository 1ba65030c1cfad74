/*
 * Builds the main window and joins the library document, the tree and the entry editor panel. A
 * library change passes through libraryabouttochange, which empties the tree, and librarychanged,
 * which rebuilds it and brings the panel up to date. A move in the tree passes the guarded
 * selection model, where unapplied edits can stop it, and then reaches TreeviewChange, which fills
 * the panel. The flags fbuilding, ffilling, freplacing and `guarded` tell the handlers which
 * notices come from the program and not from the user, so code that sets one must also put it
 * back.
 */
#include "editor/tform1.h"
#include "editor/importdrop.h"

#include "editor/twidgeteditordialogs.h"
#include "common/folders.h"
#include "import/importer.h"
#include "proptables/zelproperty.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QUndoStack>

namespace oidwright {

namespace {

const QString unsavedtext = QStringLiteral("Your latest changes have not been saved yet.\n\rDo you want to save them before proceeding?");
const QString unsavedexittext = QStringLiteral("Your latest changes have not been saved yet.\n\rDo you want to save them before exiting?");
const QString editedtext = QStringLiteral("Data was edited.\r\nApply the changes?");
const QString libraryfilter = QStringLiteral("Zelquor SNMP Library (*.oidlib)");

// The entry's description keeps CR LF line breaks; the text box uses LF.
QString frommemo(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.replace(u'\n', QStringLiteral("\r\n"));
}

QString tomemo(const QString &text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Asks the window before the tree's current node moves, so that unapplied
// edits can stop the move; the view's own selection follows the current node.
class TGuardedSelectionModel : public QItemSelectionModel {
public:
    TGuardedSelectionModel(QAbstractItemModel *model, TForm1 *form) : QItemSelectionModel(model), fform(form) {}
    // Switched off around moves the program makes itself, or whose question has been asked
    // already. Whoever clears it must set it again straight after, or later clicks would pass
    // without the question.
    bool guarded = true;

    // A refused move returns before the base class is reached, so neither the current node nor the
    // selection changes and no currentChanged is sent. Setting the node that is current already
    // asks nothing.
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (guarded && index != currentIndex() && !fform->TreeviewChanging(TLibraryTreeModel::nodeof(index)))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        select(QItemSelection(index, index), command); // the guarded form below
    }
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // A refused move leaves the current node where it was; a selection
        // of another node would show one node and edit another.
        if (guarded && !selection.isEmpty() && (command & QItemSelectionModel::Select)
            && !selection.contains(currentIndex()))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    TForm1 *fform;
};

// The order matters. The document and both timers exist before the menus, whose handlers use them;
// the menus exist before the controls, because the tree takes over DeleteOidAction; and FormCreate
// comes after both, because making the empty library fills the panel and sets the title.
TForm1::TForm1(std::unique_ptr<TEditorDialogs> dialogs, std::unique_ptr<TEditorSettings> settings, QWidget *parent)
    : QMainWindow(parent),
      aboutstring(QStringLiteral("Zelquor Oidwright V3.5.6 for Orvane 12 and later")),
      captionstring(aboutstring + QStringLiteral(" - ")),
      fdialogs(std::move(dialogs)),
      fsettings(std::move(settings))
{
    if (!fdialogs)
        fdialogs = std::make_unique<TWidgetEditorDialogs>(this);
    if (!fsettings)
        fsettings = std::make_unique<TEditorSettings>();
    setObjectName(QStringLiteral("Form1"));
    fdocument = new TLibraryDocument(this);
    feditor = std::make_unique<TEntryEditor>(*fdocument);
    connect(fdocument, &TLibraryDocument::aboutToChange, this, &TForm1::libraryabouttochange);
    connect(fdocument, &TLibraryDocument::libraryChanged, this, &TForm1::librarychanged);
    connect(fdocument, &TLibraryDocument::changedChanged, this, [this](bool changed) {
        setWindowModified(changed);
        scheduleupdate();
    });
    // Ends a passing status message: four seconds after flashstatus the counts come back.
    fstatustimer = new QTimer(this);
    fstatustimer->setSingleShot(true);
    fstatustimer->setInterval(4000);
    connect(fstatustimer, &QTimer::timeout, this, &TForm1::showcount);
    // A zero interval fires on the next turn of the event loop, so updateactions runs after the
    // current handler has finished and not in the middle of it.
    fidle = new QTimer(this);
    fidle->setSingleShot(true);
    fidle->setInterval(0);
    connect(fidle, &QTimer::timeout, this, &TForm1::updateactions);
    createmenus();
    createcontrols();
    resize(1100, 720);
    FormCreate();
    // The stored geometry is applied after the default size of 1100 by 720, which therefore holds
    // only when nothing usable is stored. Both values are kept as Base64 text, since they are raw
    // bytes and the settings take strings.
    acceptmibdrops(*this);
    // Size, place and the tree's share of the width as the user left them.
    const QByteArray geometry = QByteArray::fromBase64(fsettings->readimporter(QStringLiteral("geometry")).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray split = QByteArray::fromBase64(fsettings->readimporter(QStringLiteral("splitter")).toLatin1());
    if (!split.isEmpty())
        Splitter->restoreState(split);
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The tree refers to entries of the library: drop it first.
    fmodel->clear();
}

// A non-empty OIDWRIGHT_HOME takes precedence over the folder of the running program.
QString TForm1::programfolder()
{
    const QString home = qEnvironmentVariable("OIDWRIGHT_HOME");
    return withseparator(home.isEmpty() ? QCoreApplication::applicationDirPath() : home);
}

// Needs the menus and controls, since newfile shows the blank form and SaveForServerAction is
// hidden here. An empty orvanepath means that no server folder is known: it hides that command and
// also makes saveforserver return at once.
void TForm1::FormCreate()
{
    newfile();
    const QString exepath = fsettings->readexepath();
    orvanepath = exepath.isEmpty() ? QString() : withseparator(exepath);
    // The library dialogs start in the folder of the last library, at first
    // in the user's home folder: the program's folder holds no libraries of
    // the user and is often not writable.
    const QString storedmib = fsettings->readimporter(QStringLiteral("mibpath"));
    const QString storedoid = fsettings->readimporter(QStringLiteral("oidpath"));
    mibpath = storedmib.isEmpty() ? programfolder() : withseparator(storedmib);
    oidpath = storedoid.isEmpty() ? withseparator(QDir::homePath()) : withseparator(storedoid);
    SaveForServerAction->setVisible(!orvanepath.isEmpty());
    updateactions();
}

// The first argument is the program itself, so the library is expected at position 1; further
// arguments are ignored. No question about unsaved changes is asked here.
void TForm1::openstartfile(const QStringList &arguments)
{
    if (arguments.size() > 1 && !arguments.at(1).isEmpty())
        LoadLibrary(arguments.at(1));
    updateactions();
}

// ---------------------------------------------------------------- widgets

void TForm1::createmenus()
{
    // Fills the member through a reference, so it is valid once the call returns. The handler
    // takes no parameters, so the checked flag that triggered sends is dropped.
    const auto action = [this](QMenu *menu, QAction *&member, const char *name, const QString &caption,
                               void (TForm1::*handler)(), const QKeySequence &shortcut = {}) {
        member = menu->addAction(caption);
        member->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            member->setShortcut(shortcut);
        connect(member, &QAction::triggered, this, handler);
    };
    // The menus' captions carry an access key, so that Alt+F, Alt+E and Alt+H
    // open them from the keyboard; the "&" is not shown.
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    // Menu items carry access keys too; keys the desktop's editors share
    // (New, Open, Save, Quit, Undo, Help) are given where the menus had none.
    action(FileMenu, NewAction, "NewAction", QStringLiteral("&New..."), &TForm1::newfile, QKeySequence::New);
    action(FileMenu, OpenAction, "OpenAction", QStringLiteral("&Open..."), &TForm1::openfile, QKeySequence::Open);
    action(FileMenu, SaveAction, "SaveAction", QStringLiteral("&Save Complete OIDLib"), &TForm1::savefile,
           QKeySequence(Qt::CTRL | Qt::Key_S));
    action(FileMenu, SaveAsAction, "SaveAsAction", QStringLiteral("Save Complete OIDLib &As..."), &TForm1::savefileas,
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    FileMenu->addSeparator();
    action(FileMenu, SaveForServerAction, "SaveForServerAction", QStringLiteral("Save for O&rvane Network Monitor"),
           &TForm1::saveforserver);
    action(FileMenu, WriteHtmlAction, "WriteHtmlAction", QStringLiteral("Write to &HTML"), &TForm1::writehtml);
    WriteHtmlAction->setVisible(false);
    FileMenu->addSeparator();
    action(FileMenu, POPrepareAction, "POPrepareAction", QStringLiteral("Enable &Partial Selection"),
           &TForm1::POPrepareActionExecute);
    action(FileMenu, MenuSavePartialAction, "MenuSavePartialAction", QStringLiteral("Sa&ve Partial Selection As..."),
           &TForm1::MenuSavePartialActionExecute);
    FileMenu->addSeparator();
    action(FileMenu, ImportMibAction, "ImportMibAction", QStringLiteral("&Import MIB File..."), &TForm1::importmibfiles);
    action(FileMenu, UpdateMibAction, "UpdateMibAction", QStringLiteral("&Update from MIB File..."),
           &TForm1::updatefrommib);
    action(FileMenu, CompareLibraryAction, "CompareLibraryAction", QStringLiteral("&Compare with Library..."),
           &TForm1::comparewithlibrary);
    action(FileMenu, ShowLogAction, "ShowLogAction", QStringLiteral("Show Import &Log..."), &TForm1::showimportlog);
    ShowLogAction->setEnabled(false); // until an import has run
    FileMenu->addSeparator();
    action(FileMenu, EncryptedAction, "EncryptedAction", QStringLiteral("Encrypted"), &TForm1::encryptedtoggled);
    EncryptedAction->setCheckable(true);
    EncryptedAction->setVisible(false);
    action(FileMenu, ExitAction, "ExitAction", QStringLiteral("E&xit"), &TForm1::exitprogram,
           QKeySequence(Qt::CTRL | Qt::Key_Q));

    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    action(EditMenu, UndoAction, "UndoAction", QStringLiteral("&Undo"), &TForm1::undo, QKeySequence(Qt::CTRL | Qt::Key_Z));
    action(EditMenu, RedoAction, "RedoAction", QStringLiteral("&Redo"), &TForm1::redo);
    // A second key can be given only with setShortcuts, which replaces the whole list. That is why
    // DeleteOidAction below names Ctrl+X again beside Delete.
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);
    // The menu names the step that Undo and Redo would take back or do again.
    QUndoStack &stack = fdocument->undostack();
    // Runs when the stack moves and when its clean state changes. The enabling rule is the same as
    // in updateactions: during a partial selection neither step is offered, whatever the stack
    // holds. A change to one place belongs in the other too.
    const auto steptexts = [this, &stack] {
        UndoAction->setText(stack.canUndo() ? QStringLiteral("&Undo %1").arg(stack.undoText()) : QStringLiteral("&Undo"));
        RedoAction->setText(stack.canRedo() ? QStringLiteral("&Redo %1").arg(stack.redoText()) : QStringLiteral("&Redo"));
        UndoAction->setEnabled(!FPartialActive && stack.canUndo());
        RedoAction->setEnabled(!FPartialActive && stack.canRedo());
        scheduleupdate();
    };
    connect(&stack, &QUndoStack::indexChanged, this, steptexts);
    connect(&stack, &QUndoStack::cleanChanged, this, steptexts);
    EditMenu->addSeparator();
    action(EditMenu, AddOidAction, "AddOidAction", QStringLiteral("&Add OID..."), &TForm1::addoid);
    action(EditMenu, DeleteOidAction, "DeleteOidAction", QStringLiteral("&Delete OID"), &TForm1::deleteoid,
           QKeySequence(Qt::CTRL | Qt::Key_X));
    DeleteOidAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::Key_Delete)});
    EditMenu->addSeparator();
    action(EditMenu, FindAction, "FindAction", QStringLiteral("&Find..."), &TForm1::FindActionExecute,
           QKeySequence(Qt::CTRL | Qt::Key_F));
    action(EditMenu, FindNextAction, "FindNextAction", QStringLiteral("Find &Next"), &TForm1::FindNextActionExecute,
           QKeySequence(Qt::Key_F3));
    action(EditMenu, FindPreviousAction, "FindPreviousAction", QStringLiteral("Find &Previous"),
           &TForm1::FindPreviousActionExecute, QKeySequence(Qt::SHIFT | Qt::Key_F3));
    EditMenu->addSeparator();
    action(EditMenu, ReplaceAction, "ReplaceAction", QStringLiteral("R&eplace..."), &TForm1::replacetext);

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    action(HelpMenu, HelpAction, "HelpAction", QStringLiteral("&Help..."), &TForm1::showhelp, QKeySequence(Qt::Key_F1));
    HelpMenu->addSeparator();
    action(HelpMenu, AboutAction, "AboutAction", QStringLiteral("&About"), &TForm1::aboutbox);

    // Called directly and not through the idle timer, so that a menu opens with its items already
    // in the right state.
    for (QMenu *m : {FileMenu, EditMenu, HelpMenu})
        connect(m, &QMenu::aboutToShow, this, &TForm1::updateactions);
}

// Builds the tree side, the panel side and the status line. createmenus must have run, because
// DeleteOidAction is attached to the tree here.
void TForm1::createcontrols()
{
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);

    // Left: the tree and the partial-selection box under it.
    auto *left = new QWidget(Splitter);
    auto *leftlayout = new QVBoxLayout(left);
    leftlayout->setContentsMargins(0, 0, 0, 0);
    fmodel = new TLibraryTreeModel(this);
    Treeview = new QTreeView(left);
    Treeview->setObjectName(QStringLiteral("Treeview"));
    Treeview->setHeaderHidden(true);
    Treeview->setUniformRowHeights(true);
    Treeview->setSelectionMode(QAbstractItemView::SingleSelection);
    Treeview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long names scroll sideways instead of being cut off; the width is
    // measured on the rows in view only, whatever the tree's size.
    Treeview->header()->setStretchLastSection(false);
    Treeview->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Treeview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The model is set before the guarded selection model, because setModel makes a selection
    // model of its own. The view does not delete the one that is replaced, so that is done by hand
    // once the new one is in place.
    Treeview->setModel(fmodel);
    QItemSelectionModel *stock = Treeview->selectionModel();
    fselection = new TGuardedSelectionModel(fmodel, this);
    Treeview->setSelectionModel(fselection);
    delete stock;
    // fbuilding holds back the notices that arrive while the tree is cleared, rebuilt or moved by
    // selectquietly; the code doing that brings the panel up to date itself.
    connect(fselection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &now) {
        if (!fbuilding)
            TreeviewChange(TLibraryTreeModel::nodeof(now));
    });
    connect(fmodel, &TLibraryTreeModel::checkboxclicked, this, &TForm1::TreeviewCheckBoxClick);
    // Ctrl+X and Delete delete entries only while the tree has the focus;
    // in a text field they are the field's own.
    DeleteOidAction->setShortcutContext(Qt::WidgetShortcut);
    Treeview->addAction(DeleteOidAction);
    leftlayout->addWidget(Treeview, 1);

    POGroupBox = new QGroupBox(QStringLiteral("Selection for Partial OIDLIB"), left);
    POGroupBox->setObjectName(QStringLiteral("POGroupBox"));
    auto *po = new QHBoxLayout(POGroupBox);
    POAllButton = new QPushButton(QStringLiteral("All"), POGroupBox);
    PONoneButton = new QPushButton(QStringLiteral("None"), POGroupBox);
    auto *countbox = new QVBoxLayout;
    auto *countcaption = new QLabel(QStringLiteral("# of counters:"), POGroupBox);
    POCounterLabel = new QLabel(QStringLiteral("0/-"), POGroupBox);
    POCounterLabel->setObjectName(QStringLiteral("POCounterLabel"));
    countbox->addWidget(countcaption);
    countbox->addWidget(POCounterLabel);
    POSaveButton = new QPushButton(QStringLiteral("Save As..."), POGroupBox);
    POCancelButton = new QPushButton(QStringLiteral("Cancel"), POGroupBox);
    POAllButton->setObjectName(QStringLiteral("POAllButton"));
    PONoneButton->setObjectName(QStringLiteral("PONoneButton"));
    POSaveButton->setObjectName(QStringLiteral("POSaveButton"));
    POCancelButton->setObjectName(QStringLiteral("POCancelButton"));
    po->addWidget(POAllButton);
    po->addWidget(PONoneButton);
    po->addLayout(countbox);
    po->addStretch(1);
    po->addWidget(POSaveButton);
    po->addWidget(POCancelButton);
    connect(POAllButton, &QPushButton::clicked, this, &TForm1::POAllActionExecute);
    connect(PONoneButton, &QPushButton::clicked, this, &TForm1::PONoneActionExecute);
    connect(POSaveButton, &QPushButton::clicked, this, &TForm1::POSaveActionExecute);
    connect(POCancelButton, &QPushButton::clicked, this, &TForm1::POCancelActionExecute);
    POGroupBox->setVisible(false);
    leftlayout->addWidget(POGroupBox);

    // Right: the entry editor panel.
    EditorPanel = new QWidget;
    EditorPanel->setObjectName(QStringLiteral("EditorPanel"));
    auto *panel = new QVBoxLayout(EditorPanel);
    // On a small screen the form scrolls; the buttons stay in view below it.
    auto *scroll = new QScrollArea(EditorPanel);
    scroll->setObjectName(QStringLiteral("EditorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditorForm = new QWidget;
    EditorForm->setObjectName(QStringLiteral("EditorForm"));
    auto *form = new QVBoxLayout(EditorForm);
    form->setContentsMargins(0, 0, 0, 0);
    // The bold font set on the box is passed on to its children, which is why the helpers below
    // send each control through `plain`.
    const auto group = [&](const QString &caption) {
        auto *box = new QGroupBox(caption, EditorForm);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        form->addWidget(box);
        return box;
    };
    // Child controls keep the normal font; only the group captions are bold.
    const auto plain = [](QWidget *w) {
        QFont f = w->font();
        f.setBold(false);
        w->setFont(f);
        return w;
    };
    const auto lineedit = [&](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        plain(e);
        // textEdited is sent for typing but not for setText, so filling the form does not mark it
        // as changed. The activated signal of the lists and the clicked signal of the boxes below
        // are chosen for the same reason. Code that sets a field on the user's behalf must call
        // MarkEntryChanged itself, as addoid does.
        connect(e, &QLineEdit::textEdited, this, &TForm1::MarkEntryChanged);
        // Enter in a text field is "Apply", as Escape in the panel is "Cancel".
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (ApplyButton->isEnabled())
                ChangesApplyActionExecute();
        });
        return e;
    };
    const auto combo = [&](QWidget *parent, const char *name, const QStringList &items) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        plain(c);
        connect(c, &QComboBox::activated, this, &TForm1::MarkEntryChanged);
        return c;
    };
    const auto check = [&](QWidget *parent, const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        plain(c);
        connect(c, &QCheckBox::clicked, this, &TForm1::MarkEntryChanged);
        return c;
    };
    // Text fields take the width; drop-down lists keep the width of their items.
    const auto formlayout = [](QWidget *box) {
        auto *l = new QFormLayout(box);
        l->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        return l;
    };
    const auto label = [&](QWidget *parent, const QString &caption) {
        return plain(new QLabel(caption, parent));
    };

    QGroupBox *ident = group(QStringLiteral("Identification"));
    auto *identlayout = formlayout(ident);
    AgentEdit = lineedit(ident, "AgentEdit");
    GroupEdit = lineedit(ident, "GroupEdit");
    NameEdit = lineedit(ident, "NameEdit");
    identlayout->addRow(label(ident, QStringLiteral("Agent:")), AgentEdit);
    identlayout->addRow(label(ident, QStringLiteral("Group:")), GroupEdit);
    identlayout->addRow(label(ident, QStringLiteral("Name:")), NameEdit);

    QGroupBox *source = group(QStringLiteral("Source"));
    auto *sourcelayout = formlayout(source);
    KindCombo = combo(source, "KindCombo", kinditems());
    OidEdit = lineedit(source, "OidEdit");
    TypeCombo = combo(source, "TypeCombo", typeitems());
    UnsignedCheck = check(source, "UnsignedCheck", QStringLiteral("unsigned"));
    Bit64Check = check(source, "Bit64Check", QStringLiteral("64bit"));
    FloatCheck = check(source, "FloatCheck", QStringLiteral("float"));
    // Hidden, but still needed: setformfields puts the entry's usegetnext into it and formfields
    // reads it back. Without it the flag would return to its default of false in the values handed
    // to StoreEntry.
    GetNextCheck = check(source, "GetNextCheck", QStringLiteral("Use GETNEXT instead of GET"));
    GetNextCheck->setVisible(false);
    auto *checks = new QHBoxLayout;
    checks->addWidget(UnsignedCheck);
    checks->addWidget(Bit64Check);
    checks->addWidget(FloatCheck);
    checks->addStretch(1);
    sourcelayout->addRow(label(source, QStringLiteral("Kind:")), KindCombo);
    sourcelayout->addRow(label(source, QStringLiteral("OID:")), OidEdit);
    sourcelayout->addRow(label(source, QStringLiteral("Type:")), TypeCombo);
    sourcelayout->addRow(QString(), checks);

    QGroupBox *value = group(QStringLiteral("Value"));
    auto *valuelayout = formlayout(value);
    UnitCombo = combo(value, "UnitCombo", unititems());
    UnitsEdit = lineedit(value, "UnitsEdit");
    IndicatorEdit = lineedit(value, "IndicatorEdit");
    ScaleEdit = lineedit(value, "ScaleEdit");
    ScaleCombo = combo(value, "ScaleCombo", scaleitems());
    auto *unitrow = new QHBoxLayout;
    unitrow->addWidget(UnitCombo);
    unitrow->addWidget(UnitsEdit, 1);
    auto *scalerow = new QHBoxLayout;
    scalerow->addWidget(ScaleEdit, 1);
    scalerow->addWidget(ScaleCombo);
    valuelayout->addRow(label(value, QStringLiteral("Unit:")), unitrow);
    valuelayout->addRow(label(value, QStringLiteral("Indicator:")), IndicatorEdit);
    valuelayout->addRow(label(value, QStringLiteral("Scale:")), scalerow);

    QGroupBox *description = group(QStringLiteral("Description"));
    auto *descriptionlayout = new QVBoxLayout(description);
    DescriptionMemo = new QPlainTextEdit(description);
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    plain(DescriptionMemo);
    DescriptionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DescriptionMemo->setTabChangesFocus(true);
    // A QPlainTextEdit has no signal for typing alone; textChanged also comes from setPlainText,
    // so ffilling has to tell the two apart.
    connect(DescriptionMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!ffilling)
            MarkEntryChanged();
    });
    descriptionlayout->addWidget(DescriptionMemo);

    QGroupBox *lookup = group(QStringLiteral("Lookup"));
    auto *lookuplayout = new QVBoxLayout(lookup);
    LookupList = new QPlainTextEdit(lookup);
    LookupList->setObjectName(QStringLiteral("LookupList"));
    plain(LookupList);
    LookupList->setReadOnly(true);
    LookupList->setTabChangesFocus(true);
    LookupList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LookupList->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Painted in the window's colour, so that the list looks like something to read and not to
    // edit.
    QPalette grey = LookupList->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    LookupList->setPalette(grey);
    lookuplayout->addWidget(LookupList);
    form->setStretchFactor(description, 2);
    form->setStretchFactor(lookup, 1);
    // The scroll area takes ownership of the form, which was created without a parent.
    scroll->setWidget(EditorForm);
    panel->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ApplyButton = new QPushButton(QStringLiteral("Apply"), EditorPanel);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), EditorPanel);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Escape in the panel is "Cancel" while there is something to cancel.
    auto *escape = new QAction(EditorPanel);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    EditorPanel->addAction(escape);
    connect(escape, &QAction::triggered, this, [this] {
        if (CancelButton->isEnabled())
            ChangesCancelActionExecute();
    });
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);
    panel->addLayout(buttons);
    connect(ApplyButton, &QPushButton::clicked, this, &TForm1::ChangesApplyActionExecute);
    connect(CancelButton, &QPushButton::clicked, this, &TForm1::ChangesCancelActionExecute);

    Splitter->addWidget(left);
    Splitter->addWidget(EditorPanel);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
    // 480 and 620 add up to the 1100 pixels of the default window width. A stored splitter state
    // replaces them later in the constructor.
    Splitter->setSizes({480, 620});
    setCentralWidget(Splitter);

    StatusText = new QLabel(this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(StatusText, 1);

    // Tab order: the tree, the form top to bottom, the buttons.
    QWidget *order[] = {Treeview, AgentEdit, GroupEdit, NameEdit, KindCombo, OidEdit, TypeCombo,
                        UnsignedCheck, Bit64Check, FloatCheck, UnitCombo, UnitsEdit, IndicatorEdit,
                        ScaleEdit, ScaleCombo, DescriptionMemo, LookupList, ApplyButton, CancelButton};
    // Links the widgets pair by pair, so the 19 entries give 18 calls. A new field must be put
    // into the array at its place on the form.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------- main window

void TForm1::setstatustext(const QString &text)
{
    StatusText->setText(text);
}

QString TForm1::statustext() const
{
    return StatusText->text();
}

void TForm1::updatetitle()
{
    setWindowTitle(fdocument->title(captionstring));
    setWindowModified(fdocument->changed());
}

// Many calls within one turn of the event loop lead to a single updateactions, which makes this
// cheap enough to call for each key or mouse release.
void TForm1::scheduleupdate()
{
    if (!fidle->isActive())
        fidle->start();
}

// Installed on the application, so it sees the events of all its widgets. It only takes note of
// them: the result of the base class is returned and no event is swallowed here.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
        scheduleupdate();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Derives the state of the commands anew from the tree, the partial mode, the editor and the undo
// stack. It can therefore run at any time after createcontrols, and a handler that changes one of
// these need only schedule it.
void TForm1::updateactions()
{
    const bool hasnodes = fmodel->nodecount() > 0;
    const bool partial = FPartialActive;
    // The box and the panel exclude each other: while boxes are being ticked the panel is
    // disabled, so entries are not edited under the selection.
    POGroupBox->setVisible(partial);
    EditorPanel->setEnabled(!partial);
    ApplyButton->setEnabled(!partial && feditor->entrychanged);
    CancelButton->setEnabled(!partial && feditor->entrychanged);
    POPrepareAction->setEnabled(hasnodes);
    SaveAction->setEnabled(hasnodes);
    SaveAsAction->setEnabled(hasnodes);
    SaveForServerAction->setEnabled(hasnodes && !partial);
    for (QAction *a : {FindAction, FindNextAction, FindPreviousAction, ReplaceAction})
        a->setEnabled(hasnodes);
    for (QPushButton *b : {POAllButton, PONoneButton, POCancelButton, POSaveButton})
        b->setEnabled(partial);
    MenuSavePartialAction->setEnabled(partial);
    UndoAction->setEnabled(!partial && fdocument->undostack().canUndo());
    RedoAction->setEnabled(!partial && fdocument->undostack().canRedo());
    setWindowModified(fdocument->changed());
}

// True means that the caller may go on and drop the library. After "yes" the changed flag is asked
// again, because the save may have failed or its file dialog may have been cancelled; in both
// cases the library must stay.
bool TForm1::asksave(const QString &question)
{
    if (!fdocument->changed())
        return true;
    switch (fdialogs->askwarning(question)) {
    case TAnswer::no:
        return true;
    case TAnswer::yes:
        savefile();
        return !fdocument->changed();
    default:
        return false;
    }
}

bool TForm1::AskSaveChanges()
{
    return asksave(unsavedtext);
}

// Clears the changed flag even when the user chose not to save, so a further close request would
// not ask again.
bool TForm1::FormCloseQuery()
{
    if (!asksave(unsavedexittext))
        return false;
    // Closing without saving: the changes are given up.
    fdocument->setchanged(false);
    return true;
}

// Size and splitter are stored only when the window really closes; a cancelled question leaves the
// earlier settings alone.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    fsettings->writeimporter(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    fsettings->writeimporter(QStringLiteral("splitter"), QString::fromLatin1(Splitter->saveState().toBase64()));
    event->accept();
}

// TreeviewChanging stands last in the condition, so that nobody is asked about edits when there is
// no step to undo.
void TForm1::undo()
{
    // Unapplied edits are applied or dropped first, as before a move in the tree.
    if (FPartialActive || !fdocument->undostack().canUndo() || !TreeviewChanging(-1))
        return;
    fdocument->undostack().undo();
    // The step just undone is now the next one to redo, so redoText names it. In redo below the
    // two texts swap roles for the same reason.
    flashstatus(QStringLiteral("Undone: %1").arg(fdocument->undostack().redoText()));
}

void TForm1::redo()
{
    if (FPartialActive || !fdocument->undostack().canRedo() || !TreeviewChanging(-1))
        return;
    fdocument->undostack().redo();
    flashstatus(QStringLiteral("Redone: %1").arg(fdocument->undostack().undoText()));
}

void TForm1::exitprogram()
{
    close();
}

void TForm1::encryptedtoggled()
{
    // The action is checkable: the click has toggled the mark already.
}

// ---------------------------------------------------------------- tree

int TForm1::selectednode() const
{
    const QModelIndex i = fselection->currentIndex();
    return i.isValid() && fselection->isSelected(i) ? TLibraryTreeModel::nodeof(i) : -1;
}

// Moves to a node, or to none for -1, and shows its content. It returns false when the user kept
// the move from happening. Selecting the node that is selected already asks nothing and just shows
// it again, which drops unapplied edits.
bool TForm1::selectnode(int node)
{
    const QModelIndex target = fmodel->indexof(node);
    const QModelIndex now = fselection->currentIndex();
    if (target == now && (node < 0 || fselection->isSelected(target))) {
        // Selecting the selected node again shows its content again.
        TreeviewChange(node);
        return true;
    }
    if (!TreeviewChanging(node))
        return false;
    // The question has just been asked, so the guard is off to avoid asking twice. fbuilding stays
    // clear, so currentChanged still fills the panel through TreeviewChange.
    fselection->guarded = false;
    if (node < 0) {
        fselection->clearSelection();
        fselection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    } else {
        fselection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    }
    fselection->guarded = true;
    if (target == now) // selected again after the selection was cleared: no notice came
        TreeviewChange(node);
    return true;
}

// Rebuilds the tree from the library and puts back the place kept in fplace, or selects the first
// node if none was kept. It does not touch the panel, because fbuilding holds back the selection
// notices; librarychanged does that afterwards.
void TForm1::BuildTree()
{
    fbuilding = true;
    Treeview->setUpdatesEnabled(false);
    // A search position refers to nodes of the old tree, so the search starts anew.
    findpos = -1;
    ImportProgress(this, counterProgress.toString(), QStringLiteral("data for display"));
    fmodel->build(fdocument->oidlist);
    // The place is used once and then emptied. If it stayed valid, the next change would return to
    // an outdated selection instead of recording the current one.
    if (fplace.valid) {
        // After a change of the library: the user's expanded nodes and selection.
        restoretreeplace(fplace);
        fplace = {};
    } else if (!fmodel->toplevel().empty()) {
        // A reset model shows every node collapsed.
        const QModelIndex first = fmodel->indexof(fmodel->toplevel().front());
        Treeview->expand(first);
        fselection->guarded = false;
        fselection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        fselection->guarded = true;
        Treeview->scrollTo(first, QAbstractItemView::PositionAtTop);
    }
    Treeview->setUpdatesEnabled(true);
    fbuilding = false;
    showcount();
    // The rebuilt nodes have no boxes: the counter must not go on counting
    // the ticks of the nodes that are gone.
    if (FPartialActive)
        UpdateCounterLabel();
    ImportProgress(this, QString(), QString());
    scheduleupdate();
}

// Stops the timer first, so that a message still waiting to expire does not cause a second update.
// Failed loads and saves call this to replace "Loading..." or "Saving...", which have no timer.
void TForm1::showcount()
{
    fstatustimer->stop();
    setstatustext(QStringLiteral("%1 OIDs in %2 Groups").arg(fmodel->namecount()).arg(fmodel->groupcount()));
}

// A second message within the four seconds starts the time again, so it is shown for its full
// length.
void TForm1::flashstatus(const QString &text)
{
    setstatustext(text);
    fstatustimer->start();
}

// Keeps paths and not node numbers, because the numbers belong to the present tree and may mean
// other nodes after a rebuild. `valid` tells a recorded place, even one with nothing expanded or
// selected, from none at all.
TForm1::TTreePlace TForm1::treeplace() const
{
    TTreePlace place;
    place.valid = true;
    for (int node = 0; node < fmodel->nodecount(); ++node) {
        if (fmodel->childcount(node) > 0 && Treeview->isExpanded(fmodel->indexof(node)))
            place.expanded << fmodel->path(node);
    }
    const int selected = selectednode();
    if (selected >= 0)
        place.selected = fmodel->path(selected);
    return place;
}

// Expands first and then tries three choices in order: the exact node that was selected, the
// candidates left by deleteoid, and last the nearest node above the old selection. If "A|G|N" is
// gone and "A|G" remains, the group is selected.
void TForm1::restoretreeplace(const TTreePlace &place)
{
    if (!place.expanded.isEmpty()) {
        // A set keeps the test per node cheap, since the loop goes through the whole tree.
        const QSet<QString> expanded(place.expanded.cbegin(), place.expanded.cend());
        // Only nodes with children can be expanded; their paths are few.
        for (int node = 0; node < fmodel->nodecount(); ++node) {
            if (fmodel->level(node) != nlName && fmodel->childcount(node) > 0 && expanded.contains(fmodel->path(node)))
                Treeview->expand(fmodel->indexof(node));
        }
    }
    if (!place.selected.isEmpty() && selectpath(place.selected, true))
        return;
    for (const QString &candidate : place.candidates)
        if (selectpath(candidate, true))
            return;
    if (!place.selected.isEmpty())
        selectpath(place.selected, false);
}

// With `exact` nothing but the full path will do; otherwise the deepest node on the way to it is
// taken. It returns false, with the selection unchanged, when there is none.
bool TForm1::selectpath(const QString &path, bool exact)
{
    // Searched from the top, only below nodes whose path leads to `path`
    // (an Agent or Group may have several nodes, one per run of entries):
    // the node whose path is `path`, else the deepest node leading to it.
    int node = -1, deepest = -1;
    // The nodes wait on a stack, so they are pushed in reverse to be examined from top to bottom.
    // Of several nodes with the same path the first one wins.
    std::vector<int> pending(fmodel->toplevel().rbegin(), fmodel->toplevel().rend());
    while (!pending.empty() && node < 0) {
        const int c = pending.back();
        pending.pop_back();
        const QString p = fmodel->path(c);
        if (p == path) {
            node = c;
        } else if (path.startsWith(p) && path.at(p.size()) == u'|') {
            if (deepest < 0 || fmodel->level(c) > fmodel->level(deepest))
                deepest = c;
            for (int r = fmodel->childcount(c) - 1; r >= 0; --r)
                pending.push_back(fmodel->child(c, r));
        }
    }
    if (node < 0 && !exact)
        node = deepest;
    if (node < 0 || (exact && fmodel->path(node) != path))
        return false;
    selectquietly(node);
    return true;
}

// Must be called before the deletion, while the node and its neighbours still exist. For the
// middle one of three names it gives the third, the first and their group, and then the same for
// the group and its agent. The caller takes the first path that still exists.
QStringList TForm1::deletesuccessors(int node) const
{
    // The node that follows, else the one before, else the parent; when the
    // parent goes too (its only child), the same for the parent, upwards.
    QStringList out;
    for (int n = node; n >= 0; n = fmodel->parentnode(n)) {
        const int parent = fmodel->parentnode(n);
        const int row = fmodel->indexof(n).row();
        const int siblings = parent >= 0 ? fmodel->childcount(parent) : int(fmodel->toplevel().size());
        const auto sibling = [&](int r) { return parent >= 0 ? fmodel->child(parent, r) : fmodel->toplevel()[std::size_t(r)]; };
        if (row + 1 < siblings)
            out << fmodel->path(sibling(row + 1));
        if (row > 0)
            out << fmodel->path(sibling(row - 1));
        if (parent >= 0)
            out << fmodel->path(parent);
    }
    return out;
}

// A place that is valid already was prepared by the caller, as deleteoid does, and is kept. While
// the whole library is replaced no place is recorded, since it would belong to the old one.
void TForm1::libraryabouttochange()
{
    if (!freplacing && !fplace.valid)
        fplace = treeplace();
    // The tree refers to the entries: it lets go of them before any is freed.
    fbuilding = true;
    fmodel->clear();
    fbuilding = false;
}

// The tree is rebuilt before the panel is dealt with. The panel is filled again only if it holds
// no unapplied edits; otherwise the user's typing stays, provided that the entry still exists.
void TForm1::librarychanged()
{
    if (freplacing)
        fplace = {};
    else if (!fplace.valid)
        fplace = treeplace(); // a change made before the document was told (an import)
    BuildTree();
    // The panel's entry may be gone, or hold other values now.
    if (!feditor->resolve())
        ShowEntry(TEditorState::none);
    else if (feditor->currentstate == TEditorState::entry && !feditor->entrychanged)
        ShowEntry(TEditorState::entry, feditor->current);
    scheduleupdate();
}

// Asked before a move or an undo. True lets the caller go on, which happens without a question if
// there are no edits, or if the user answers "no". A "yes" stores the edits of the shown entry and
// still returns false, so the caller stays where it is.
bool TForm1::TreeviewChanging(int node)
{
    (void)node;
    if (fbuilding || !feditor->entrychanged)
        return true;
    switch (fdialogs->askconfirmation(editedtext)) {
    case TAnswer::yes:
        if (feditor->currentstate == TEditorState::entry && feditor->current) {
            StoreEntry(feditor->current);
            // A new name rebuilt the tree: the selection stays with the
            // entry the panel shows, so that "Delete OID" never removes
            // what the user did not point at.
            selectshownentry();
        }
        scheduleupdate();
        return false;
    case TAnswer::no:
        return true;
    default:
        return false;
    }
}

// No node stands for the blank form of a new entry. A node without an entry of its own, such as an
// Agent or Group, leaves the form blank and disabled.
void TForm1::TreeviewChange(int node)
{
    if (node < 0)
        ShowEntry(TEditorState::newentry);
    else if (TOidData *e = fmodel->entry(node))
        ShowEntry(TEditorState::entry, e);
    else
        ShowEntry(TEditorState::none);
}

// The loud form of selectshownentry: it goes through selectnode, so the guard may ask, the panel
// is filled again and the tree gets the focus.
void TForm1::SelectCurrentNode()
{
    if (feditor->currentstate != TEditorState::entry || !feditor->current)
        return;
    const int node = fmodel->findentry(feditor->current);
    if (node < 0)
        return;
    selectnode(node);
    Treeview->setFocus();
}

// Moves only the tree's selection; the panel, its edits and the focus stay as they are.
void TForm1::selectshownentry()
{
    if (feditor->currentstate != TEditorState::entry || !feditor->current)
        return;
    const int node = fmodel->findentry(feditor->current);
    if (node < 0 || node == selectednode())
        return;
    selectquietly(node);
}

// Sets the selection without a question and without filling the panel; a caller that wants the
// panel to follow must see to that itself.
void TForm1::selectquietly(int node)
{
    // BuildTree reaches this with fbuilding already set. The former value is put back instead of
    // false, so that the rest of the rebuild stays silent.
    const bool building = fbuilding;
    fbuilding = true;
    fselection->guarded = false;
    fselection->setCurrentIndex(fmodel->indexof(node), QItemSelectionModel::ClearAndSelect);
    fselection->guarded = true;
    fbuilding = building;
    Treeview->scrollTo(fmodel->indexof(node));
}

// Shows the entry's present values unless edits are waiting, and moves the tree to it in either
// case.
void TForm1::refreshshownentry()
{
    if (feditor->currentstate != TEditorState::entry || !feditor->current)
        return;
    if (!feditor->entrychanged)
        ShowEntry(TEditorState::entry, feditor->current);
    selectshownentry();
}

// The partial mode consists of the boxes in the tree and FPartialActive, which have to change
// together; POCancelActionExecute takes both back. The counter is written at once, so that it does
// not show the numbers of an earlier selection.
void TForm1::POPrepareActionExecute()
{
    fmodel->setallchecks(ncUnchecked);
    FPartialActive = true;
    UpdateCounterLabel();
    updateactions();
}

void TForm1::POAllActionExecute()
{
    fmodel->setallchecks(ncChecked);
    UpdateCounterLabel();
}

void TForm1::PONoneActionExecute()
{
    fmodel->setallchecks(ncUnchecked);
    UpdateCounterLabel();
}

void TForm1::POCancelActionExecute()
{
    fmodel->setallchecks(ncNone);
    FPartialActive = false;
    updateactions();
}

void TForm1::TreeviewCheckBoxClick(int node)
{
    (void)node; // the model has given the subtree the node's state
    UpdateCounterLabel();
}

// Counts leaves, not Agents or Groups: with 3 of 120 leaves ticked it shows "3 / 120".
void TForm1::UpdateCounterLabel()
{
    POCounterLabel->setText(QStringLiteral("%1 / %2").arg(fmodel->checkedleafcount()).arg(fmodel->leafcount()));
}

// ---------------------------------------------------------------- editor panel

TEntryFields TForm1::formfields() const
{
    TEntryFields f;
    f.agent = AgentEdit->text();
    f.group = GroupEdit->text();
    f.name = NameEdit->text();
    f.kind = KindCombo->currentIndex();
    f.oid = OidEdit->text();
    f.typ = TypeCombo->currentIndex();
    f.isunsigned = UnsignedCheck->isChecked();
    f.is64bit = Bit64Check->isChecked();
    f.isfloat = FloatCheck->isChecked();
    f.usegetnext = GetNextCheck->isChecked();
    f.unittype = UnitCombo->currentIndex();
    f.units = UnitsEdit->text();
    f.indicator = IndicatorEdit->text();
    f.scale = ScaleEdit->text();
    f.scalemultiply = ScaleCombo->currentIndex();
    f.description = frommemo(DescriptionMemo->toPlainText());
    // Splitting an empty text would give a list with one empty line, not an empty list, so that
    // case is handled apart.
    f.lookup = LookupList->toPlainText().isEmpty() ? QStringList() : LookupList->toPlainText().split(u'\n');
    return f;
}

// ffilling covers the whole filling, because setting the description sends textChanged.
void TForm1::setformfields(const TEntryFields &f)
{
    ffilling = true;
    AgentEdit->setText(f.agent);
    GroupEdit->setText(f.group);
    NameEdit->setText(f.name);
    KindCombo->setCurrentIndex(f.kind);
    OidEdit->setText(f.oid);
    // A value of -1 leaves the list without a chosen item. formfields reads the same -1 back, and
    // storefields then keeps the entry's value mode, so a trap survives an Apply.
    TypeCombo->setCurrentIndex(f.typ);
    UnsignedCheck->setChecked(f.isunsigned);
    Bit64Check->setChecked(f.is64bit);
    FloatCheck->setChecked(f.isfloat);
    GetNextCheck->setChecked(f.usegetnext);
    UnitCombo->setCurrentIndex(f.unittype);
    UnitsEdit->setText(f.units);
    IndicatorEdit->setText(f.indicator);
    ScaleEdit->setText(f.scale);
    ScaleCombo->setCurrentIndex(f.scalemultiply);
    DescriptionMemo->setPlainText(tomemo(f.description));
    LookupList->setPlainText(f.lookup.join(u'\n'));
    ffilling = false;
}

// Replaces whatever the panel held, so unapplied edits are lost; callers that must keep them check
// entrychanged first. The form is enabled by the state the editor has taken on, and both buttons
// go off because nothing has been edited yet.
void TForm1::ShowEntry(TEditorState state, TOidData *entry)
{
    setformfields(feditor->show(state, entry));
    EditorForm->setEnabled(feditor->currentstate != TEditorState::none);
    ApplyButton->setEnabled(false);
    CancelButton->setEnabled(false);
}

// Renews the lookup lines alone, so edits in the other fields are kept. LookupList is not
// connected to MarkEntryChanged, so this does not count as an edit.
void TForm1::ShowLookup()
{
    QStringList lines;
    if (feditor->currentstate == TEditorState::entry && feditor->current && !feditor->current->lookupname.isEmpty())
        fillWithLookup(fdocument->oidlist, lines, feditor->current->lookupname);
    LookupList->setPlainText(lines.join(u'\n'));
}

// The buttons are set here directly and not only by the idle update, so that Apply and Cancel
// react to the first keystroke.
void TForm1::MarkEntryChanged()
{
    if (ffilling)
        return;
    feditor->entrychanged = true;
    ApplyButton->setEnabled(!FPartialActive);
    CancelButton->setEnabled(!FPartialActive);
}

// Without an entry a new one is created. On failure the reason is shown, if there is one, and
// nullptr is returned with the form left alone. A new entry is shown again afterwards, which turns
// the blank form into the form of an existing entry.
TOidData *TForm1::StoreEntry(TOidData *entry)
{
    const bool isnew = !entry;
    QString problem;
    TOidData *stored = feditor->store(formfields(), entry, &problem);
    if (!stored) {
        if (!problem.isEmpty())
            fdialogs->showwarning(problem);
        return nullptr;
    }
    if (isnew)
        ShowEntry(TEditorState::entry, stored);
    return stored;
}

// Passing nullptr for the new-entry form makes StoreEntry create an entry, while an existing one
// is changed in place of being added again.
void TForm1::ChangesApplyActionExecute()
{
    if (FPartialActive || feditor->currentstate == TEditorState::none)
        return;
    if (!StoreEntry(feditor->currentstate == TEditorState::entry ? feditor->current : nullptr))
        return; // the panel keeps the edits, so that they can be mended
    ApplyButton->setEnabled(false);
    CancelButton->setEnabled(false);
    SelectCurrentNode();
    scheduleupdate();
}

// For an existing entry the form is filled again from the entry itself, which drops the edits.
// deleteoid also calls this when no node is selected.
void TForm1::ChangesCancelActionExecute()
{
    if (feditor->currentstate == TEditorState::newentry) {
        // Back to the entry shown before "Add OID...", or to none.
        TOidData *before = feditor->endadd();
        ShowEntry(before ? TEditorState::entry : TEditorState::none, before);
    } else {
        ShowEntry(feditor->currentstate, feditor->current);
    }
    ApplyButton->setEnabled(false);
    CancelButton->setEnabled(false);
    SelectCurrentNode();
    scheduleupdate();
}

// Opens the blank form with the Agent and Group of the selected node filled in. They are read
// first, because clearing the selection below would leave nothing to read them from.
void TForm1::addoid()
{
    QString agent, group;
    const int node = selectednode();
    if (node >= 0) {
        switch (fmodel->level(node)) {
        case nlAgent:
            agent = fmodel->text(node);
            break;
        case nlGroup:
            group = fmodel->text(node);
            agent = fmodel->text(fmodel->parentnode(node));
            break;
        case nlName:
            group = fmodel->text(fmodel->parentnode(node));
            agent = fmodel->text(fmodel->parentnode(fmodel->parentnode(node)));
            break;
        }
    }
    // Must come before the selection is cleared: that shows the new-entry form, after which the
    // editor could no longer tell which entry Cancel should return to.
    feditor->beginadd();
    // The change guard runs; whatever it is answered, the command goes on.
    if (!selectnode(-1)) {
        fselection->guarded = false;
        fselection->clearSelection();
        fselection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        fselection->guarded = true;
    }
    // Shown explicitly, because no notice arrives when the tree had no current node before.
    ShowEntry(TEditorState::newentry);
    if (!agent.isEmpty()) {
        // setText does not send textEdited, so the change is marked by hand. This also enables
        // Cancel, even before the user has typed anything.
        AgentEdit->setText(agent);
        MarkEntryChanged();
    }
    if (!group.isEmpty()) {
        GroupEdit->setText(group);
        MarkEntryChanged();
    }
    AgentEdit->setFocus();
    scheduleupdate();
}

// Deletes the entry of a Name node, or all entries below an Agent or Group. A single entry goes
// without a question and can be brought back with Undo; from two entries on, the user is asked and
// told the number.
void TForm1::deleteoid()
{
    const int node = selectednode();
    if (node < 0) {
        ChangesCancelActionExecute();
        return;
    }
    // The path is taken because the node number has no meaning once the tree is rebuilt.
    const QString path = fmodel->path(node);
    TLibraryEdit edit = feditor->deletion(path, fmodel->level(node) == nlName);
    if (edit.removed.empty())
        return;
    if (edit.removed.size() > 1
        && !fdialogs->askdestructive(QStringLiteral("Delete \"%1\" with its %2 entries?")
                                         .arg(QString(path).replace(u'|', QStringLiteral(" | ")))
                                         .arg(edit.removed.size())))
        return;
    // Afterwards the node that followed the deleted one is selected, else
    // the one before it, else its parent.
    fplace = treeplace();
    // The old selection is emptied, so that restoretreeplace goes straight to the candidates and
    // does not look for the deleted path. libraryabouttochange leaves this place alone, because it
    // is valid already.
    fplace.selected.clear();
    fplace.candidates = deletesuccessors(node);
    // Taken before the edit is moved into the document, since it cannot be relied on afterwards.
    const int count = int(edit.removed.size());
    fdocument->pushedit(QStringLiteral("Delete OID"), std::move(edit));
    // The rebuild selected the next node quietly, so the panel does not know of it yet. An entry
    // that is no longer in the library is let go first, and then the panel is brought to the node
    // now selected.
    if (feditor->currentstate == TEditorState::entry && fdocument->indexof(feditor->current) < 0)
        ShowEntry(TEditorState::none);
    // The panel shows the node now selected.
    if (selectednode() >= 0)
        TreeviewChange(selectednode());
    else
        ShowEntry(TEditorState::none);
    flashstatus(count == 1 ? QStringLiteral("1 entry deleted") : QStringLiteral("%1 entries deleted").arg(count));
    scheduleupdate();
}

// ---------------------------------------------------------------- file commands

TFileDialogSetup TForm1::librarysetup(const QString &startfolder) const
{
    TFileDialogSetup setup;
    setup.startfolder = startfolder;
    setup.filters = QStringList{libraryfilter};
    setup.defaultsuffix = QStringLiteral("oidlib");
    return setup;
}

// Returns an absolute path, or an empty text when the dialog was cancelled. The suffix is added
// only where there is none: "core" becomes "core.oidlib", while "core.v2" counts as having the
// suffix "v2" and stays as typed.
QString TForm1::asklibraryname(const QString &startfolder, const QString &suggested)
{
    TFileDialogSetup setup = librarysetup(startfolder);
    setup.suggestedname = suggested;
    QString name = fdialogs->choosesavefile(setup);
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".oidlib");
    return QFileInfo(name).absoluteFilePath();
}

// Kept in the window and in the settings, so the next dialog and the next start both begin in this
// folder.
void TForm1::rememberoidpath(const QString &file)
{
    oidpath = withseparator(QFileInfo(file).absolutePath());
    fsettings->writeimporter(QStringLiteral("oidpath"), oidpath);
}

// Does not ask about unsaved changes; newfile does that first. freplacing must surround the call,
// so that the change handlers do not carry the old tree's place into the new library.
void TForm1::newlibrary()
{
    freplacing = true;
    fdocument->newlibrary();
    freplacing = false;
    ShowEntry(TEditorState::none);
    updatetitle();
}

void TForm1::newfile()
{
    if (!AskSaveChanges())
        return;
    newlibrary();
    scheduleupdate();
}

// The question comes before the file dialog, so cancelling it opens nothing. The folder is
// remembered even if the file then cannot be loaded.
void TForm1::openfile()
{
    if (!AskSaveChanges())
        return;
    const QString file = fdialogs->chooseopenfile(librarysetup(oidpath));
    if (file.isEmpty())
        return;
    rememberoidpath(file);
    LoadLibrary(file);
}

// Replaces the open library without asking; openfile has asked before. A non-empty message from
// the document means failure, and then neither the title nor the panel is touched.
void TForm1::LoadLibrary(const QString &file)
{
    setstatustext(QStringLiteral("Loading..."));
    repaint();
    // Repaint only: a click during the load must not reach the library.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The file is read into a library of its own: one that cannot be read
    // leaves the open library as it was.
    freplacing = true;
    const QString message = fdocument->open(file);
    freplacing = false;
    if (!message.isEmpty()) {
        showcount();
        fdialogs->showwarning(message);
        scheduleupdate();
        return;
    }
    // The edits belonged to an entry of the library just replaced, so they are dropped and not
    // offered for applying.
    feditor->entrychanged = false;
    updatetitle();
    ShowEntry(TEditorState::none);
    scheduleupdate();
}

// The title is renewed after a successful save, because the library may have got a new file name.
// After a failure the error is shown and the status line returns to the counts.
bool TForm1::savelibrary(const QString &file)
{
    setstatustext(QStringLiteral("Saving..."));
    repaint();
    const QString error = fdocument->save(file);
    if (!error.isEmpty()) {
        showcount();
        fdialogs->showerror(error);
        return false;
    }
    updatetitle();
    flashstatus(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(file)));
    return true;
}

// Applies the edits of an entry that exists already. A new-entry form that is being filled in is
// left alone, so no unfinished entry is added by saving.
void TForm1::applypending()
{
    if (feditor->currentstate == TEditorState::entry && feditor->current && feditor->entrychanged)
        ChangesApplyActionExecute();
}

// A library that has no file name yet goes through "Save As". asksave calls this too and judges
// the outcome by the changed flag, so nothing needs to be returned.
void TForm1::savefile()
{
    if (fdocument->filename.isEmpty()) {
        savefileas();
        return;
    }
    savelibrary(fdocument->filename);
}

void TForm1::savefileas()
{
    applypending();
    const QString file = asklibraryname(oidpath, QString());
    if (file.isEmpty())
        return;
    rememberoidpath(file);
    savelibrary(file);
}

// Works in two ways. A library with a file is copied under its own file name: "core.oidlib" goes
// to "snmplibs/core.oidlib" below orvanepath. One without a file is saved there through the dialog
// in the ordinary way.
void TForm1::saveforserver()
{
    if (orvanepath.isEmpty())
        return;
    applypending();
    const QString folder = orvanepath + QStringLiteral("snmplibs");
    // mkpath also creates missing parent folders and succeeds if the folder exists already.
    QDir().mkpath(folder);
    if (!fdocument->filename.isEmpty()) {
        // A copy for the server: the library's own file and flag stay.
        const QString target = withseparator(folder) + QFileInfo(fdocument->filename).fileName();
        // No file dialog is involved here that could ask about overwriting, so the question is put
        // by hand.
        if (QFileInfo::exists(target)
            && !fdialogs->askdestructive(QStringLiteral("The server has a library \"%1\" already.\nReplace it?")
                                             .arg(QDir::toNativeSeparators(target))))
            return;
        setstatustext(QStringLiteral("Saving..."));
        const QString error = fdocument->save(target, false);
        if (!error.isEmpty()) {
            showcount();
            fdialogs->showerror(error);
            return;
        }
        flashstatus(QStringLiteral("Saved for Orvane Network Monitor to %1").arg(QDir::toNativeSeparators(target)));
        return;
    }
    const QString file = asklibraryname(folder, QString());
    if (file.isEmpty())
        return;
    savelibrary(file);
}

void TForm1::POSaveActionExecute()
{
    partialsave();
}

void TForm1::MenuSavePartialActionExecute()
{
    partialsave();
}

// Writes the ticked entries to a file of their own. The mode ends only after a successful save;
// after an error or a cancelled dialog the ticks remain, so the user can try again.
void TForm1::partialsave()
{
    if (!FPartialActive)
        return;
    // PartialFilepath is empty until a file has been chosen once, so the first suggestion for
    // "core.oidlib" is the bare name "Partial core.oidlib"; later ones carry the folder used last.
    const QString suggested = PartialFilepath + QStringLiteral("Partial ") + QFileInfo(fdocument->filename).fileName();
    // Before the first partial save of the run the dialog opens where the
    // library dialogs do, not in whatever folder the program was started from.
    const QString file = asklibraryname(oidpath, suggested);
    if (file.isEmpty())
        return;
    PartialFilepath = withseparator(QFileInfo(file).absolutePath());
    QList<const TOidData *> entries;
    // Walks the nodes in the tree's numbering. Agent and Group nodes have no entry, so their own
    // boxes add nothing; the ticks of the names below them count.
    for (int node = 0; node < fmodel->nodecount(); ++node) {
        const TOidData *e = fmodel->entry(node);
        if (e && fmodel->checkstate(node) == ncChecked)
            entries << e;
    }
    const QString error = fdocument->savepartial(file, entries);
    if (!error.isEmpty()) {
        fdialogs->showerror(error);
        return;
    }
    POCancelActionExecute();
    flashstatus(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(file)));
}

} // namespace oidwright
