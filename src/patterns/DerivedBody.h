// The body of a derived pattern: built with its source body as template, so
// it carries the source's ids, record codes and flags.
#pragma once

#include "patterns/Pattern.h"

// A zeroed w x h body from the source with the source's depth, rise and
// resolution; without a grid (and 0 x 0) when one cannot be allocated.
Pattern::Data* derivedBody(Pattern::Data* source, int w, int h);
// Whether a body has no grid of its own but an outline to draw from.
bool isVectorBody(const Pattern::Data* body);
// Whether a body is carried by its outline: a text body, or a body in Outline
// or Centerline mode. Such bodies are turned, flipped and scaled as vectors.
bool isOutlineBody(const Pattern::Data* body);
// A text pattern around a new outline (taken over and freed here) with the
// source's text, font, layout, glyph offsets and render mode, rasterised again
// in Raster mode; unnamed, with the rise of a new text body.
Pattern outlinePattern(const Pattern::Data* source, PatternOutline* outline, bool inverted);
// The outline result of a cached operation begun at start: named after the
// source, with the source's rise when keepRise is set (else that of a new text
// body), and kept in the render cache under op.
Pattern cachedOutlinePattern(const QString& op, const Pattern& source, PatternOutline* outline, bool keepRise,
                             long long start);
