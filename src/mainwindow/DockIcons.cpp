// Both recipes draw the rendered picture centred on a transparent square of
// 40 logical pixels.
#include "mainwindow/DockIcons.h"

#include "mainwindow/ActionIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace {

// Works in device pixels and sets the ratio last: at ratio 2 the square is 80 pixels a side, and a
// 44-pixel picture lands at (80 - 44) / 2 = 18 on both axes.
QIcon centred(QImage image, qreal ratio)
{
    // The picture arrives with a ratio of its own, and drawImage would shrink it by that ratio if
    // it stayed.
    image.setDevicePixelRatio(1);
    // Halves away from zero, as std::lround does.
    const int side = int(std::lround(40 * ratio));
    QPixmap square(side, side);
    square.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap gets its ratio and is copied into the icon.
        QPainter painter(&square);
        const int dx = (side - image.width()) / 2;
        const int dy = (side - image.height()) / 2;
        painter.drawImage(QPoint(dx, dy), image);
    }
    square.setDevicePixelRatio(ratio);
    return QIcon(square);
}

QImage rendered(const QString& resource, int logical, qreal ratio)
{
    const QIcon icon = ActionIcons::icon(resource);
    return icon.pixmap(QSize(logical, logical), ratio).toImage();
}

} // namespace

namespace DockIcons {

QIcon toggleIcon(const QString& resource, qreal ratio)
{
    return centred(rendered(resource, 22, ratio), ratio);
}

QIcon tabIcon(const QString& resource, qreal ratio)
{
    QImage image = rendered(resource, 28, ratio).transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    return centred(image, ratio);
}

qreal appRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

} // namespace DockIcons
