#include "app/CollectionImport.h"

#include "core/TykSettings.h"
#include "library/LibraryCollectionDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CollectionImport {

bool importInto(const QString& path, const QString& libraryFolder)
{
    const QFileInfo source(path);
    if (!source.isFile()) {
        qWarning("install: %s is not a file", qPrintable(path));
        return false;
    }
    const QString target = QDir(libraryFolder).filePath(source.completeBaseName() + QStringLiteral(".mpn5"));
    if (QFileInfo::exists(target)) {
        qWarning("install: %s already exists; not replaced", qPrintable(target));
        return false;
    }
    QDir().mkpath(libraryFolder);
    bool ok = false;
    if (source.suffix().compare(QLatin1String("mpn"), Qt::CaseInsensitive) == 0)
        ok = LibraryCollectionDB::convert(source.absoluteFilePath(), target);
    else if (source.suffix().compare(QLatin1String("mpn5"), Qt::CaseInsensitive) == 0)
        ok = QFile::copy(source.absoluteFilePath(), target);
    qDebug("install: %s %s", qPrintable(path), ok ? "imported" : "could not be imported");
    return ok;
}

bool import(const QString& path)
{
    return importInto(path, TykSettings::libraryDir());
}

} // namespace CollectionImport
