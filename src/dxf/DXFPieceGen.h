// Turns the boards of a DXF workspace into project boards of the main window: each board sized
// from its rectangle and margins at a resolution picked from its size, the workspace's groups as
// carving groups under one group named after the file, and one vector outline per shape.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DXFCommon.h"

#include <QList>
#include <QMap>
#include <QString>

class Board;
class Carving;
class CarvingGroup;
class CarvingNode;
class DXFBoard;
class DXFEntity;
class DXFModel;
class DXFModelItem;
class DXFShape;
class DxfBoardHost;
class DxfProgress;

class DXFPieceGen {
public:
    // inputUnits: the units of the workspace's coordinates; outputUnits: those of the project.
    DXFPieceGen(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE inputUnits, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE outputUnits);

    // The size of the project board made for a workspace board, in board units.
    struct BoardPlan {
        DXFBoard* board = nullptr;
        QString name;
        double resolution = 0;
        double x1 = 0, y1 = 0; // the widened rectangle's minimum corner, workspace units
        double width = 0, height = 0;
        int widthUnits = 0, heightUnits = 0, thicknessUnits = 0;
    };
    // The plan of one workspace board with the given largest resolution.
    BoardPlan plan(const QString& fileName, DXFBoard* board, int resolution) const;

    // Makes one project board per workspace board that holds anything. Every board is sized
    // first: when one exceeds what a project record holds, none is made, the host shows the
    // error and the answer is false. The progress (may be null) grows by each shape's entities.
    bool convert(const QString& fileName, DXFModel* model, const QString& machineTarget, int resolution,
                 DxfProgress* progress, DxfBoardHost* host);

    void convertModelItem(DXFModelItem* item, Board* board, DoublePoint offset);
    void addComposite(DXFShape* shape, Carving* carving);
    void addLine(DXFEntity* entity, Carving* carving, bool continuing);
    void addCircularArc(DXFEntity* entity, Carving* carving, bool continuing);
    void addBezierSpline(DXFEntity* entity, Carving* carving, bool continuing);
    // May replace *carving by a new carving (a rotated ellipse).
    void addEllipse(DXFEntity* entity, Carving** carving, Board* board);

    // Workspace units to board units of the board being made.
    double boardScale() const { return _s0() * _resolution; }
    void setResolution(double resolution) { _resolution = resolution; }

private:
    // Workspace units to inches, or to centimetres on a metric board.
    double _s0() const { return _conversionFactor * (_millimetres ? 0.1 : 1.0); }
    void _closeOutline(Carving* carving);

    double _resolution = 0;
    double _conversionFactor = 1;
    int _measureSystem = 0;
    bool _millimetres = false;
    QMap<DXFModelItem*, CarvingGroup*> _groupMap;
    QList<CarvingNode*> _smallCarvings;
};
