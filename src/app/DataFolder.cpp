#include "app/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace DataFolder {

bool hasDataFiles(const QString& folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/data/surfaces.mpn")) &&
           QFileInfo::exists(folder + QStringLiteral("/woods1/Pine_Natural.jpg"));
}

bool enterDataFolder(const QString& executableFolder)
{
    if (!QDir::setCurrent(executableFolder))
        return false;
    if (hasDataFiles(QDir::currentPath()))
        return true;
    return QDir::setCurrent(QStringLiteral("..")) && hasDataFiles(QDir::currentPath());
}

} // namespace DataFolder
