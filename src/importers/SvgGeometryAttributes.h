// The SVG attributes that place geometry, as both SVG readers apply them: a
// `transform` list, a length with its unit, and the mapping of a `viewBox`
// onto a viewport (with `preserveAspectRatio`).
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringView>
#include <QTransform>
#include <QXmlStreamAttributes>

namespace SvgGeometryAttributes {

// A transform list (matrix, translate, scale, rotate, skewX, skewY, in any
// number, separated by white space or commas), as the matrix that takes the
// element's own coordinates to its parent's. False, with the identity, when
// the text is not a transform list; an empty text is the identity.
bool transformList(QStringView text, QTransform* out);

// A length such as "12", "12.5mm" or "50%" in user units (96 per inch; a
// percentage of `percentOf`). False, with 0, when the text is not a length.
bool length(QStringView text, double percentOf, double* out);

// The four numbers of a `viewBox`; false when it has none or its width or
// height is not positive (then it does not apply).
bool viewBox(const QXmlStreamAttributes& attributes, QRectF* out);

// Maps `box` (a view box) onto the viewport of the given width and height at
// (x, y), as `preserveAspectRatio` (its text, "xMidYMid meet" when empty) says.
QTransform viewBoxToViewport(const QRectF& box, QStringView preserveAspectRatio, double x, double y, double width,
                             double height);

// The mapping an `svg` element sets up for what it holds: its view box onto
// its box (x, y, width, height; a missing size is the whole of `size`, the
// parent's viewport, or for the root its own view box), or only a move to its
// corner. `size` becomes the viewport its children measure against.
QTransform viewport(const QXmlStreamAttributes& attributes, bool root, QSizeF* size);

// True when the element is not rendered: display="none" as an attribute or in
// its style.
bool notDisplayed(const QXmlStreamAttributes& attributes);

} // namespace SvgGeometryAttributes
