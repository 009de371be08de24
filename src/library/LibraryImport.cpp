#include "library/LibraryImport.h"

#include "library/ItemNames.h"
#include "patterns/Pattern.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace LibraryImport {

Pattern* loadPatternFile(const QString& path)
{
    auto* pattern = new Pattern(QString());
    if (!pattern->load(path, true) || !pattern->thumbnail(false, true) || pattern->thumbnail(false, true)->isNull()) {
        delete pattern;
        return nullptr;
    }
    return pattern;
}

QString importFileName(const QString& folder, const QString& itemName)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ptn")}, QDir::Files);
    QSet<int> taken;
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)_"));
    for (const QString& file : files)
        if (const auto match = numbered.match(file); match.hasMatch())
            taken.insert(match.captured(1).toInt());
    // The count of files plus one, unless a stored file already carries that
    // number (a gap left by a delete): then the next number no file has.
    int number = int(files.size()) + 1;
    while (taken.contains(number))
        ++number;
    return QStringLiteral("%1_%2.ptn").arg(number, 2, 10, QChar('0')).arg(safeItemName(itemName));
}

} // namespace LibraryImport
