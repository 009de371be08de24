// The machine program builder as the board holds it during a compile: what
// the carvings hand over (CarvingScript) and the board's own share (pieces,
// faces, raster passes, the finished program). The compiler implements it and
// installs the factory at start-up; without a factory a board cannot be
// compiled.
#pragma once

#include "bits/QualityEnum.h"
#include "carving/CarvingScript.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class Board;

class BoardScript : public CarvingScript {
public:
    // What a compile asks for: the target's compile version (3 the older
    // line, 4 and 5 the newer line's two models), the project's file base
    // name, the two values the older line writes into its program, the
    // quality and the carve times of an earlier estimate (null: compile Draft
    // and Good at once).
    struct Params {
        unsigned version = 4;
        QString name;
        unsigned id1 = 0;
        unsigned id2 = 0;
        QualityEnum quality = QUALITY_GOOD;
        QList<int>* times = nullptr;
    };
    using Factory = std::function<BoardScript*(const Params& params)>;

    // An empty factory removes the registration.
    static void setFactory(Factory factory);
    // A new builder, owned by the caller; null without a factory.
    static BoardScript* create(const Params& params);

    // The piece a compiled board is (the flags of addBoard).
    enum PieceKind : unsigned short { PieceBoard = 0, PieceCo2Car = 1, PieceRotaryJig = 2, PieceSled = 3 };
    // A board starts a piece, a face (0 top, 3 bottom) its face.
    virtual void addBoard(Board* board, unsigned short flags) = 0;
    virtual void addFace(int face) = 0;
    // A raster pass over cellsX x cellsY board cells from (x, y) of the face;
    // prior (board-sized) and surface (cellsX x cellsY) may be null.
    virtual void carveRaster(Board* board, int face, int x, int y, int cellsX, int cellsY, Bit* bit,
                             int heightOffset, bool cutThrough, unsigned short flags, float* prior,
                             const float* surface) = 0;
    // The vector cut in hand clears a pocket.
    virtual void vectorMarkPocket() = 0;
    // The deepest depth reached on the back face.
    virtual void updateBackDepth(int depth) = 0;

    // The finished program of one quality (empty on failure, with errorText).
    virtual QByteArray data() = 0;
    // The Draft and Good programs of a compile without carve times; after a
    // failed quality only those before it, with errorText.
    virtual QList<QByteArray> multiData() = 0;
    virtual QString errorText() const = 0;
    // The X range of the last piece ended.
    virtual int xMin() const = 0;
    virtual int xMax() const = 0;
};
