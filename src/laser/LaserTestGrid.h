// The laser material test sheet: a grid of small cells in which one laser
// setting changes from column to column and another from row to row, with the
// values engraved beside them, the axis titles and a two-line heading. The
// user burns it and reads the best power, speed, resolution, passes or scan
// lag for a stock off the labels. Everything it makes is ordinary carving-tree
// content on face 0, one group per sheet. Lengths are inches unless named
// board units.
#pragma once

#include "carving/LaserSettings.h"

#include <QString>
#include <QStringList>

class Board;
class Carving;
class CarvingGroup;
class LaserMaterial;

class LaserTestGrid {
public:
    // The setting an axis varies.
    enum Param { Power = 0, Speed = 1, Resolution = 2, Passes = 3, ScanLag = 4 };

    struct Spec {
        int op = LaserSettings::Raster;
        int xParam = Speed;
        double xFrom = 0;
        double xTo = 0;
        int xCount = 1;
        int yParam = Power;
        double yFrom = 0;
        double yTo = 0;
        int yCount = 1;
        double cellW = 0.25;
        double cellH = 0.25;
        double gap = 0.1;
        bool labels = true;
        // Read by the caller only: the sheet goes on a new board sized to it.
        bool newBoard = true;
    };

    // The scan-lag geometry of one cell: lag values are quantised to whole
    // compile pixels at the cell's own speed.
    struct LagGrid {
        bool active = false;
        int ssf = 1;
        int linePixels = 0;
        double dpi = 0;
        double lagMs = -1;
        double effectiveMs = -1;
        double shift = 0;
        double msPerPixel = 0;
    };

    // The margins of a sheet, inches.
    struct Layout {
        double textHeight = 0;
        double titleColumn = 0;
        double rowLabelWidth = 0;
        double columnLabelExtent = 0;
        double titleRow = 0;
        double headingHeight = 0;
        double headingWidth = 0;
        double gridWidth = 0;
        double gridHeight = 0;
    };

    // No scan-lag grid may hold more heights than this: at 1024 units per
    // inch a 12 in cell would be 150 million.
    static constexpr qint64 MaxLagCellHeights = 16 * 1000 * 1000;

    static QString paramName(int param);
    static QString paramUnit(int param);
    static bool paramApplies(int param, int op);
    static QString formatValue(int param, double value);
    // The value with `decimals` places and no trailing zeros or point ("0",
    // never "-0").
    static QString trimmedFixed(double value, int decimals);
    static LaserSettings cellSettings(const Spec& spec, const LaserMaterial& material, int column, int row);
    static void requiredSize(const Spec& spec, const LaserMaterial& material, double* width, double* height);
    static LagGrid lagGrid(const Board* board, const Spec& spec, const LaserMaterial& material, int column, int row);
    // The sheet's group on the board, or null (no board, an empty axis, a
    // scan-lag cell too large to hold).
    static CarvingGroup* generate(Board* board, const Spec& spec, const LaserMaterial& material);

    static void applyParam(LaserSettings& settings, int param, double value);
    static QString groupThousands(const QString& text);
    static Layout layout(const Spec& spec, const LaserMaterial& material, double headingDpi);
    static QStringList headerLines(const Spec& spec, const LaserMaterial& material, double headingDpi);
    static QString axisTitle(int param);
    // An etched relief of the text, at (0, 0), or null when the text is
    // empty or draws nothing.
    static Carving* makeLabel(Board* board, const QString& text, int angleDegrees, double textHeight);

    // The value of column `index` (rows likewise).
    static double columnValue(const Spec& spec, int index);
    static double rowValue(const Spec& spec, int index);
};
