// The side dock's icons: a picture rendered small and centred on a 40-pixel
// square (the collapse toggle), or rendered a little larger and turned a
// quarter clockwise (the tabs, which stand on the dock's west side).
#pragma once

#include <QIcon>
#include <QString>

namespace DockIcons {

// `ratio` is the device pixel ratio to build for.
QIcon toggleIcon(const QString& resource, qreal ratio);
QIcon tabIcon(const QString& resource, qreal ratio);
// The application's device pixel ratio, 1 without an application object.
qreal appRatio();

} // namespace DockIcons
