// Bodies of derived patterns.
#include "patterns/DerivedBody.h"

#include "core/Cache.h"
#include "patterns/PatOpCache.h"
#include "patterns/PatternOutline.h"

#include <memory>

// The caller receives a new body to own. The source may be null, and then the three measures stay
// as the constructor set them.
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

bool isOutlineBody(const Pattern::Data* body)
{
    return body && (body->hasText() || isVectorBody(body));
}

Pattern outlinePattern(const Pattern::Data* source, PatternOutline* outline, bool inverted)
{
    // Owned from the start, so the outline is freed on every way out, exceptions included; the
    // caller must not use it afterwards. The source is read without a null test.
    std::unique_ptr<PatternOutline> owned(outline);
    Pattern result;
    auto* body = new Pattern::Data(
        source->text ? *source->text : QString(), source->font ? *source->font : QFont(), source->align,
        inverted, source->arcDegrees, source->renderMode, source->conform, owned.get(), true);
    // A vector relief has no text, and its rebuilt body keeps it that way.
    if (!source->text) {
        delete body->text;
        body->text = nullptr;
    }
    // The constructor does not take the points, so they are copied separately.
    body->points = source->points;
    result.body = body;
    return result;
}

// The start must be a Cache::getTimer() reading, because the difference is stored as the time the
// operation took. Name and rise are set before storing, so the cache is handed the finished
// result.
Pattern cachedOutlinePattern(const QString& op, const Pattern& source, PatternOutline* outline, bool keepRise,
                             long long start)
{
    Pattern result = outlinePattern(source.body, outline, false);
    result.name = source.name;
    if (keepRise)
        result.body->rise = source.body->rise;
    storeCachedPattern(op, source, result, Cache::getTimer() - start);
    return result;
}
