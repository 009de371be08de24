// The lithophane maker's knowledge apart from its dialog: the standard panel
// sizes, the preparation of the picture relief, the board resolution rule and
// the builder of the flat or cylindrical panel board.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class Board;
class Pattern;

class Lithophane {
public:
    // One standard panel size, width the shorter side (inches).
    struct StandardSize {
        QString label;
        double width = 0;
        double height = 0;
    };

    // The settings of one panel; lengths in inches. A picture rectangle with
    // no area asks the builder to fit the picture itself; an empty machine is
    // the default target; upm 0 or less is the machine's maximum.
    struct Spec {
        double widthIn = 0;
        double heightIn = 0;
        bool rotary = false;
        double diameterIn = 0;
        double borderIn = 0;
        QRectF pictureRectIn;
        QString machine;
        int upm = 0;
    };

    Lithophane() = delete;

    static const QList<StandardSize>& standardSizes();
    // The 1st and 99th percentile of the heights as fractions of full scale;
    // 0 and 1 when the range is empty. Either pointer may be null.
    static void toneRange(const Pattern& picture, double* low, double* high);
    // Two 3 x 3 median passes; the border rows and columns stay.
    static Pattern despeckle(const Pattern& picture);
    // The heights stretched through an S-curve onto 1 .. full scale; cells
    // that were 0 (uncarved) stay 0.
    static Pattern contrast(const Pattern& picture, double amount);
    static int upmFor(const QString& machine, bool rotary, double widthIn, double heightIn);
    // A new board the caller owns, or null (with a debug line) when the
    // picture, the size or the room left by the border is empty.
    static Board* buildBoard(const Pattern& picture, const Spec& spec);
};
