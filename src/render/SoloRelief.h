// The relief of some carvings rendered on its own: every other node of their
// face hidden, the board at full resolution and the face rendered afresh.
// Vectorizing and relief slicing read the face while the session is open;
// closing it shows the nodes again, drops anything the render recorded in
// the undo history, puts back the working resolution and renders the whole
// board again, so the user's board is as it was (a session its caller leaves
// open is put back by its destructor, and rendered from the event loop).
#pragma once

#include "board/Board.h"

#include <QList>
#include <QRect>

#include <functional>

class Carving;
class CarvingNode;

class SoloRelief {
public:
    // Opens the session on the face of the first carving (the list must not
    // be empty).
    SoloRelief(Board& board, const QList<Carving*>& carvings);
    ~SoloRelief();
    SoloRelief(const SoloRelief&) = delete;
    SoloRelief& operator=(const SoloRelief&) = delete;

    // Whether the face was rendered: false when the board could not switch
    // to full resolution (or has no grid for the face).
    bool rendered() const { return _rendered; }
    Board::Face face() const { return _face; }
    // The smallest rectangle of the face's cells the test passes (z value
    // and owner value of the cell); empty when none does.
    QRect bounds(const std::function<bool(float z, quint16 owner)>& test) const;
    // Closes the session (once) and renders the board again before it
    // returns; a session the caller does not close is put back by the
    // destructor, whose render follows from the event loop.
    void close();

private:
    // Shows the nodes again, drops what the render recorded and puts back
    // the resolution; false when the session was closed already.
    bool restore();
    Board& board;
    Board::Face _face = Board::Face0;
    QList<CarvingNode*> hiddenHere;
    int historyPosition = 0;
    int savedFactor = 1;
    bool _rendered = false;
    bool closed = false;
};
