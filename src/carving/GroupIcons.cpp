// Group icons from the carving resources.
#include "carving/GroupIcons.h"

// The resource's initialiser is declared where the macro stands, so it must
// stand outside any namespace.
static void initCarvingResources()
{
    Q_INIT_RESOURCE(carving);
}

QImage loadGroupIcon(const QString& file)
{
    initCarvingResources();
    return QImage(QStringLiteral(":/carving/") + file)
        .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
