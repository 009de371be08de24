// Fitting the saved window rectangle to the screens present at start-up.
#include "mainwindow/WindowGeometry.h"

#include <algorithm>

namespace {

// A window that shows this much of itself on a screen can be grabbed and
// moved by the user: it is left where it was.
constexpr int ReachableWidth = 160;
constexpr int ReachableHeight = 40;

} // namespace

QRect WindowGeometry::centred(const QRect& area, QSize size)
{
    const int left = (area.left() + area.right()) / 2 - (size.width() - 1) / 2;
    const int top = (area.top() + area.bottom()) / 2 - (size.height() - 1) / 2;
    return QRect(QPoint(left, top), size);
}

QRect WindowGeometry::fit(const QRect& saved, Frame frame, const QList<QRect>& available, int primary)
{
    if (available.isEmpty())
        return saved;
    if (primary < 0 || primary >= available.size())
        primary = 0;

    QRect rect = saved;
    // The screen the window is to come back on: the first that shows enough
    // of it, else the one that shows most of it, else the primary one.
    int home = -1;
    int largest = -1;
    qint64 largestArea = 0;
    for (int i = 0; i < available.size(); ++i) {
        const QRect overlap = rect.intersected(available.at(i));
        if (overlap.width() >= ReachableWidth && overlap.height() >= ReachableHeight) {
            home = i;
            break;
        }
        const qint64 area = qint64(std::max(0, overlap.width())) * std::max(0, overlap.height());
        if (area > largestArea) {
            largestArea = area;
            largest = i;
        }
    }
    if (home < 0) {
        home = largest >= 0 ? largest : primary;
        const QRect& screen = available.at(home);
        rect = centred(screen, rect.size().boundedTo(screen.size()));
    }

    const QRect& screen = available.at(home);
    if (rect.width() >= screen.width() || rect.height() >= screen.height())
        rect = centred(screen, QSize(screen.width() * 85 / 100, screen.height() * 85 / 100));

    const int topMargin = frame.top > 0 ? frame.top : defaultTopMargin;
    const int bottomMargin = frame.bottom > 0 ? frame.bottom : defaultBottomMargin;
    rect.setWidth(std::min(rect.width(), screen.width()));
    rect.setHeight(std::min(rect.height(), screen.height() - topMargin - bottomMargin));

    if (rect.left() < screen.left())
        rect.moveLeft(screen.left());
    else if (rect.right() > screen.right())
        rect.moveRight(screen.right());
    if (rect.top() - topMargin < screen.top())
        rect.moveTop(screen.top() + topMargin);
    else if (rect.bottom() + bottomMargin > screen.bottom())
        rect.moveBottom(screen.bottom() - bottomMargin);
    return rect;
}
