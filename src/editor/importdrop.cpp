/*
 * Turns local files and folders dragged onto the main window into an import run. An event filter
 * on the form accepts the drag, takes the local paths out of the drop and queues a zero-delay
 * callback. That callback expands the paths to MIB files, then either passes them to the form or
 * shows a notice when none remain.
 */
#include "editor/importdrop.h"

#include "editor/tform1.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace oidwright {

QStringList droppedmibfiles(const QStringList &paths)
{
    static const QStringList suffixes{QStringLiteral("mib"), QStringLiteral("my"), QStringLiteral("txt")};
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            QFileInfoList entries = QDir(path).entryInfoList(QDir::Files);
            // Names that differ only in letter case fall back to a case-sensitive comparison, so
            // their order is fixed too.
            std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
                const int c = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
                return c != 0 ? c < 0 : a.fileName() < b.fileName();
            });
            for (const QFileInfo &entry : std::as_const(entries)) {
                if (suffixes.contains(entry.suffix(), Qt::CaseInsensitive))
                    files << entry.absoluteFilePath();
            }
        } else if (info.isFile()) {
            files << info.absoluteFilePath();
        }
    }
    // The first occurrence stays, so a file dropped together with its folder keeps the earlier of
    // its two places.
    files.removeDuplicates();
    return files;
}

namespace {

QStringList localpaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

class TMibDrop : public QObject {
public:
    explicit TMibDrop(TForm1 &form) : QObject(&form), fform(form)
    {
        setObjectName(QStringLiteral("MibDrop"));
        form.setAcceptDrops(true);
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &fform)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (!localpaths(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            // Read while the event lasts, because the mime data belongs to the drag; the queued
            // callback works on its own copy of the list.
            const QStringList paths = localpaths(drop->mimeData());
            if (paths.isEmpty())
                return true;
            // The form is also the timer's context object, so the callback is dropped if the form
            // is destroyed before it runs.
            drop->acceptProposedAction();
            // The import runs once the drop has ended: the program the files
            // were dragged from waits for the drop to finish.
            QTimer::singleShot(0, &fform, [form = &fform, paths] {
                const QStringList files = droppedmibfiles(paths);
                if (files.isEmpty())
                    form->dialogs().showinformation(QString::fromLatin1(nomibfilesdropped));
                else
                    form->ImportFiles(files);
            });
            return true;
        }
        default:
            return false;
        }
    }

private:
    TForm1 &fform;
};

} // namespace

void acceptmibdrops(TForm1 &form)
{
    // The form owns the filter as its QObject parent and deletes it, so no pointer is kept.
    new TMibDrop(form);
}

} // namespace oidwright
