// The text goes over the bar, centred, in the bar's own font.
#include "mainwindow/MyProgressBar.h"

#include <QPainter>

MyProgressBar::MyProgressBar(QWidget* parent, int maximum)
    : QProgressBar(parent)
    , font(QProgressBar::font())
{
    setRange(0, maximum);
    setVisible(true);
}

void MyProgressBar::setOwnText(const QString& text)
{
    m_text = text;
    update();
}

void MyProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
