/*
 * Walks a folder tree level by level with a queue, so a folder's own files are visited before
 * those of its subfolders, and passes each pattern file on with its category. The set of canonical
 * paths decides which folders are entered.
 */
#include "app/PatternFolderWalk.h"

#include <QDir>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>

namespace PatternFolderWalk {

QString stripOrderPrefix(const QString& name)
{
    // The digits need an underscore after them: "01_02_Basic" becomes "02_Basic", while "3D" and
    // "2024" stay as they are.
    static const QRegularExpression prefix(QStringLiteral("^\\d+_"));
    QString out = name;
    out.remove(prefix);
    return out;
}

void walk(const QString& root, const std::function<void(const QFileInfo& file, const QString& category)>& visit)
{
    struct Pending {
        QString folder;
        QString category;
    };
    QQueue<Pending> queue;
    QSet<QString> seen;
    const QString top = QFileInfo(root).absoluteFilePath();
    queue.enqueue({top, QString()});
    // The root counts as seen from the start, so a link inside the tree that leads back to it is
    // skipped.
    seen.insert(QFileInfo(top).canonicalFilePath());
    while (!queue.isEmpty()) {
        const Pending here = queue.dequeue();
        const QFileInfoList entries =
            QDir(here.folder).entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir()) {
                // A link back up the tree or to a folder walked already
                // would list the same patterns again, or without end.
                const QString canonical = entry.canonicalFilePath();
                if (canonical.isEmpty() || seen.contains(canonical))
                    continue;
                seen.insert(canonical);
                const QString segment = stripOrderPrefix(entry.fileName());
                // For "01_Basic/02_Wood" this gives "Basic/Wood".
                const QString category =
                    here.category.isEmpty() ? segment : here.category + QLatin1Char('/') + segment;
                queue.enqueue({entry.filePath(), category});
            } else if (entry.fileName().endsWith(QLatin1String(".ptn"), Qt::CaseInsensitive)) {
                visit(entry, here.category);
            }
        }
    }
}

} // namespace PatternFolderWalk
