// The spline data behind a text or vector relief, and a text relief redrawn
// from other spline data: shared by the transformed relief and the vector
// paths of the carving render.
#pragma once

#include "curves/SplineData.h"
#include "curves/SplineOutline.h"
#include "patterns/Pattern.h"

#include <QFont>

namespace CarvingPatternData {

// Null when the pattern has no spline outline.
inline SplineData* splineDataOf(const Pattern& p)
{
    auto* outline = p.body ? dynamic_cast<SplineOutline*>(p.body->vdata) : nullptr;
    return outline ? outline->data() : nullptr;
}

// A text relief like p, drawn from other spline data (which the new pattern
// copies; the caller keeps its own reference).
inline Pattern textPatternLike(const Pattern& p, SplineData* data)
{
    data->addRef();
    const SplineOutline outline(data);
    const Pattern::Data* b = p.body;
    return Pattern(p.name, b->text ? *b->text : QString(), &outline, b->points, b->font ? *b->font : QFont(),
                   b->align, b->arcDegrees, b->renderMode, b->conform);
}

} // namespace CarvingPatternData
