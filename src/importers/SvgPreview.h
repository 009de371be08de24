// The picture of an SVG file that a file dialog shows beside its list: the
// drawing fitted into a white square, from the guard's clean copy only (no
// picture, script or outside reference is ever read).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class SvgPreview {
public:
    // The file's bytes drawn into an image of `size`, or a null image when
    // they are refused, are no SVG, or state no size of their own (width and
    // height, or a view box, on the root element).
    static QImage render(const QByteArray& fileBytes, const QSize& size);
    static bool statesItsSize(const QByteArray& bytes);
};
