// Bodies of derived patterns.
#include "patterns/DerivedBody.h"

Pattern::Data* derivedBody(Pattern::Data* source, int w, int h)
{
    auto* body = new Pattern::Data(w, h, source, true);
    if (source) {
        body->depth = source->depth;
        body->rise = source->rise;
        body->resolution = source->resolution;
    }
    return body;
}

bool isVectorBody(const Pattern::Data* body)
{
    return body && (body->renderMode == Pattern::Outline || body->renderMode == Pattern::Centerline);
}
