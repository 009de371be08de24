// "--gen-index": the built-in index of a folder tree of shipped patterns.
// Also built into the build's own first-stage tool, which makes the index
// the program carries in its resources.
#pragma once

#include <QString>

namespace PatternIndexTool {

// Walks `folder`, prints "  [category] name" per indexed pattern and writes
// the index to `output`. 0 when written; 1 when the output cannot be written.
int generate(const QString& folder, const QString& output);

} // namespace PatternIndexTool
