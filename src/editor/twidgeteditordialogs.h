#pragma once
// The real message boxes and file dialogs of the importer's window.

#include "editor/teditordialogs.h"

namespace oidwright {

class TWidgetEditorDialogs : public TEditorDialogs {
public:
    // Boxes and dialogs are centred on `parent` (may be null).
    explicit TWidgetEditorDialogs(QWidget *parent = nullptr) : fparent(parent) {}
    void setparent(QWidget *parent) { fparent = parent; }

    TAnswer askwarning(const QString &text) override;
    TAnswer askconfirmation(const QString &text) override;
    void showinformation(const QString &text) override;
    void showerror(const QString &text) override;
    void showwarning(const QString &text) override;
    bool askdestructive(const QString &text) override;
    QString chooseopenfile(const TFileDialogSetup &setup) override;
    QStringList chooseopenfiles(const TFileDialogSetup &setup) override;
    QString choosesavefile(const TFileDialogSetup &setup) override;
    bool opendocument(const QString &path) override;

private:
    QWidget *fparent;
};

} // namespace oidwright
