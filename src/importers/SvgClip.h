// Clip paths and masks as both SVG readers apply them: the region that an
// element's `clip-path` (or `mask`, taken as the outline of the shapes it
// holds) lets through, and a shape's outline cut to that region. Outlines are
// rings of short straight runs (curves flattened finely) in the coordinates
// of the element they belong to.
#pragma once

#include "importers/SvgTree.h"

#include "paths/Polygon.h"

#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>

namespace SvgClip {

using Polygon::RingSet;

// Whether the element is one of the basic shapes (circle, rect, ellipse,
// line, polygon, polyline, path).
bool isShape(QStringView name);

// The outline of a basic shape in its own coordinates (its transform not
// applied), as Qt's SVG renderer reads its geometry; `open` is set when a
// subpath of it is not closed (a line, a polyline, an open path). Empty when
// the renderer reads no geometry from it.
RingSet outline(const SvgTree::Node& shape, bool* open);

// What the clip-path and mask of an element do.
enum class Effect {
    None,    // it has neither (or only references to nothing)
    Applied, // `region` is what they let through
    Unread,  // they cannot be applied (the reason in `why`)
};
// The region the element's clip-path and mask let through, in the element's
// own user space (its transform applied): the union of the outlines of the
// clip path's (or mask's) shapes, each with its own transform and rule, two
// of them intersected, a mask's within its own region. `box` is the
// element's box in that space, for what is measured against it
// (objectBoundingBox), or null when not known. `masked` is set when a mask
// of shapes took part. A mask whose content cannot be read (a picture, text)
// still bounds what it masks: by the part of its pictures that is not clear,
// or else by its region; `boundNote` then says so (when it is empty).
Effect region(const SvgTree& tree, const SvgTree::Node& element, const std::function<QRectF()>& box,
              RingSet* region, QString* why, bool* masked, QString* boundNote);
// Whether the element's own fill rule (attribute or style) is "evenodd".
bool evenOdd(const QXmlStreamAttributes& attributes);

RingSet map(const RingSet& rings, const QTransform& t);
// Where the rings lie; a null rectangle for none.
QRectF bounds(const RingSet& rings);
// The part of the subject (filled by the given rule) that lies in the clip,
// computed finely whatever the drawing's units.
RingSet intersect(const RingSet& subject, bool evenOdd, const RingSet& clip);
// The parts of open runs (a line's, a polyline's or an open path's subpaths, each followed
// from its first point to its last) that lie in the clip, as open runs, computed as finely.
RingSet intersectOpen(const RingSet& runs, const RingSet& clip);
// Path data of closed straight runs ("M x y L ... Z" for each ring).
QString pathData(const RingSet& rings);

} // namespace SvgClip
