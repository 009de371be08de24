/*
 * Turns a folder tree of patterns into one index file of names, categories, relative paths and PNG
 * thumbnails. The folder walk calls back once per file, the callback collects entries in memory,
 * and the file is written only after the walk has ended.
 */
#include "app/ToolModesIndex.h"

#include "app/PatternFolderWalk.h"
#include "library/DataIndex.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace PatternIndexTool {

int generate(const QString& folder, const QString& output)
{
    const QString root = QFileInfo(folder).absoluteFilePath();
    const QDir rootDir(root);
    QList<DataIndexEntry> entries;
    PatternFolderWalk::walk(root, [&](const QFileInfo& file, const QString& category) {
        Pattern pattern(file.fileName());
        // Returning from the callback skips just this file; the walk goes on, and the skipped
        // pattern does not change the exit status.
        if (!pattern.load(file.filePath(), true))
            return;
        const QImage* thumb = pattern.thumbnail(false, true);
        if (!thumb || thumb->isNull())
            return;
        DataIndexEntry entry;
        // The name ends at the first dot, then loses its order prefix: "Oak.v2.ptn" is cut to
        // "Oak" before the prefix is looked for.
        entry.name = PatternFolderWalk::stripOrderPrefix(file.fileName().section(QLatin1Char('.'), 0, 0));
        entry.category = category;
        entry.relPath = rootDir.relativeFilePath(file.filePath());
        QBuffer buffer(&entry.png);
        buffer.open(QIODevice::WriteOnly);
        thumb->save(&buffer, "PNG");
        entries.append(entry);
        std::printf("  [%s] %s\n", entry.category.toUtf8().constData(), entry.name.toUtf8().constData());
    });
    std::fflush(stdout);

    // Written beside the target and renamed over it when complete: a failed
    // run leaves the previous index as it was.
    QSaveFile file(output);
    const QByteArray bytes = DataIndex::encode(entries);
    // The tests run in this order: commit() is reached only after a full write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "gen-index: cannot write %s\n", output.toUtf8().constData());
        return 1;
    }
    std::printf("gen-index: wrote %d entries, %lld bytes -> %s\n", int(entries.size()),
                static_cast<long long>(bytes.size()), output.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace PatternIndexTool
