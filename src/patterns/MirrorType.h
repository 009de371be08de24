// How a mirrored carving reflects its pattern: reverse the columns, the rows,
// or both.
#pragma once

enum MirrorType {
    MirrorNone = 0,
    MirrorColumns = 1, // left-right
    MirrorRows = 2,    // top-bottom
    MirrorBoth = 3,
};
