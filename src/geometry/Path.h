// A carving outline snapped to the raster grid and kept as a chain code: a
// start cell and one byte per step to a neighbouring cell, each byte also
// carrying a small change of height.
#pragma once

#include <QPixmap>

#include <utility>
#include <vector>

class PathList;

class Path {
public:
    // Bits 0-2 of a step byte: the direction code; bits 3-7: the signed z change.
    static int stepCode(unsigned char step) { return step & 7; }
    static int stepDz(unsigned char step) { return static_cast<signed char>(step) >> 3; }

    Path() { init(1); }
    explicit Path(int scale) { init(scale); }
    Path(const Path& other) { *this = other; }
    Path& operator=(const Path& other);

    void init(int scale);
    void clear();

    void put(double x, double y, double z);
    void putBezier(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                   double z3);
    void putOval(double xc, double yc, double a, double b, double z, double angle);
    void putLine(double x1, double y1, double x2, double y2);
    void putArc(double xc, double yc, double r, double a0, double a1);
    // Gives back spare buffer space once a producer has finished the path.
    void end();

    void setMark(int key, int value);
    int getMark(int key) const; // -1 when missing
    // Every mark as (key, value), one per key, in no particular order.
    const std::vector<std::pair<int, int>>& marks() const { return m_marks; }
    void clrMark(int key, int value);

    // Moves a path of scale 1 by whole cells (other scales come back empty).
    void offset(int dx, int dy, int dz);
    void append(const Path* other);

    // Scan conversion: the low bits of a cell count crossings, 0x80 marks a
    // cell the outline passes. Rows (crossHoriz) or columns (crossVert).
    void crossHoriz(unsigned short* grid, int x0, int y0, int w, int h) const;
    void crossVert(unsigned short* grid, int x0, int y0, int w, int h) const;
    void crossHoriz(float* grid, int x0, int y0, int w, int h) const;

    PathList trim(double x, double y, double w, double h) const;
    QPixmap toPixmap(int w, int h) const;

    int scale() const { return m_scale; }
    bool isEmpty() const { return m_empty; }
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    int stepCapacity() const { return static_cast<int>(m_steps.capacity()); }
    unsigned char step(int i) const { return m_steps[i]; }
    const unsigned char* steps() const { return m_steps.data(); }
    double length() const { return m_length; }
    int startX() const { return m_start[0]; }
    int startY() const { return m_start[1]; }
    int startZ() const { return m_start[2]; }
    int currentX() const { return m_current[0]; }
    int currentY() const { return m_current[1]; }
    int currentZ() const { return m_current[2]; }
    // Bounds of the points given to put, in world units, before rounding.
    double minX() const { return m_min[0]; }
    double minY() const { return m_min[1]; }
    double minZ() const { return m_min[2]; }
    double maxX() const { return m_max[0]; }
    double maxY() const { return m_max[1]; }
    double maxZ() const { return m_max[2]; }
    double lastX() const { return m_last[0]; }
    double lastY() const { return m_last[1]; }
    double lastZ() const { return m_last[2]; }
    // The end cell equals the start cell in x and y.
    bool isClosed() const;

    // The grid points of the path: the start, then the end of every step.
    struct GridPoint {
        int x, y, z;
    };
    std::vector<GridPoint> gridPoints() const;

private:
    void gridPut(int x, int y, int z);
    void addStep(unsigned char step);
    void crossGeneric(unsigned short* grid, bool columns, int x0, int y0, int w, int h) const;

    int m_scale = 1;
    std::vector<unsigned char> m_steps;
    int m_start[3] = {0, 0, 0};
    int m_current[3] = {0, 0, 0};
    double m_length = 0.0;
    double m_min[3] = {0, 0, 0};
    double m_max[3] = {0, 0, 0};
    double m_last[3] = {0, 0, 0};
    bool m_empty = true;
    std::vector<std::pair<int, int>> m_marks;
};
