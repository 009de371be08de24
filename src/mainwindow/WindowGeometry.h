// Where the main window comes back on start-up: the saved rectangle fitted
// to the screens that exist now, so a window left on a monitor that is gone
// (or larger than the present one) still comes up whole and reachable.
#pragma once

#include <QList>
#include <QRect>

class WindowGeometry {
public:
    // The window frame's height above and below the client area; 0 or less
    // when the window system has not told us yet.
    struct Frame {
        int top = 0;
        int bottom = 0;
    };
    // Used when the frame is not known before the first show: a title bar
    // above, a thin border below.
    static constexpr int defaultTopMargin = 34;
    static constexpr int defaultBottomMargin = 4;
    // The default size of a first start.
    static constexpr int defaultWidth = 1024;
    static constexpr int defaultHeight = 768;

    // Fits `saved` (client area) to the screens' available rectangles, in
    // the order the system lists them; `primary` is the index of the
    // primary screen. With no screens the rectangle is returned unchanged.
    static QRect fit(const QRect& saved, Frame frame, const QList<QRect>& available, int primary = 0);

    // The rectangle `size` centred on `area` (odd leftovers go up and left).
    static QRect centred(const QRect& area, QSize size);
};
