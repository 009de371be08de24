#include "app/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace DataFolder {

namespace {
QString s_found;
QString s_missing;

bool found()
{
    s_found = QDir::currentPath();
    s_missing.clear();
    return true;
}
} // namespace

QStringList requiredFiles()
{
#ifdef HB_REQUIRED_DATA
    return QString::fromUtf8(HB_REQUIRED_DATA).split(QLatin1Char('|'), Qt::SkipEmptyParts);
#else
    return {QStringLiteral("hbbits.xml"), QStringLiteral("data/surfaces.mpn"),
            QStringLiteral("woods1/Pine_Natural.jpg")};
#endif
}

QStringList missingFiles(const QString& folder)
{
    QStringList missing;
    for (const QString& file : requiredFiles())
        if (!QFileInfo(folder + QLatin1Char('/') + file).isFile())
            missing << file;
    return missing;
}

bool hasDataFiles(const QString& folder)
{
    return missingFiles(folder).isEmpty();
}

QString foundFolder()
{
    return s_found;
}

QString missingReport()
{
    return s_missing;
}

bool enterDataFolder(const QString& executableFolder)
{
    const QString folder = QFileInfo(executableFolder).absoluteFilePath();
    s_missing = QStringLiteral("Missing from %1:\n%2")
                    .arg(QDir::toNativeSeparators(folder), missingFiles(folder).join(QLatin1Char('\n')));
    if (!QDir::setCurrent(executableFolder))
        return false;
    if (hasDataFiles(QDir::currentPath()))
        return found();
    return QDir::setCurrent(QStringLiteral("..")) && hasDataFiles(QDir::currentPath()) && found();
}

} // namespace DataFolder
