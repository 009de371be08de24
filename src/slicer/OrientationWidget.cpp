/*
 * Places one OrientationWin in a view area as its child, with both scroll bars off and wheel
 * events dropped.
 */
#include "slicer/OrientationWidget.h"

#include "slicer/OrientationWin.h"

OrientationWidget::OrientationWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ViewArea(parent, name, flags)
{
    m_win = new OrientationWin(this, "orientation");
    setChild(m_win, m_win);
    allowHBar(false);
    allowVBar(false);
}

OrientationWidget::~OrientationWidget()
{
    delete m_win;
}

void OrientationWidget::childWheelEvent(QWheelEvent*) {}
