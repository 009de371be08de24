// The icons of the board view's tool buttons.
#include "widgets/IconFactory.h"

#include <QImage>

namespace {

// The colour that shows through transparent pixels, and below it the colour of the frame.
constexpr int kBackR = 207, kBackG = 237, kBackB = 252;
constexpr int kFrameR = 0, kFrameG = 136, kFrameB = 208;

QImage highlighted(const QImage& source)
{
    // Four bytes per pixel let the scan lines be read as QRgb.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Asked of the source, because the converted image has an alpha channel in any case.
    const bool alpha = source.hasAlphaChannel();
    const int w = image.width();
    const int h = image.height();
    qint64 transparency = 0;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const int a = alpha ? qAlpha(p) : 255;
            // Blends the pixel over the background by its alpha and makes it opaque. Red 100 at
            // alpha 128 gives (100 * 128 + 127 * 207) / 255 = 153; alpha 0 gives the plain
            // background, alpha 255 the pixel's own colour.
            line[x] =
                qRgba((qRed(p) * a + (255 - a) * kBackR) / 255, (qGreen(p) * a + (255 - a) * kBackG) / 255,
                      (qBlue(p) * a + (255 - a) * kBackB) / 255, 255);
            transparency += 255 - a;
        }
    }
    // 38.25 is 15 % of 255, so the frame is drawn only when less than 15 % of the image is
    // transparent. For 16 by 16 the limit is 9792: 38 fully transparent pixels (9690) still get a
    // frame, 39 (9945) do not. The 64-bit product keeps large images from overflowing.
    if (transparency < qint64(w) * h * 3825 / 100 && w > 0 && h > 0) {
        const QRgb frame = qRgb(kFrameR, kFrameG, kFrameB);
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, 0, frame);
            image.setPixel(x, h - 1, frame);
        }
        for (int y = 0; y < h; ++y) {
            image.setPixel(0, y, frame);
            image.setPixel(w - 1, y, frame);
        }
        // An inner ring needs at least three pixels each way; in a smaller image its coordinates
        // would fall on the frame or outside.
        if (w > 2 && h > 2) {
            // Rows before columns: the inner ring's corners are merged twice.
            for (int x = 1; x < w - 1; ++x) {
                for (int y : {1, h - 2})
                    image.setPixel(x, y,
                                   IconFactory::mergePixel(image.pixel(x, y), 50, kFrameR, kFrameG, kFrameB));
            }
            for (int y = 1; y < h - 1; ++y) {
                for (int x : {1, w - 2})
                    image.setPixel(x, y,
                                   IconFactory::mergePixel(image.pixel(x, y), 50, kFrameR, kFrameG, kFrameB));
            }
        }
    }
    return image;
}

} // namespace

// Draws nothing: the icons built below hold ready pixmaps and do not use this engine's painting.
void IconFactory::paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) {}

unsigned IconFactory::mergePixel(unsigned pixel, int weight, int red, int green, int blue)
{
    // The weight runs from 0 (only the given colour) to 255 (only the pixel). With weight 50,
    // green 236 over 136 gives (50 * 236 + 205 * 136) / 255 = 155. The pixel's own alpha is
    // dropped.
    return qRgba((weight * qRed(pixel) + (255 - weight) * red) / 255,
                 (weight * qGreen(pixel) + (255 - weight) * green) / 255,
                 (weight * qBlue(pixel) + (255 - weight) * blue) / 255, 255);
}

QPixmap IconFactory::highlightPixmap(const QPixmap& pixmap)
{
    // A null pixmap stays null, so callers can pass on a failed load.
    if (pixmap.isNull())
        return QPixmap();
    return QPixmap::fromImage(highlighted(pixmap.toImage()));
}

void IconFactory::highlightPixmap(QPixmap* pixmap)
{
    if (pixmap)
        *pixmap = highlightPixmap(*pixmap);
}

bool IconFactory::getIcon(const QString& name, QPixmap& pixmap)
{
    // The caller's pixmap is replaced even when loading fails; it is then null.
    pixmap = QPixmap(name);
    return !pixmap.isNull();
}

static QIcon buildIconSet(const QString& image, const QString& disabledImage, const QString& image2,
                          const QString& disabledImage2, bool onlyHighlighted)
{
    QIcon icon;
    // The order matters: even places are normal images, odd places disabled ones.
    const QString* const names[4] = {&image, &disabledImage, &image2, &disabledImage2};
    for (int i = 0; i < 4; ++i) {
        // Names left out and images that fail to load are skipped. If none is usable, the icon
        // returned is null.
        if (names[i]->isNull())
            continue;
        const QPixmap pixmap(*names[i]);
        if (pixmap.isNull())
            continue;
        if (i % 2 == 1) {
            icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
        } else if (onlyHighlighted) {
            // The highlighted form stands in for the plain image, and no separate On image is
            // added.
            icon.addPixmap(IconFactory::highlightPixmap(pixmap), QIcon::Normal, QIcon::Off);
        } else {
            // A checkable button shows the plain image when off and the highlighted one when on.
            icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
            icon.addPixmap(IconFactory::highlightPixmap(pixmap), QIcon::Normal, QIcon::On);
        }
    }
    return icon;
}

QIcon IconFactory::createIconSet(const QString& image, const QString& disabledImage, const QString& image2,
                                 const QString& disabledImage2)
{
    return buildIconSet(image, disabledImage, image2, disabledImage2, false);
}

QIcon IconFactory::createHighlightIconSet(const QString& image, const QString& disabledImage,
                                          const QString& image2, const QString& disabledImage2)
{
    return buildIconSet(image, disabledImage, image2, disabledImage2, true);
}
