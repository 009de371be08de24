// A selection of relief editing made of rectangles and free-form paths, with
// picking and dragging of rectangle corners and edges; it paints itself into
// a mask, adding to it or taking away from it.
#pragma once

#include "geometry/PathList.h"

#include <QList>
#include <QRect>

class Fio;
class Mask;

class SelectArea {
public:
    // 0 adds the selection to a mask; any other value takes it away.
    using Type = int;
    static constexpr Type Add = 0;
    static constexpr Type Subtract = 1;

    // The part of a rectangle under the pointer: rectangle index x 10 + part
    // (1 to 4 the corners, 5 left, 6 right, 7 top, 8 bottom); 0 is nothing.
    struct Hit {
        enum CursorShape { FDiag, BDiag, Horizontal, Vertical, Vertex };

        int code = 0;

        int rectIndex() const { return code / 10; }
        int part() const { return code % 10; }
        // Which of the shared drag cursors fits the part; the view layer maps
        // it to the cursor object.
        CursorShape cursor() const;
    };

    void init(Type type);
    void addRect(const QRect& r);
    void addPath(const Path& path);
    void addPaths(const PathList& paths);

    PathList paths();
    void updateMask(Mask& mask) const;
    Hit pick(int x, int y, double tolerance) const;
    bool move(const Hit& hit, int x, int y);

    // A selection is not kept in files: these write and read nothing.
    bool save(Fio* fio) const;
    bool load(Fio* fio);

    Type type() const { return m_type; }
    const QList<QRect>& rects() const { return m_rects; }

private:
    QList<QRect> m_rects;
    PathList m_paths;
    PathList m_outline;
    bool m_outlineStale = true;
    Type m_type = Add;
};
