// What the board view reads of a board beyond its document fields: the laser
// preview, the tile layout, the depths of a row and the required diameter of a
// rotary blank, and the running task names. The defaults below answer from
// the board itself: its laser overlay, its grids and its tile layout.
#pragma once

#include <QImage>
#include <QString>

class Board;

class BoardViewData {
public:
    virtual ~BoardViewData();

    // Not owned; null removes the registration.
    static void setInstance(BoardViewData* data);
    // The installed one, else the defaults.
    static BoardViewData* instance();

    // Whether the board's laser preview is built; then its image and serial.
    virtual bool laserPreview(const Board* board, QImage* image, int* serial) const;
    virtual int tileCount(const Board* board) const;
    // The rows of tile i of face 0.
    virtual void tileBand(const Board* board, int i, int* top, int* bottom) const;
    // Deepest and shallowest depth (sixteenths of a unit) of a board row of
    // face 0; cells cut through count as neither.
    virtual float maxZRowDepth(const Board* board, int row) const;
    virtual float minZRowDepth(const Board* board, int row) const;
    // Depth (sixteenths of a unit) that the required diameter of a rotary blank leaves.
    virtual float requiredDiameterDepth(const Board* board) const;
};
