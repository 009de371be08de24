// One element of a layered design (a bird, a banner, a scroll): a named region
// that becomes one flat part cut from sheet stock and stacked, or that stays
// in the relief and is engraved because it is too narrow or too small to
// survive cutting. Also the rules that judge elements.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

struct LayerElement {
    enum Role { Cut = 0, Engrave = 1 };

    // Unique within its list: the list's size when the element was appended.
    int id = -1;
    QString name;
    // Invalid when the element has none.
    QColor color;
    // 8-bit grey, non-zero inside; it spans the whole design at any size.
    QImage mask;
    bool measured = false;
    int maskWidth = 0;
    int maskHeight = 0;
    int pixels = 0;
    // 3-4 chamfer distance (3 a straight step, 4 a diagonal one).
    int maxDistance = 0;
    // Entry k: the set pixels nearer than k to the outside; maxDistance + 2
    // entries, the first 0.
    QList<int> distanceCounts;
    // Inches: the median and the 99th percentile of the relief under it.
    double height = 0;
    double topHeight = 0;
    // From the bottom of the stack, 0 the lowest.
    int stackOrder = 0;
    bool classified = false;
    // At the finished width: square inches, the widest point in inches, and
    // the share of pixels in parts narrower than the minimum feature.
    double area = 0;
    double widest = 0;
    double narrowShare = 0;
    Role role = Cut;
    QString reason;
};

struct LayerElementSpec {
    // Finished width of the whole design, inches.
    double width = 12.0;
    // The narrowest a cut part may be, inches.
    double minFeature = 0.125;
    // Smaller parts (square inches) are engraved.
    double minArea = 0.05;
    // The largest share of an element that may be narrower than minFeature.
    double maxNarrowShare = 0.6;
};

struct LevelRegion {
    int level = 0;
    // Row-major cell indices y * W + x in the relief grid.
    QList<int> cells;
};
