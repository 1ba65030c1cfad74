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

// What the editor panel shows: an existing entry, the blank form of an entry
// to be created, or the disabled blank form.
enum class TEditorState { entry, newentry, none };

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
    TOidFile oidlist;            // the library being edited
    TOidFile partialoidlist;     // scratch library of a partial save
    QString filename;            // full path of the library's file; empty when never saved
    bool listchanged = false;    // the library holds unsaved changes
    bool entrychanged = false;   // the editor panel holds unapplied edits
    TOidData *current = nullptr; // the entry shown when currentstate is entry
    TEditorState currentstate = TEditorState::none;
    int findpos = -1;            // tree node where the last search stopped, -1 none
    bool FPartialActive = false; // partial selection mode is on
    QString PartialFilepath;     // folder of the last partial save, with separator
    QStringList loglines;        // status lines of the running import
    QStringList statlines;       // report lines of the running import
    QString fcurrentmibfile;     // file name of the MIB being imported
    QString orvanepath;          // server's program folder with separator, or empty
    QString mibpath;             // start folder of the import dialog, with separator
    QString oidpath;             // start folder of the library dialogs, with separator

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
    // Sets the title to captionstring followed by filename.
    void updatetitle();
    // Recomputes availability soon (when the event loop is idle).
    void scheduleupdate();

    // --- main window ---
    bool AskSaveChanges();
    void ActionList1Update();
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
    // --- editor panel ---
    void ShowEntry(TEditorState state, TOidData *entry = nullptr);
    // Copies the form into `entry`, or into a new entry when null; returns it.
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
    void NewOIDFile1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void SaveToOrvane1Click();
    void POPrepareActionExecute();
    void POAllActionExecute();
    void PONoneActionExecute();
    void POCancelActionExecute();
    void POSaveActionExecute();
    void MenuSavePartialActionExecute();
    void EncryptedClick();
    void Exit1Click();
    void Add1Click();
    void Delete1Click();
    void ChangesApplyActionExecute();
    void ChangesCancelActionExecute();
    void TreeviewCheckBoxClick(int node);
    // Other features' commands (bodies in files of their own).
    void MIB1Click();
    // Imports files as one run, as if chosen in the import dialog (drops).
    void ImportFiles(const QStringList &files);
    void ShowLog1Click();
    void About1Click();
    void FindActionExecute();
    void FindNextActionExecute();
    void FindPreviousActionExecute();
    void Findreplace1Click();
    void WritetoHTML1Click();
    void Help2Click();

public:
    // --- widgets (object names equal the member names) ---
    QMenu *FileMenu = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *NewOIDFile1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *SaveAs1 = nullptr;
    QAction *SaveToOrvane1 = nullptr;
    QAction *WritetoHTML1 = nullptr;
    QAction *POPrepareAction = nullptr;
    QAction *MenuSavePartialAction = nullptr;
    QAction *MIB1 = nullptr;
    QAction *ShowLog1 = nullptr;
    QAction *Encrypted = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Add1 = nullptr;
    QAction *Delete1 = nullptr;
    QAction *FindAction = nullptr;
    QAction *FindNextAction = nullptr;
    QAction *FindPreviousAction = nullptr;
    QAction *Findreplace1 = nullptr;
    QAction *Help2 = nullptr;
    QAction *About1 = nullptr;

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
    // Saves the library; false (after an error box) when writing failed.
    bool savelibrary(TOidFile &lib, const QString &file);
    // Runs "Apply" when an existing entry has unapplied edits.
    void applypending();
    // Selects the node of the entry the panel shows, without the change
    // guard and without reloading the panel; nothing when it has none.
    void selectshownentry();
    void partialsave();
    // The name typed into a library save dialog, with ".oidlib" added
    // when it has no extension; empty when cancelled.
    QString asklibraryname(const QString &startfolder, const QString &suggested);
    TFileDialogSetup librarysetup(const QString &startfolder) const;
    void rememberoidpath(const QString &file);

    std::unique_ptr<TEditorDialogs> fdialogs;
    std::unique_ptr<TEditorSettings> fsettings;
    TLibraryTreeModel *fmodel = nullptr;
    TGuardedSelectionModel *fselection = nullptr;
    QTimer *fidle = nullptr;
    bool fbuilding = false; // selection notifications stopped
    bool ffilling = false;  // the form is filled by the program, not edited
};

} // namespace oidwright
