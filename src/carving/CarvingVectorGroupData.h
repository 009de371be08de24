// The region data a vector group owns: the regions its members' outlines
// divide the area into, their tool modes and generated paths. The compiler's
// vector group data implements it and registers a maker and a record reader
// at start-up; without a maker a vector group has no data.
#pragma once

#include <QList>

class CarvingBoard;
class CarvingNode;
class CarvingVectorGroup;
class Fio;

class CarvingVectorGroupData {
public:
    using Maker = CarvingVectorGroupData* (*)();
    using Loader = CarvingVectorGroupData* (*)(Fio* fio, CarvingBoard* board);

    virtual ~CarvingVectorGroupData() = default;

    virtual bool save(Fio* fio) const = 0;
    // Ties loaded or new data to the group it belongs to.
    virtual void bind(CarvingVectorGroup* group) = 0;
    // Moves the nodes into the group (last to first, deselecting each with
    // undo) and builds the regions.
    virtual bool init(CarvingVectorGroup* group, const QList<CarvingNode*>& nodes) = 0;

    // A new empty data object, or null when no maker is registered.
    static CarvingVectorGroupData* make();
    // Reads a record through the registered reader; null on failure or when
    // none is registered (the stream then carries the error).
    static CarvingVectorGroupData* load(Fio* fio, CarvingBoard* board);
    static void setMaker(Maker maker);
    static void setLoader(Loader loader);

    // Set when a member changes: the face render rebuilds the regions.
    bool rebuild = true;
    // Set by the face render while it rebuilds.
    bool rebuilding = false;
};
