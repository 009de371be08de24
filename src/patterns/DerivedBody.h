// The body of a derived pattern: built with its source body as template, so
// it carries the source's ids, record codes and flags.
#pragma once

#include "patterns/Pattern.h"

// A zeroed w x h body from the source with the source's depth, rise and
// resolution; without a grid (and 0 x 0) when one cannot be allocated.
Pattern::Data* derivedBody(Pattern::Data* source, int w, int h);
// Whether a body has no grid of its own but an outline to draw from.
bool isVectorBody(const Pattern::Data* body);
