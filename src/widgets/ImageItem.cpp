// The image viewer's image item.
#include "widgets/ImageItem.h"

#include <QPainter>

// Draws the image unscaled from a pixmap converted once at construction; the kept QImage supplies
// the item's bounds.
ImageItem::ImageItem(const QImage& image) : m_image(image), m_pixmap(QPixmap::fromImage(image)) {}

QRectF ImageItem::boundingRect() const
{
    return QRectF(0, 0, m_image.width(), m_image.height());
}

void ImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->drawPixmap(0, 0, m_pixmap);
}
