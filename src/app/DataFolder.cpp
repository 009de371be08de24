#include "app/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace DataFolder {

namespace {
QString s_found;

bool found()
{
    s_found = QDir::currentPath();
    return true;
}
} // namespace

QString foundFolder()
{
    return s_found;
}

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
        return found();
    return QDir::setCurrent(QStringLiteral("..")) && hasDataFiles(QDir::currentPath()) && found();
}

} // namespace DataFolder
