// Gives the pattern body its outlines from the curve layer: spline data
// records and the glyph generator. The program installs it at start
// (installSplineOutlines); so do tests that read or make text reliefs.
#pragma once

#include "patterns/PatternOutlineProvider.h"

class SplineOutlineProvider : public PatternOutlineProvider {
public:
    PatternOutline* load(Fio* fio) override;
    PatternOutline* generateGlyphs(const QString& text, const QList<QPoint>& offsets, const QString& family,
                                   int pointSize, int weight, const QString& style, bool underline,
                                   bool strikeOut, int align, int arcDegrees) override;

    // Installs the process-wide provider once.
    static void installSplineOutlines();
};
