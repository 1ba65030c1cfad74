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

// The message of a library file that could not be read.
QString loaderror(const std::exception &e)
{
    if (const auto *f = dynamic_cast<const textfile::efileerror *>(&e))
        return f->message();
    if (const auto *x = dynamic_cast<const exmlerror *>(&e))
        return x->message();
    if (const auto *p = dynamic_cast<const epropertyerror *>(&e))
        return p->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Asks the window before the tree's current node moves, so that unapplied
// edits can stop the move; the view's own selection follows the current node.
class TGuardedSelectionModel : public QItemSelectionModel {
public:
    TGuardedSelectionModel(QAbstractItemModel *model, TForm1 *form) : QItemSelectionModel(model), fform(form) {}
    bool guarded = true;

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
    fidle = new QTimer(this);
    fidle->setSingleShot(true);
    fidle->setInterval(0);
    connect(fidle, &QTimer::timeout, this, &TForm1::ActionList1Update);
    createmenus();
    createcontrols();
    resize(1100, 720);
    FormCreate();
    acceptmibdrops(*this);
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The tree refers to entries of oidlist: drop it first.
    fmodel->clear();
}

QString TForm1::programfolder()
{
    const QString home = qEnvironmentVariable("OIDWRIGHT_HOME");
    return withseparator(home.isEmpty() ? QCoreApplication::applicationDirPath() : home);
}

void TForm1::FormCreate()
{
    filename.clear();
    NewOIDFile1Click();
    const QString exepath = fsettings->readexepath();
    orvanepath = exepath.isEmpty() ? QString() : withseparator(exepath);
    if (fsettings->importerkeyexists()) {
        mibpath = withseparator(fsettings->readimporter(QStringLiteral("mibpath")));
        oidpath = withseparator(fsettings->readimporter(QStringLiteral("oidpath")));
    } else {
        mibpath = programfolder();
        oidpath = programfolder();
    }
    SaveToOrvane1->setVisible(!orvanepath.isEmpty());
    ActionList1Update();
}

void TForm1::openstartfile(const QStringList &arguments)
{
    if (arguments.size() > 1 && !arguments.at(1).isEmpty())
        LoadLibrary(arguments.at(1));
    ActionList1Update();
}

// ---------------------------------------------------------------- widgets

void TForm1::createmenus()
{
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
    action(FileMenu, NewOIDFile1, "NewOIDFile1", QStringLiteral("New..."), &TForm1::NewOIDFile1Click);
    action(FileMenu, Open1, "Open1", QStringLiteral("Open..."), &TForm1::Open1Click);
    action(FileMenu, Save1, "Save1", QStringLiteral("Save Complete OIDLib"), &TForm1::Save1Click);
    action(FileMenu, SaveAs1, "SaveAs1", QStringLiteral("Save Complete OIDLib As..."), &TForm1::SaveAs1Click);
    FileMenu->addSeparator();
    action(FileMenu, SaveToOrvane1, "SaveToOrvane1", QStringLiteral("Save for Orvane Network Monitor"),
           &TForm1::SaveToOrvane1Click);
    action(FileMenu, WritetoHTML1, "WritetoHTML1", QStringLiteral("Write to HTML"), &TForm1::WritetoHTML1Click);
    WritetoHTML1->setVisible(false);
    FileMenu->addSeparator();
    action(FileMenu, POPrepareAction, "POPrepareAction", QStringLiteral("Enable Partial Selection"),
           &TForm1::POPrepareActionExecute);
    action(FileMenu, MenuSavePartialAction, "MenuSavePartialAction", QStringLiteral("Save Partial Selection As..."),
           &TForm1::MenuSavePartialActionExecute);
    FileMenu->addSeparator();
    action(FileMenu, MIB1, "MIB1", QStringLiteral("Import MIB File..."), &TForm1::MIB1Click);
    action(FileMenu, ShowLog1, "ShowLog1", QStringLiteral("Show Import Log..."), &TForm1::ShowLog1Click);
    ShowLog1->setEnabled(false); // until an import has run
    FileMenu->addSeparator();
    action(FileMenu, Encrypted, "Encrypted", QStringLiteral("Encrypted"), &TForm1::EncryptedClick);
    Encrypted->setCheckable(true);
    Encrypted->setVisible(false);
    action(FileMenu, Exit1, "Exit1", QStringLiteral("Exit"), &TForm1::Exit1Click);

    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    action(EditMenu, Add1, "Add1", QStringLiteral("Add OID..."), &TForm1::Add1Click);
    action(EditMenu, Delete1, "Delete1", QStringLiteral("Delete OID"), &TForm1::Delete1Click,
           QKeySequence(Qt::CTRL | Qt::Key_X));
    EditMenu->addSeparator();
    action(EditMenu, FindAction, "FindAction", QStringLiteral("Find..."), &TForm1::FindActionExecute,
           QKeySequence(Qt::CTRL | Qt::Key_F));
    action(EditMenu, FindNextAction, "FindNextAction", QStringLiteral("Find Next"), &TForm1::FindNextActionExecute,
           QKeySequence(Qt::Key_F3));
    action(EditMenu, FindPreviousAction, "FindPreviousAction", QStringLiteral("Find Previous"),
           &TForm1::FindPreviousActionExecute, QKeySequence(Qt::SHIFT | Qt::Key_F3));
    EditMenu->addSeparator();
    action(EditMenu, Findreplace1, "Findreplace1", QStringLiteral("Replace..."), &TForm1::Findreplace1Click);

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    action(HelpMenu, Help2, "Help2", QStringLiteral("Help..."), &TForm1::Help2Click);
    HelpMenu->addSeparator();
    action(HelpMenu, About1, "About1", QStringLiteral("About"), &TForm1::About1Click);

    for (QMenu *m : {FileMenu, EditMenu, HelpMenu})
        connect(m, &QMenu::aboutToShow, this, &TForm1::ActionList1Update);
}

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
    Treeview->setModel(fmodel);
    QItemSelectionModel *stock = Treeview->selectionModel();
    fselection = new TGuardedSelectionModel(fmodel, this);
    Treeview->setSelectionModel(fselection);
    delete stock;
    connect(fselection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &now) {
        if (!fbuilding)
            TreeviewChange(TLibraryTreeModel::nodeof(now));
    });
    connect(fmodel, &TLibraryTreeModel::checkboxclicked, this, &TForm1::TreeviewCheckBoxClick);
    // Ctrl+X deletes entries only while the tree has the focus; in a text
    // field it is the field's own Cut.
    Delete1->setShortcutContext(Qt::WidgetShortcut);
    Treeview->addAction(Delete1);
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
    QPalette grey = LookupList->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    LookupList->setPalette(grey);
    lookuplayout->addWidget(LookupList);
    form->setStretchFactor(description, 2);
    form->setStretchFactor(lookup, 1);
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
    Splitter->setSizes({480, 620});
    setCentralWidget(Splitter);

    StatusText = new QLabel(this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(StatusText, 1);

    // Tab order: the tree, the form top to bottom, the buttons.
    QWidget *order[] = {Treeview, AgentEdit, GroupEdit, NameEdit, KindCombo, OidEdit, TypeCombo,
                        UnsignedCheck, Bit64Check, FloatCheck, UnitCombo, UnitsEdit, IndicatorEdit,
                        ScaleEdit, ScaleCombo, DescriptionMemo, LookupList, ApplyButton, CancelButton};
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
    // "[*]" in a title is Qt's placeholder for the modified mark; doubled it
    // shows as written.
    QString title = captionstring + filename;
    setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void TForm1::scheduleupdate()
{
    if (!fidle->isActive())
        fidle->start();
}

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

void TForm1::ActionList1Update()
{
    const bool hasnodes = fmodel->nodecount() > 0;
    const bool partial = FPartialActive;
    POGroupBox->setVisible(partial);
    EditorPanel->setEnabled(!partial);
    ApplyButton->setEnabled(!partial && entrychanged);
    CancelButton->setEnabled(!partial && entrychanged);
    POPrepareAction->setEnabled(hasnodes);
    Save1->setEnabled(hasnodes);
    SaveAs1->setEnabled(hasnodes);
    SaveToOrvane1->setEnabled(hasnodes && !partial);
    for (QAction *a : {FindAction, FindNextAction, FindPreviousAction, Findreplace1})
        a->setEnabled(hasnodes);
    for (QPushButton *b : {POAllButton, PONoneButton, POCancelButton, POSaveButton})
        b->setEnabled(partial);
    MenuSavePartialAction->setEnabled(partial);
}

bool TForm1::asksave(const QString &question)
{
    if (!listchanged)
        return true;
    switch (fdialogs->askwarning(question)) {
    case TAnswer::no:
        listchanged = false;
        return true;
    case TAnswer::yes:
        Save1Click();
        return !listchanged;
    default:
        return false;
    }
}

bool TForm1::AskSaveChanges()
{
    return asksave(unsavedtext);
}

bool TForm1::FormCloseQuery()
{
    return asksave(unsavedexittext);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::EncryptedClick()
{
    // The action is checkable: the click has toggled the mark already.
}

// ---------------------------------------------------------------- tree

int TForm1::selectednode() const
{
    const QModelIndex i = fselection->currentIndex();
    return i.isValid() && fselection->isSelected(i) ? TLibraryTreeModel::nodeof(i) : -1;
}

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

void TForm1::BuildTree()
{
    fbuilding = true;
    Treeview->setUpdatesEnabled(false);
    findpos = -1;
    ImportProgress(this, QStringLiteral("counterprog"), QStringLiteral("data for display"));
    fmodel->build(oidlist);
    // A reset model shows every node collapsed.
    if (!fmodel->toplevel().empty()) {
        const QModelIndex first = fmodel->indexof(fmodel->toplevel().front());
        Treeview->expand(first);
        fselection->guarded = false;
        fselection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        fselection->guarded = true;
        Treeview->scrollTo(first, QAbstractItemView::PositionAtTop);
    }
    Treeview->setUpdatesEnabled(true);
    fbuilding = false;
    setstatustext(QStringLiteral("%1 OIDs in %2 Groups").arg(fmodel->namecount()).arg(fmodel->groupcount()));
    // The rebuilt nodes have no boxes: the counter must not go on counting
    // the ticks of the nodes that are gone.
    if (FPartialActive)
        UpdateCounterLabel();
    ImportProgress(this, QString(), QString());
    scheduleupdate();
}

bool TForm1::TreeviewChanging(int node)
{
    (void)node;
    if (fbuilding || !entrychanged)
        return true;
    switch (fdialogs->askconfirmation(editedtext)) {
    case TAnswer::yes:
        if (currentstate == TEditorState::entry && current) {
            StoreEntry(current);
            // A new name rebuilt the tree, which selected its first node:
            // the selection stays with the entry the panel shows, so that
            // "Delete OID" never removes what the user did not point at.
            selectshownentry();
        }
        listchanged = true;
        scheduleupdate();
        return false;
    case TAnswer::no:
        return true;
    default:
        return false;
    }
}

void TForm1::TreeviewChange(int node)
{
    if (node < 0)
        ShowEntry(TEditorState::newentry);
    else if (TOidData *e = fmodel->entry(node))
        ShowEntry(TEditorState::entry, e);
    else
        ShowEntry(TEditorState::none);
}

void TForm1::SelectCurrentNode()
{
    if (currentstate != TEditorState::entry || !current)
        return;
    const int node = fmodel->findentry(current);
    if (node < 0)
        return;
    selectnode(node);
    Treeview->setFocus();
}

void TForm1::selectshownentry()
{
    if (currentstate != TEditorState::entry || !current)
        return;
    const int node = fmodel->findentry(current);
    if (node < 0 || node == selectednode())
        return;
    const bool building = fbuilding;
    fbuilding = true;
    fselection->guarded = false;
    fselection->setCurrentIndex(fmodel->indexof(node), QItemSelectionModel::ClearAndSelect);
    fselection->guarded = true;
    fbuilding = building;
    Treeview->scrollTo(fmodel->indexof(node));
}

void TForm1::refreshshownentry()
{
    if (currentstate != TEditorState::entry || !current)
        return;
    if (!entrychanged)
        ShowEntry(TEditorState::entry, current);
    selectshownentry();
}

void TForm1::POPrepareActionExecute()
{
    fmodel->setallchecks(ncUnchecked);
    FPartialActive = true;
    UpdateCounterLabel();
    ActionList1Update();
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
    ActionList1Update();
}

void TForm1::TreeviewCheckBoxClick(int node)
{
    (void)node; // the model has given the subtree the node's state
    UpdateCounterLabel();
}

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
    f.lookup = LookupList->toPlainText().isEmpty() ? QStringList() : LookupList->toPlainText().split(u'\n');
    return f;
}

void TForm1::setformfields(const TEntryFields &f)
{
    ffilling = true;
    AgentEdit->setText(f.agent);
    GroupEdit->setText(f.group);
    NameEdit->setText(f.name);
    KindCombo->setCurrentIndex(f.kind);
    OidEdit->setText(f.oid);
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

void TForm1::ShowEntry(TEditorState state, TOidData *entry)
{
    if (state == TEditorState::entry && !entry)
        state = TEditorState::none;
    if (state == TEditorState::entry)
        setformfields(fieldsfromentry(oidlist, *entry));
    else
        setformfields(blankfields());
    EditorForm->setEnabled(state != TEditorState::none);
    currentstate = state;
    current = state == TEditorState::entry ? entry : nullptr;
    entrychanged = false;
    ApplyButton->setEnabled(false);
    CancelButton->setEnabled(false);
}

void TForm1::ShowLookup()
{
    QStringList lines;
    if (currentstate == TEditorState::entry && current && !current->lookupname.isEmpty())
        fillWithLookup(oidlist, lines, current->lookupname);
    LookupList->setPlainText(lines.join(u'\n'));
}

void TForm1::MarkEntryChanged()
{
    if (ffilling)
        return;
    entrychanged = true;
    ApplyButton->setEnabled(!FPartialActive);
    CancelButton->setEnabled(!FPartialActive);
}

TOidData *TForm1::StoreEntry(TOidData *entry)
{
    if (!entry) {
        // Appended without `add`: a blank name must not replace an entry
        // of the library that happens to have an empty name.
        entry = new TOidData;
        oidlist.insert(oidlist.count(), entry);
    }
    entrychanged = false;
    const TEntryFields f = formfields();
    const QString newname = joinname(f);
    storefields(f, *entry);
    if (newname != entry->name) {
        renameentry(oidlist, *entry, newname);
        BuildTree();
        current = entry;
        currentstate = TEditorState::entry;
    }
    return entry;
}

void TForm1::ChangesApplyActionExecute()
{
    if (FPartialActive || currentstate == TEditorState::none)
        return;
    StoreEntry(currentstate == TEditorState::entry ? current : nullptr);
    listchanged = true;
    ApplyButton->setEnabled(false);
    CancelButton->setEnabled(false);
    SelectCurrentNode();
    scheduleupdate();
}

void TForm1::ChangesCancelActionExecute()
{
    ShowEntry(currentstate, current);
    ApplyButton->setEnabled(false);
    CancelButton->setEnabled(false);
    SelectCurrentNode();
    scheduleupdate();
}

void TForm1::Add1Click()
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
    // The change guard runs; whatever it is answered, the command goes on.
    if (!selectnode(-1)) {
        fselection->guarded = false;
        fselection->clearSelection();
        fselection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        fselection->guarded = true;
    }
    ShowEntry(TEditorState::newentry);
    if (!agent.isEmpty()) {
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

void TForm1::Delete1Click()
{
    const int node = selectednode();
    if (node < 0) {
        ChangesCancelActionExecute();
        return;
    }
    const QString path = fmodel->path(node);
    const bool whole = fmodel->level(node) == nlName;
    const QString prefix = path + u'|';
    // The tree refers to the entries: forget them before any is freed.
    fbuilding = true;
    fmodel->clear();
    fbuilding = false;
    for (int i = oidlist.count() - 1; i >= 0; --i) {
        const QString &name = oidlist.GetOidData(i)->name;
        if (whole ? name == path : name.startsWith(prefix))
            oidlist.Delete(i);
    }
    listchanged = true;
    BuildTree();
    ShowEntry(TEditorState::none);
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

void TForm1::rememberoidpath(const QString &file)
{
    oidpath = withseparator(QFileInfo(file).absolutePath());
    fsettings->writeimporter(QStringLiteral("oidpath"), oidpath);
}

void TForm1::newlibrary()
{
    filename.clear();
    fbuilding = true;
    fmodel->clear();
    fbuilding = false;
    oidlist.clear();
    BuildTree();
    ShowEntry(TEditorState::none);
    updatetitle();
}

void TForm1::NewOIDFile1Click()
{
    if (!AskSaveChanges())
        return;
    newlibrary();
    scheduleupdate();
}

void TForm1::Open1Click()
{
    if (!AskSaveChanges())
        return;
    const QString file = fdialogs->chooseopenfile(librarysetup(oidpath));
    if (file.isEmpty())
        return;
    rememberoidpath(file);
    LoadLibrary(file);
}

void TForm1::LoadLibrary(const QString &file)
{
    setstatustext(QStringLiteral("Loading..."));
    fbuilding = true;
    fmodel->clear();
    fbuilding = false;
    ShowEntry(TEditorState::none);
    oidlist.clear();
    repaint();
    // Repaint only: a click during the load must not reach the library.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString message;
    try {
        message = oidlist.loadfromfile(file);
    } catch (const std::exception &e) {
        message = loaderror(e);
    }
    if (!message.isEmpty()) {
        // The refusal of a file that is no library does not say which file;
        // started with a file name, the user would not know either.
        const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        if (!message.contains(shown) && !message.contains(file))
            message = shown + QStringLiteral(":\n") + message;
        fdialogs->showinformation(message);
        // Nothing unsaved is left to ask about: the library was emptied.
        listchanged = false;
        newlibrary();
        scheduleupdate();
        return;
    }
    BuildTree();
    listchanged = false;
    entrychanged = false;
    filename = QFileInfo(file).absoluteFilePath();
    updatetitle();
    ShowEntry(TEditorState::none);
    scheduleupdate();
}

bool TForm1::savelibrary(TOidFile &lib, const QString &file)
{
    try {
        lib.savetofile(file, false);
        return true;
    } catch (const std::exception &e) {
        fdialogs->showerror(loaderror(e));
        return false;
    }
}

void TForm1::applypending()
{
    if (currentstate == TEditorState::entry && current && entrychanged)
        ChangesApplyActionExecute();
}

void TForm1::Save1Click()
{
    if (filename.isEmpty()) {
        SaveAs1Click();
        return;
    }
    setstatustext(QStringLiteral("Saving..."));
    repaint();
    if (savelibrary(oidlist, filename))
        listchanged = false;
    setstatustext(QString());
}

void TForm1::SaveAs1Click()
{
    applypending();
    const QString file = asklibraryname(oidpath, QString());
    if (file.isEmpty())
        return;
    rememberoidpath(file);
    setstatustext(QStringLiteral("Saving..."));
    repaint();
    if (savelibrary(oidlist, file)) {
        filename = file;
        listchanged = false;
        updatetitle();
    }
    setstatustext(QString());
}

void TForm1::SaveToOrvane1Click()
{
    if (orvanepath.isEmpty())
        return;
    applypending();
    const QString folder = orvanepath + QStringLiteral("snmplibs");
    QDir().mkpath(folder);
    if (!filename.isEmpty()) {
        savelibrary(oidlist, withseparator(folder) + QFileInfo(filename).fileName());
        return;
    }
    const QString file = asklibraryname(folder, QString());
    if (file.isEmpty())
        return;
    if (savelibrary(oidlist, file)) {
        filename = file;
        listchanged = false;
        updatetitle();
    }
}

void TForm1::POSaveActionExecute()
{
    partialsave();
}

void TForm1::MenuSavePartialActionExecute()
{
    partialsave();
}

void TForm1::partialsave()
{
    if (!FPartialActive)
        return;
    const QString suggested = PartialFilepath + QStringLiteral("Partial ") + QFileInfo(filename).fileName();
    // Before the first partial save of the run the dialog opens where the
    // library dialogs do, not in whatever folder the program was started from.
    const QString file = asklibraryname(oidpath, suggested);
    if (file.isEmpty())
        return;
    PartialFilepath = withseparator(QFileInfo(file).absolutePath());
    partialoidlist.clear();
    for (int node = 0; node < fmodel->nodecount(); ++node) {
        TOidData *e = fmodel->entry(node);
        if (!e || fmodel->checkstate(node) != ncChecked)
            continue;
        auto *copy = new TOidData(*e);
        partialoidlist.add(copy);
        if (!copy->lookupname.isEmpty()) {
            TZelProperty *table = partialoidlist.Lookups.getitem(copy->lookupname);
            // Only read the full library's table: asking its map for a
            // missing name would add an empty table to it.
            if (oidlist.Lookups.IndexOf(copy->lookupname) >= 0)
                table->Assign(*oidlist.Lookups.getitem(copy->lookupname));
        }
    }
    const bool saved = savelibrary(partialoidlist, file);
    partialoidlist.clear();
    if (saved)
        POCancelActionExecute();
}

} // namespace oidwright
