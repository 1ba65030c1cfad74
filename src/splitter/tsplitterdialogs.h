#pragma once
// What the splitter's window asks of the user or tells in a box of its own,
// behind an interface so that tests can answer without a real dialog.

#include <QString>

class QWidget;

namespace modcleaver {

// The file filter of the open dialog as the program states it: names and
// ";"-separated patterns, alternating, joined by "|".
inline constexpr const char *mibfilefilter = "MIB files(*.mib;*.my;*.txt)|*.mib;*.my;*.txt|all files (*.*)|*.*";

// The same filter for a Qt file dialog: "name (p1 p2);;name (p)". "*.*" turns
// into "*" so that files without an extension are listed too.
QString qtfilefilter(const QString &filter);

class TSplitterDialogs {
public:
    virtual ~TSplitterDialogs() = default;
    // The file the user picks to open, or an empty text when cancelled.
    virtual QString chooseopenfile(const QString &startfolder, const QString &filter) = 0;
    // Shows an error that ended an operation.
    virtual void showerror(const QString &message) = 0;
};

// The real dialogs: a file dialog and a message box over parent.
class TWidgetDialogs : public TSplitterDialogs {
public:
    explicit TWidgetDialogs(QWidget *parent) : fparent(parent) {}
    QString chooseopenfile(const QString &startfolder, const QString &filter) override;
    void showerror(const QString &message) override;

private:
    QWidget *fparent;
};

} // namespace modcleaver
