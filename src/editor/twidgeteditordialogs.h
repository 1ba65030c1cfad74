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
    QString chooseopenfile(const TFileDialogSpec &spec) override;
    QStringList chooseopenfiles(const TFileDialogSpec &spec) override;
    QString choosesavefile(const TFileDialogSpec &spec) override;
    bool opendocument(const QString &path) override;

private:
    QWidget *fparent;
};

} // namespace oidwright
