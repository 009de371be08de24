// The workspace's boards in layout order: a shape belongs to the first board, in this order,
// whose rectangle holds it.
#pragma once

#include <QList>

class DXFBoard;

class DXFBoardList : public QList<DXFBoard*> {
public:
    virtual ~DXFBoardList() = default;

    // By minimum y, then minimum x, both ascending. Boards with the same corner keep their
    // order, so that a layout and the hierarchy that follows it are the same on every run.
    void sort();
};
