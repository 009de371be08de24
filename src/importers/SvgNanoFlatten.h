// The drawing rewritten for Qt's SVG renderer, which the fill-resolving reader
// paints through: nested viewports become groups with their mapping, every
// `use` (of a symbol too) becomes a copy of what it draws, and geometry that
// is never painted (definitions, clip paths, masks, markers, symbols not in
// use) is left out, so that what the renderer paints is what the drawing
// shows. Text, pictures and foreign content are left out and named.
#pragma once

#include <QByteArray>
#include <QStringList>

class SvgNanoFlatten {
public:
    enum Result { Flattened, NotSvg, Refused };

    // Rewrites checked SVG bytes. NotSvg when the bytes hold no SVG root (or
    // are not well formed), Refused when uses nest or repeat past the
    // limits; `notes` gets what was left out, in the user's words.
    static Result flatten(const QByteArray& bytes, QByteArray* out, QStringList* notes);
};
