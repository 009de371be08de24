#include "mainwindow/PatternToolsPreview.h"

PatternToolsPreview::PatternToolsPreview(ViewArea* host, const char* name) : PatternWin(host, name)
{
    setObjectName(QString::fromUtf8(name));
    enableTexture(false);
    enableRender(false);
    setFastStepSize(1);
    setGoodStepSize(1);
    arcBall().setRadius(2);
}

void PatternToolsPreview::setPattern(const Pattern& pattern)
{
    PatternWin::setPattern(pattern);
}

QPixmap PatternToolsPreview::renderPixmap(int width, int height)
{
    // A view never shown has no drawing context to render with; a shown one
    // makes its context on the first render if it has not painted yet.
    if (!context() && !isVisible())
        return QPixmap();
    return PatternWin::renderPixmap(width, height);
}

PatternPreview* PatternToolsPreview::create(ViewArea* host, const char* name)
{
    return new PatternToolsPreview(host, name);
}

void PatternToolsPreview::install()
{
    if (!PatternPreview::factory())
        PatternPreview::setFactory(&PatternToolsPreview::create);
}
