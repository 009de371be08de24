// Picture decoding for the generators: the format is taken from the content,
// and vector formats (whose reader would render whatever size they ask for)
// are refused.
#include "generators/PictureDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

bool isRaster(const QByteArray& format)
{
    static const QList<QByteArray> raster = {"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff",
                                             "ppm", "pgm", "pbm",  "xpm", "xbm", "ico",  "tga", "cur"};
    return raster.contains(format.toLower());
}

QImage decode(QIODevice* device, bool autoTransform, int maxSide = 0)
{
    const QByteArray format = QImageReader::imageFormat(device);
    if (!isRaster(format))
        return {};
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(autoTransform);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    if (maxSide > 0 && (size.width() > maxSide || size.height() > maxSide))
        return {};
    if (qint64(size.width()) * size.height() * 4 > PictureDecode::AllocationLimit)
        return {};
    // A header may promise one size and the frames another (a GIF's screen
    // and its image): what was decoded is checked again.
    const QImage image = reader.read();
    if (maxSide > 0 && (image.width() > maxSide || image.height() > maxSide))
        return {};
    return image;
}

} // namespace

QImage PictureDecode::read(const QString& path, bool autoTransform)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(&file, autoTransform);
}

QImage PictureDecode::fromBytes(const QByteArray& bytes, int maxSide)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return decode(&buffer, false, maxSide);
}
