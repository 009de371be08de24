// Pictures and grey height maps as relief patterns: what the image-to-relief
// wizard does to its source, without widgets (the wizard, the fuzz target and
// the tests share it). Dark picture pixels are high; a height map carries a
// 16-bit height split over its red (high byte) and green (low byte).
#pragma once

#include "patterns/Pattern.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ImageRelief {

// The most cells a source relief may have.
constexpr double MaxCells = 6000000.0;
// The height-map scale: a full 16-bit value is this high.
constexpr int HeightmapDepth = 16384;
// The cells per inch a height map may get from its size.
constexpr int MinHeightmapResolution = 48;
constexpr int MaxHeightmapResolution = 400;

// The catalogue message of a picture that does not load ("Format Error").
constexpr int FormatErrorMessage = 12;

// A picture decoded under Qt's image allocation limit (never raised here);
// null when it does not decode.
QImage readPicture(const QString& path);
QImage pictureFromBytes(const QByteArray& bytes);

// The size a picture of w x h pixels is brought to before it becomes a relief:
// itself, or scaled by sqrt(MaxCells / (w * h)) when it has more pixels.
QSize cappedSize(int w, int h);
// The relief of a picture at its own pixels (capped as above), or scaled to
// exactly width x height cells when both are given. A pixel that is not fully
// opaque is background. Empty for a null picture.
Pattern pictureRelief(const QImage& picture, const QString& name, int width = 0, int height = 0);
// The relief of a height-map picture: alpha below 128 is background; `size`
// inches across its longer side (8 when not above 0) sets its resolution,
// kept within 48 to 400 cells per inch; rise 0.4 in. Empty for a null map.
Pattern heightmapRelief(const QImage& map, double size, const QString& name);

// Lowers every raised cell by v (a negative v raises), within the height
// scale; background stays. The depth value is left as it is.
void lower(Pattern& pattern, int v);
// `steps` passes of a Gaussian of radius k (sigma k / 2) over the raised
// cells; background stays 0 and counts as height 0 for its neighbours.
void smooth(Pattern& pattern, int steps, int k);

} // namespace ImageRelief
