#pragma once
// The importer's main window: the library tree with the partial-selection box
// on the left, the entry editor panel on the right, the status bar below.
// The tree is TLibraryTreeModel, the panel's values are TEntryFields; the
// window keeps the state that ties them to the library and its file, and
// asks the user everything through TEditorDialogs.
//
// Commands of other features (import, log, About, search, HTML export, help)
// are declared here and live in files of their own.

#include "editor/teditordialogs.h"
#include "editor/teditorsettings.h"
#include "editor/tentryeditor.h"
#include "editor/tlibrarydocument.h"
#include "editor/tentryfields.h"
#include "editor/tlibrarytree.h"
#include "oidlibrary/toidfile.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeView;

namespace oidwright {

class TGuardedSelectionModel;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Without dialogs the window uses real ones (TWidgetEditorDialogs);
    // without settings the platform's places (see TEditorSettings).
    explicit TForm1(std::unique_ptr<TEditorDialogs> dialogs = nullptr,
                    std::unique_ptr<TEditorSettings> settings = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    // Opens the library named by the first command-line argument, if any
    // (arguments as QCoreApplication::arguments(): the program first).
    void openstartfile(const QStringList &arguments);

    // --- state (see the field names of the window's documentation) ---
    const QString aboutstring;   // program title line
    const QString captionstring; // window title prefix
    int findpos = -1;            // tree node where the last search stopped, -1 none
    bool FPartialActive = false; // partial selection mode is on
    QString PartialFilepath;     // folder of the last partial save, with separator
    QStringList loglines;        // status lines of the running import
    QStringList statlines;       // report lines of the running import
    QString fcurrentmibfile;     // file name of the MIB being imported
    QString orvanepath;          // server's program folder with separator, or empty
    QString mibpath;             // start folder of the import dialog, with separator
    QString oidpath;             // start folder of the library dialogs, with separator

    // The library, its file, changed flag and undo history.
    TLibraryDocument &document() { return *fdocument; }
    const TLibraryDocument &document() const { return *fdocument; }
    // The entry panel's state: the entry shown, its state, unapplied edits.
    TEntryEditor &editor() { return *feditor; }
    const TEntryEditor &editor() const { return *feditor; }

    // The program's folder, with separator: $OIDWRIGHT_HOME when set (as for
    // oidwright-cli), else the executable's folder.
    static QString programfolder();
    // The dialogs and settings the window uses.
    TEditorDialogs &dialogs() { return *fdialogs; }
    const TEditorSettings &settings() const { return *fsettings; }
    // The tree's nodes; node numbers are in tree order.
    TLibraryTreeModel &treemodel() { return *fmodel; }
    // The selected tree node, or -1.
    int selectednode() const;
    // Selects a node (-1 clears the selection) running the change guard and
    // the editor update as a click does; false when the guard refused.
    bool selectnode(int node);
    // Shows a text in the status bar's one field.
    void setstatustext(const QString &text);
    QString statustext() const;
    // Shows a text in the status bar for a few seconds, then the count again.
    void flashstatus(const QString &text);
    // Shows "N OIDs in M Groups" for the tree.
    void showcount();
    // Sets the title to captionstring followed by the file name and the
    // modified mark.
    void updatetitle();
    // Recomputes availability soon (when the event loop is idle).
    void scheduleupdate();

    // --- main window ---
    bool AskSaveChanges();
    void updateactions();
    // --- tree ---
    void BuildTree();
    bool TreeviewChanging(int node);
    void TreeviewChange(int node);
    void SelectCurrentNode();
    void UpdateCounterLabel();
    // After a rebuild that changed entries in place (a replace): shows the
    // panel's entry again with its new values unless it holds unapplied
    // edits, and selects that entry's node.
    void refreshshownentry();
    // The tree's expanded nodes and selected node by their paths, and
    // putting them back after a rebuild where those nodes still exist.
    struct TTreePlace {
        QStringList expanded; // paths of expanded nodes
        QString selected;     // path of the selected node, empty for none
        QStringList candidates; // tried in order when `selected` is gone
        bool valid = false;
    };
    TTreePlace treeplace() const;
    void restoretreeplace(const TTreePlace &place);
    // Selects the node of `path` (unless `exact`, else its nearest existing
    // ancestor) without the change guard; false when no such node exists.
    bool selectpath(const QString &path, bool exact = false);
    // Paths of the nodes to select after `node` is deleted, best first.
    QStringList deletesuccessors(int node) const;
    // --- editor panel ---
    void ShowEntry(TEditorState state, TOidData *entry = nullptr);
    // Copies the form into `entry`, or into a new entry when null, as one
    // undoable step; returns the entry, or nullptr (after a message) when
    // the form holds no entry that can be stored.
    TOidData *StoreEntry(TOidData *entry);

    void MarkEntryChanged();
    void ShowLookup();
    // The values the panel's controls hold now, and filling them.
    TEntryFields formfields() const;
    void setformfields(const TEntryFields &f);
    // --- file commands ---
    void LoadLibrary(const QString &file);

    // The library's progress and status channels while an import or a
    // rebuild runs (the import feature's).
    void ImportProgress(const void *sender, const QString &message, const QString &detail);
    void ImportStatus(const void *sender, const QString &text);

public slots:
    void newfile();
    void openfile();
    void savefile();
    void savefileas();
    void saveforserver();
    void POPrepareActionExecute();
    void POAllActionExecute();
    void PONoneActionExecute();
    void POCancelActionExecute();
    void POSaveActionExecute();
    void MenuSavePartialActionExecute();
    void encryptedtoggled();
    void exitprogram();
    void undo();
    void redo();
    void addoid();
    void deleteoid();
    void ChangesApplyActionExecute();
    void ChangesCancelActionExecute();
    void TreeviewCheckBoxClick(int node);
    // Other features' commands (bodies in files of their own).
    void importmibfiles();
    // Imports files as one run, as if chosen in the import dialog (drops).
    void ImportFiles(const QStringList &files);
    // Imports MIB files into a scratch library, shows what would change and
    // makes the changes the user keeps as one undoable step.
    void updatefrommib();
    // Shows what differs between the library and a library file, read only.
    void comparewithlibrary();
    void showimportlog();
    void aboutbox();
    void FindActionExecute();
    void FindNextActionExecute();
    void FindPreviousActionExecute();
    void replacetext();
    void writehtml();
    void showhelp();

public:
    // --- widgets (object names equal the member names) ---
    QMenu *FileMenu = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *NewAction = nullptr;
    QAction *OpenAction = nullptr;
    QAction *SaveAction = nullptr;
    QAction *SaveAsAction = nullptr;
    QAction *SaveForServerAction = nullptr;
    QAction *WriteHtmlAction = nullptr;
    QAction *POPrepareAction = nullptr;
    QAction *MenuSavePartialAction = nullptr;
    QAction *ImportMibAction = nullptr;
    QAction *UpdateMibAction = nullptr;
    QAction *CompareLibraryAction = nullptr;
    QAction *ShowLogAction = nullptr;
    QAction *EncryptedAction = nullptr;
    QAction *ExitAction = nullptr;
    QAction *UndoAction = nullptr;
    QAction *RedoAction = nullptr;
    QAction *AddOidAction = nullptr;
    QAction *DeleteOidAction = nullptr;
    QAction *FindAction = nullptr;
    QAction *FindNextAction = nullptr;
    QAction *FindPreviousAction = nullptr;
    QAction *ReplaceAction = nullptr;
    QAction *HelpAction = nullptr;
    QAction *AboutAction = nullptr;

    QSplitter *Splitter = nullptr;
    QTreeView *Treeview = nullptr;
    QGroupBox *POGroupBox = nullptr;
    QPushButton *POAllButton = nullptr;
    QPushButton *PONoneButton = nullptr;
    QLabel *POCounterLabel = nullptr;
    QPushButton *POSaveButton = nullptr;
    QPushButton *POCancelButton = nullptr;

    QWidget *EditorPanel = nullptr;
    QWidget *EditorForm = nullptr; // the groups of controls, disabled in state none
    QLineEdit *AgentEdit = nullptr;
    QLineEdit *GroupEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QComboBox *KindCombo = nullptr;
    QLineEdit *OidEdit = nullptr;
    QComboBox *TypeCombo = nullptr;
    QCheckBox *UnsignedCheck = nullptr;
    QCheckBox *Bit64Check = nullptr;
    QCheckBox *FloatCheck = nullptr;
    QCheckBox *GetNextCheck = nullptr;
    QComboBox *UnitCombo = nullptr;
    QLineEdit *UnitsEdit = nullptr;
    QLineEdit *IndicatorEdit = nullptr;
    QLineEdit *ScaleEdit = nullptr;
    QComboBox *ScaleCombo = nullptr;
    QPlainTextEdit *DescriptionMemo = nullptr;
    QPlainTextEdit *LookupList = nullptr;
    QPushButton *ApplyButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *StatusText = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    bool asksave(const QString &question);
    void createmenus();
    void createcontrols();
    void newlibrary();
    // Saves the library as its file; false (after an error box) when writing failed.
    bool savelibrary(const QString &file);
    // The document's signals: the tree lets go of the entries before a
    // change, and is rebuilt where the user was after it.
    void libraryabouttochange();
    void librarychanged();

    // Runs "Apply" when an existing entry has unapplied edits.
    void applypending();
    // Selects the node of the entry the panel shows, without the change
    // guard and without reloading the panel; nothing when it has none.
    void selectshownentry();
    // Selects node and scrolls to it, without the change guard and without
    // reloading the panel.
    void selectquietly(int node);
    void partialsave();
    // The name typed into a library save dialog, with ".oidlib" added
    // when it has no extension; empty when cancelled.
    QString asklibraryname(const QString &startfolder, const QString &suggested);
    TFileDialogSetup librarysetup(const QString &startfolder) const;
    void rememberoidpath(const QString &file);

    TLibraryDocument *fdocument = nullptr;
    std::unique_ptr<TEntryEditor> feditor;
    std::unique_ptr<TEditorDialogs> fdialogs;
    std::unique_ptr<TEditorSettings> fsettings;
    TLibraryTreeModel *fmodel = nullptr;
    TGuardedSelectionModel *fselection = nullptr;
    QTimer *fidle = nullptr;
    QTimer *fstatustimer = nullptr; // ends a passing status text
    bool fbuilding = false; // selection notifications stopped
    bool ffilling = false;  // the form is filled by the program, not edited
    bool freplacing = false; // a new library replaces the open one: no place to keep
    TTreePlace fplace;       // where the user was before the running change
};

} // namespace oidwright
