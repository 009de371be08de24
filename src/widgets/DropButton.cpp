// The drop button and the file-reference path conversion.
#include "widgets/DropButton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// Filters what may be dragged onto a button and reports what was dropped. dragEnterEvent asks
// accepts, which checks the data types first and the file extensions after; dropEvent then sends
// the content out through the two signals.
QString convertFilename(const QString& path)
{
    // File-reference paths exist only on macOS; elsewhere a path is a path.
    return path;
}

DropButton::DropButton(QWidget* parent) : QPushButton(parent)
{
    setAcceptDrops(true);
}

void DropButton::setAcceptedExts(const QStringList& exts)
{
    m_exts = exts;
    m_exts.removeDuplicates();
}

void DropButton::setAcceptedMimes(const QStringList& mimes)
{
    m_mimes = mimes;
    m_mimes.removeDuplicates();
}

void DropButton::clear()
{
    if (!icon().isNull())
        setIcon(QIcon());
    if (!text().isEmpty())
        setText(QString());
}

bool DropButton::accepts(const QMimeData* data) const
{
    if (!data)
        return false;
    // One matching type is enough, and the files are then not examined.
    for (const QString& mime : m_mimes) {
        if (data->hasFormat(mime))
            return true;
    }
    if (!data->hasUrls())
        return false;
    for (const QUrl& url : data->urls()) {
        const QString name = convertFilename(url.toLocalFile());
        bool match = false;
        // A plain, case-sensitive ending test: ".png" matches "a.png" but not "A.PNG". One file
        // without a match refuses the whole drag, and so does an empty extension list.
        for (const QString& ext : m_exts)
            match = match || name.endsWith(ext, Qt::CaseSensitive);
        if (!match)
            return false;
    }
    return true;
}

void DropButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
}

// Does not call accepts again, as Qt delivers a drop only after the drag was accepted.
void DropButton::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    for (const QString& mime : m_mimes) {
        if (data->hasFormat(mime)) {
            emit dropClickedData(mime, data->data(mime));
            // Only the first matching type in list order is sent; files in the same drop still
            // follow below.
            break;
        }
    }
    if (data->hasUrls()) {
        QStringList files;
        for (const QUrl& url : data->urls())
            files << convertFilename(url.toLocalFile());
        emit dropClickedFiles(files);
    }
}
