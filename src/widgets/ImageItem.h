// One image as an item of the image viewer's scene.
#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QPixmap>

class ImageItem : public QGraphicsItem {
public:
    explicit ImageItem(const QImage& image);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QImage m_image;
    QPixmap m_pixmap;
};
