// The zoom-and-pan image viewer.
#include "widgets/ImageView.h"

#include "widgets/ImageItem.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

// Shows one image item in a scene with a chequered background brush. setImage replaces the item
// and fits it to a given size, and resizeEvent repeats that with the view's own size. The wheel
// doubles or halves the scale between the fit and 64 times the fit, while dragging moves the
// scroll bars.
ImageView::ImageView(QWidget* parent, const char* name) : QGraphicsView(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_scene = new QGraphicsScene(this);
    QImage tile(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int sx = x / 8 * 8;
            const int sy = y / 8 * 8;
            tile.setPixel(x, y, ((sx + sy) / 8) % 2 ? qRgb(180, 200, 230) : qRgb(150, 180, 220));
        }
    }
    m_scene->setBackgroundBrush(QBrush(tile));
    setScene(m_scene);
}

void ImageView::setImage(const QImage& image, const QSize& size)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    m_image = image;
    const double old = m_fit;
    m_fit = qMin(double(size.width()) / image.width(), double(size.height()) / image.height());
    // An empty size gives no usable scale; the old one stays because it is used as a divisor
    // below.
    if (m_fit <= 0)
        m_fit = old;
    // Deleting an item also takes it out of its scene.
    delete m_item;
    m_item = new ImageItem(image);
    m_item->setZValue(255);
    m_scene->addItem(m_item);
    // The given size in image units plus 100 on each side. A 400x200 image in 800x600 has fit 2,
    // so the scene is 600x500 and the item sits at (100, 150).
    m_scene->setSceneRect(0, 0, size.width() / m_fit + 200, size.height() / m_fit + 200);
    m_item->setPos((size.width() / m_fit - image.width()) / 2 + 100,
                   (size.height() / m_fit - image.height()) / 2 + 100);
    // scale() multiplies the existing transform, so dividing by the old fit replaces that factor
    // and keeps the wheel's steps.
    scale(m_fit / old, m_fit / old);
    if (m_zoom < m_fit)
        m_zoom = m_fit;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(100 * m_zoom));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(100 * m_zoom));
    m_scene->update();
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_image.isNull())
        setImage(m_image, size());
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->angleDelta().y() < 0) {
        // Refused if the result would fall below the fit.
        if (m_zoom / 2 >= m_fit) {
            scale(0.5, 0.5);
            m_zoom /= 2;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - pos.x() / 2);
            verticalScrollBar()->setValue(verticalScrollBar()->value() - pos.y() / 2);
        }
    } else if (event->angleDelta().y() > 0) {
        if (m_zoom * 2 <= 64 * m_fit) {
            scale(2, 2);
            m_zoom *= 2;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + pos.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() + pos.y());
        }
    }
    event->accept();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    m_press = event->globalPosition().toPoint();
    event->accept();
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint now = event->globalPosition().toPoint();
    const QPoint delta = now - m_press;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    // Each move is measured from the one before, not from the press.
    m_press = now;
    event->accept();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
