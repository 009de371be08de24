// Path comparisons that decide what the link layer may touch: real paths,
// with a prefix that ends at a separator.
#pragma once

#include <QString>

// Whether `path` is `folder` or lies below it ("/x/CARD2" is not below "/x/CARD").
bool pathAtOrBelow(const QString& path, const QString& folder);

// The path as it is or will be once it exists: the deepest existing entry on
// it with links resolved, then the rest as written, cleaned.
QString resolvedPath(const QString& path);
