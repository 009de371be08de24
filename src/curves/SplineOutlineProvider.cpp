// Outlines for the pattern body from spline data records and the glyph generator.
#include "curves/SplineOutlineProvider.h"

#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "curves/SplineOutline.h"

// Supplies the pattern body with outlines, either read from a record or generated from text, and
// wraps the resulting SplineData in a SplineOutline that takes over its reference. Both ways
// return null when no data results, because wrapping null would yield an empty outline and hide
// the failure.
PatternOutline* SplineOutlineProvider::load(Fio* fio)
{
    SplineData* data = SplineData::load(fio, nullptr);
    return data ? new SplineOutline(data) : nullptr;
}

PatternOutline* SplineOutlineProvider::generateGlyphs(const QString& text, const QList<QPoint>& offsets,
                                                      const QString& family, int pointSize, int weight,
                                                      const QString& style, bool underline, bool strikeOut,
                                                      int align, int arcDegrees)
{
    FontGenerator* generator = FontGenerator::getAndLockInstance();
    SplineData* data = generator->genFontGlyphs(text, offsets, family, pointSize, weight, style, underline,
                                                strikeOut, align, arcDegrees);
    // The generator stays locked until the glyphs are made; wrapping needs no lock.
    FontGenerator::unlockInstance();
    return data ? new SplineOutline(data) : nullptr;
}

void SplineOutlineProvider::installSplineOutlines()
{
    // Static storage keeps the installed pointer valid after this call returns.
    static SplineOutlineProvider provider;
    PatternOutlineProvider::install(&provider);
}
