// The real file dialogs offscreen: what the user sees in their file type list.
#include "editor/timportcommand.h"
#include "editor/twidgeteditordialogs.h"
#include "editortesthelpers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <functional>

using namespace oidwright;

namespace {

// Opens the dialog, reads the captions of its file type list and cancels it.
QStringList shownfiletypes(const std::function<void(TWidgetEditorDialogs &)> &open)
{
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        d->reject();
    });
    TWidgetEditorDialogs dialogs;
    open(dialogs);
    return shown;
}

} // namespace

TEST(WidgetFileDialogs, FileTypeListShowsTheCaptionsWithoutDoubledPatterns)
{
    editortest::ensureapplication();
    EXPECT_EQ(shownfiletypes([](TWidgetEditorDialogs &d) { d.chooseopenfiles(mibfiledialogsetup(QString())); }),
              (QStringList{"MIB Files (*.mib,*.my,*.txt)", "mib File (*.mib)", "my File (*.my)", "Any File"}));
    TFileDialogSetup library;
    library.filters = QStringList{QStringLiteral("Zelquor SNMP Library (*.oidlib)")};
    EXPECT_EQ(shownfiletypes([&](TWidgetEditorDialogs &d) { d.choosesavefile(library); }),
              QStringList{"Zelquor SNMP Library"});
}
