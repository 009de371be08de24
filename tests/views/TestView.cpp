/*
 * Shows a test's view, waiting until it has the requested size, and renders it as an image in a
 * fixed pixel format.
 */
#include "TestView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>

bool TestView::showAt(int w, int h)
{
    resize(w, h);
    show();
    if (!QTest::qWaitForWindowExposed(this))
        return false;
    QElapsedTimer t;
    t.start();
    // Processes events until the view's own size follows the widget's, for five seconds at most.
    while (width() > 0 && viewWidth() != w && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    return viewWidth() == w && viewHeight() == h;
}

QImage TestView::render()
{
    enableOrtho(true);
    setGoodStepSize(1);
    return renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32);
}
