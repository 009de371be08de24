/*
 * Compares paths by whole components and resolves links even where the tail of a path does not
 * exist yet.
 */
#include "link/PathRules.h"

#include <QDir>
#include <QFileInfo>

bool pathAtOrBelow(const QString& path, const QString& folder)
{
    return path == folder || folder == QLatin1String("/") || path.startsWith(folder + QLatin1Char('/'));
}

QString resolvedPath(const QString& path)
{
    QString rest;
    QString at = QFileInfo(path).absoluteFilePath();
    // The link test also stops the climb at a dangling link, whose canonical path is empty; `at`
    // then stands in below.
    while (!QFileInfo::exists(at) && !QFileInfo(at).isSymLink()) {
        const int slash = at.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest.prepend(at.mid(slash));
        at.truncate(slash);
    }
    const QString base = QFileInfo(at).canonicalFilePath();
    return QDir::cleanPath((base.isEmpty() ? at : base) + rest);
}
