// The flat view of the vector-group panel: face 0 of the group's board in the
// plane, panned with the middle button (with or without Shift), never turned.
#pragma once

#include "views/FlatView2d.h"

class VectorGroupView2d : public FlatView2d<BoardWin> {
    Q_OBJECT
public:
    VectorGroupView2d(ViewArea* host, const char* name = nullptr, Qt::WindowFlags flags = {});

    // The middle button pans; no press turns the view.
    InputMode mousePress(QMouseEvent* event) override;
    // Announces the change (shownChanged) and shows or hides the view.
    void setShown(bool shown) override;
};
