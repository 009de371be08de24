// The 3-D relief view the pattern tools window previews patterns in. The
// window never shows it on screen: it keeps it in an off-screen host and shows
// snapshots. The OpenGL pattern view implements this and installs a factory;
// without one the window shows no preview.
#pragma once

#include <QPixmap>

#include <functional>

class Pattern;
class QWidget;
class ViewArea;
class ViewObject;

class PatternPreview {
public:
    virtual ~PatternPreview() = default;

    // The view widget, created inside the host; input is forwarded to it.
    virtual QWidget* widget() = 0;
    // The view as its host drives it (zoom, position, reset).
    virtual ViewObject* viewObject() = 0;
    // An empty pattern shows nothing.
    virtual void setPattern(const Pattern& pattern) = 0;
    // Off screen, at the view's own size for sizes of 0 or less; null without
    // a drawing context yet.
    virtual QPixmap renderPixmap(int width, int height) = 0;

    // Creates the preview inside the host, set up to draw every cell without
    // texture or shading, with an arc-ball radius of 2, named `name`.
    using Factory = std::function<PatternPreview*(ViewArea* host, const char* name)>;
    static void setFactory(Factory factory);
    static const Factory& factory();
};
