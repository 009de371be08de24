// Receives a DXF drawing item by item from the tokeniser's adapter: builds the entities into
// the list, counts every callback by name, keeps the block definitions and places a copy of a
// block's entities for every insert, keeps the drawing's unit, and assembles polylines
// through a builder.
#pragma once

#include "dxf/DxfRecords.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class DXFEntity;
class DXFEntityList;
class DxfPlacement;
class DXFPolylineBuilder;
class DXFSpline;
class QTextStream;

class DxfCreator {
public:
    DxfCreator(DXFEntityList* list, int* units);
    virtual ~DxfCreator();
    DxfCreator(const DxfCreator&) = delete;
    DxfCreator& operator=(const DxfCreator&) = delete;

    // Entities between a block's head and its end belong to the block, not to the drawing;
    // the model and paper spaces are the drawing's own and are no blocks.
    void addBlock(const DxfBlockData& data);
    void endBlock();
    void addInsert(const DxfInsertData& data);
    void addLine(const DxfLineData& data);
    void addArc(const DxfArcData& data);
    void addCircle(const DxfCircleData& data);
    void addEllipse(const DxfEllipseData& data);
    void addPolyline(const DxfPolylineData& data);
    void addVertex(const DxfVertexData& data);
    void addSpline(const DxfSplineData& data);
    void addControlPoint(const DxfControlPointData& data);
    void addKnot(double k);
    void setVariableInt(const std::string& name, int value);
    // A light-weight polyline ends at the end of its entity, an older one at the end of its
    // vertex sequence; either closes it.
    void endEntity();
    void endSequence();
    // Any callback that builds nothing: counted under its own name, and reported only when
    // what it read is drawn (in the model space, or in a block an insert places).
    void unimplemented(const char* name);
    // The file has ended: a polyline still being built is discarded, and every insert of the
    // drawing is replaced by the copies of its block's entities, in the drawing's order.
    void endOfFile();
    // The text was cut short: the messages say the drawing is incomplete.
    void setIncomplete() { _incomplete = true; }

    // Whether a block name names the model space or a paper space ("*Model_Space",
    // "$MODEL_SPACE", "*Paper_Space0", ...).
    static bool isSpaceName(const QString& name);
    // Most entities the inserts of one drawing may place.
    static constexpr qint64 kMaxPlaced = 2000000;

    // True with the messages when the file held content that was not imported, or that was
    // imported other than it was drawn.
    bool partialImport(QString* str);
    // Whether the last messages tell of content left out for want of support (not only of a
    // file cut short or of entities flattened).
    bool leftOutUnsupported() const { return _leftOutUnsupported; }
    // Entities without extent draw nothing and are passed over: the one line that counts
    // those the drawing places ("8 zero-length lines were left out.\n"), or empty.
    QString withoutExtentNote() const;

    // The kinds of entity without extent, in the order the note names them.
    enum NoExtent { ZeroLengthLine, OnePointPolyline, ZeroRadiusArc, ZeroRadiusCircle, NoExtentKinds };
    // How many of a kind the drawing places (each copy of a block counted).
    qint64 withoutExtent(NoExtent kind) const { return _noExtent[kind]; }
    void _addCallback(const QString& name, bool implemented);
    void _dump(QTextStream* out);

    const QMap<QString, int>& implementedCallbacks() const { return _implementedCallbacks; }
    const QMap<QString, int>& unimplementedCallbacks() const { return _unimplementedCallbacks; }

private:
    struct Block {
        double bx = 0, by = 0;
        // The definition's entities (owned) and inserts, in the file's order: an item with
        // no entity is an insert.
        struct Item {
            std::unique_ptr<DXFEntity> entity;
            DxfInsertData insert;
        };
        std::vector<Item> items;
        // Entities without extent in the definition, by kind, counted once per copy placed.
        qint64 noExtent[NoExtentKinds] = {};
        // The callbacks of content not read in the definition, reported once a copy is placed.
        QStringList unread;
    };
    struct PendingInsert {
        qsizetype at; // the list's length when the insert was read
        DxfInsertData insert;
    };

    void _finishPolyline(bool closing);
    // Counts an entity without extent where it lies: in the block being defined or the drawing.
    void _passOver(NoExtent kind);
    void _append(DXFEntity* e);
    // Appends `e` as it lies in a plane tilted against the drawing's, seen from above, and
    // counts it under its DXF name.
    void _appendTilted(DXFEntity* e, const DxfPlacement& plane, const char* name);
    void _countTilted(const char* name);
    void _placeInserts();
    void _expand(const DxfInsertData& insert, const DxfPlacement& outer, QStringList* open, QList<DXFEntity*>* out);

    DXFEntityList* _pDxfEntityList;
    int* _pUnits;
    QMap<QString, int> _implementedCallbacks;
    QMap<QString, int> _unimplementedCallbacks;
    // The callbacks of content not read that the drawing places, by name (ordered as the
    // counts are); what only block definitions nothing inserts hold is not among them.
    QMap<QString, int> _drawnUnread;
    qint64 _noExtent[NoExtentKinds] = {};
    QStringList _blockNames;
    DXFSpline* _pCurrentSpline = nullptr;
    std::unique_ptr<DXFPolylineBuilder> _pPolylineBuilder;
    // Blocks by their upper-case name (DXF names ignore case).
    std::map<QString, std::unique_ptr<Block>> _blocks;
    Block* _pCurrentBlock = nullptr;
    std::vector<PendingInsert> _inserts;
    qint64 _placed = 0;
    bool _placedCapped = false;
    QStringList _missingBlocks;
    QStringList _selfInserting;
    int _fitPointSplines = 0;
    // The plane of the polyline being built when it is tilted against the drawing's.
    std::unique_ptr<DxfPlacement> _pPolylinePlane;
    // Entities of tilted planes, by their DXF names in the order first read.
    QList<QPair<QString, int>> _tilted;
    bool _incomplete = false;
    bool _leftOutUnsupported = false;
};
