// The text goes over the bar, centred in its contents, in black and in the
// bar's own font.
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
    if (text == m_text)
        return;
    m_text = text;
    repaint();
}

void MyProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(contentsRect(), Qt::AlignCenter, m_text);
}
