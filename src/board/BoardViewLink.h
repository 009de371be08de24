// What the board asks of the view that shows it: a refresh after a render or
// an editing aid changed. The board view implements it and hands itself to
// the board it takes; a board without a view has none.
#pragma once

class BoardViewLink {
public:
    virtual ~BoardViewLink() = default;

    // Repaints, refreshes the board cursor and, when the board's selection
    // counter moved since the view last looked, the carving information.
    virtual void update(bool full) = 0;
    // The step at which the view draws the face grids once the picture is
    // still: the board's subsample factor.
    virtual void setGoodStepSize(int step) { (void)step; }
    virtual int goodStepSize() const { return 0; }
};
