// The shared drag cursor for the part of a selection rectangle under the
// pointer: diagonal at the corners, sideways or up-down at the edges.
#pragma once

#include "patterns/SelectArea.h"

class QCursor;

class SelectAreaCursor {
public:
    // One of the program's shared cursors (initCursors must have run), or
    // null before they exist.
    static QCursor* cursor(const SelectArea::Hit& hit);
};
