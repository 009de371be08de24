// The one reader of pictures from outside (height images, the pictures and
// masks the generators are given): raster formats only, and never an image
// whose pixels would pass the reader's allocation limit.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class PictureDecode {
public:
    // Qt's own allocation limit for one image, in bytes of 32-bit pixels.
    static constexpr qint64 AllocationLimit = qint64(256) << 20;

    PictureDecode() = delete;

    // A null image when the file is not a raster picture we read, is too
    // large or does not decode. `autoTransform` applies the file's own
    // orientation tag (photographs).
    static QImage read(const QString& path, bool autoTransform = false);
    // `maxSide` above 0 also refuses, from the header, a picture with a
    // longer side.
    static QImage fromBytes(const QByteArray& bytes, int maxSide = 0);
};
