// Builds the icons of the board view's tool buttons: normal and disabled
// pictures at two sizes and a highlighted look for buttons that are on.
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <QString>

class IconFactory : public QIconEngine {
public:
    IconFactory() = default;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new IconFactory; }

    static QIcon createIconSet(const QString& image, const QString& disabledImage, const QString& image2,
                               const QString& disabledImage2);
    static QIcon createHighlightIconSet(const QString& image, const QString& disabledImage,
                                        const QString& image2, const QString& disabledImage2);
    // The picture over a light blue backdrop, framed in blue when it is
    // mostly opaque.
    static QPixmap highlightPixmap(const QPixmap& pixmap);
    static void highlightPixmap(QPixmap* pixmap);
    static bool getIcon(const QString& name, QPixmap& pixmap);
    static unsigned mergePixel(unsigned pixel, int weight, int red, int green, int blue);
};
