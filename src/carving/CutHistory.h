// Where a cut records its undo events: the history of its carving's board.
// Shared by the cut's source files; not part of the carving library's face.
#pragma once

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/Cut.h"

#include "core/Undo.h"
#include "core/UndoEvent.h"

namespace CutHistory {

inline Undo* of(const Cut* cut)
{
    CarvingBoard* board = cut->carving ? cut->carving->board() : nullptr;
    return board ? board->undoHistory() : nullptr;
}

// The history takes the event; without one it is dropped.
inline void record(Cut* cut, UndoEvent* event)
{
    if (Undo* history = of(cut))
        history->add(event, true);
    else
        delete event;
}

inline void markDirty(Cut* cut)
{
    if (cut->carving)
        cut->carving->setDirty();
}

inline void markAllDirty(Cut* cut)
{
    if (cut->carving)
        cut->carving->setAllDirty();
}

inline void announce(Cut* cut)
{
    if (cut->carving && cut->carving->board())
        cut->carving->board()->infoChanged(cut->carving);
}

} // namespace CutHistory
