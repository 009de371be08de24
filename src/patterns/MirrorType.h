// How a mirrored carving reflects its pattern: reverse the columns, the rows,
// or both.
#pragma once

// Fixed to int: a stored number outside the list is still a value (taken as
// no mirror), not undefined.
enum MirrorType : int {
    MirrorNone = 0,
    MirrorColumns = 1, // left-right
    MirrorRows = 2,    // top-bottom
    MirrorBoth = 3,
};
