#pragma once
// The About box: a banner, the program's title line and the maker's notice.

#include <QDialog>

class QLabel;
class QPushButton;

namespace oidwright {

// The label's text before the title line is put in: "*version*" stands for it.
extern const char *const abouttemplate;

// The label's text with every "*version*" (in any case) replaced by title.
QString abouttext(const QString &title);

// The banner at the top of the About box, drawn for the given size.
QPixmap aboutbanner(const QSize &size);

class TAboutdlg : public QDialog {
    Q_OBJECT
public:
    // title: the program's title line.
    explicit TAboutdlg(const QString &title, QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *HTMLabel1 = nullptr;
    QPushButton *Button1 = nullptr;

public slots:
    void Button1Click();
};

// Shows a new About box modally. Never throws.
void showabout(QWidget *parent, const QString &title);

} // namespace oidwright
