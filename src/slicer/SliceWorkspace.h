// A slicing workspace (".sws") as plain values: the model with its units,
// scales and counters, and the slice tree with every piece. Reading fills
// these values and touches no widget, so a file is judged whole before the
// wizard takes any of it.
#pragma once

#include "mesh/StlShape.h"
#include "slicer/StlSliceData.h"

#include <QString>

#include <memory>
#include <vector>

class Fio;
class MeshProgress;

// One piece of a stored slice tree with its children in order.
struct SliceWorkspaceNode {
    std::unique_ptr<StlSliceData> data;
    // Bit 0 the piece can be dragged, bit 1 pieces can be dropped on it.
    quint16 itemFlags = 3;
    std::vector<SliceWorkspaceNode> children;
};

class SliceWorkspace {
public:
    static constexpr int Magic = 0x53544C77;     // "STLw"
    static constexpr int Version = 2;
    static constexpr int TreeMagic = 0x53544C76; // "STLv"
    static constexpr int TreeVersion = 1;
    static constexpr int ItemMagic = 0x4974656D; // "Item"
    static constexpr int ItemVersion = 2;
    // A tree nested deeper is refused: the reader recurses once per level.
    static constexpr int MaxDepth = 256;

    int version = Version;
    int facetTotal = 0;
    QString modelName;
    double scaleX = 1, scaleY = 1, scaleZ = 1;
    int aspect = 0;
    double conversionFactor = 1;
    QString outputUnits;
    QString designUnits;
    int sectionCounter = 1;
    int sliceCounter = 1;
    double defaultPlane = 0.75;
    StlShape model;
    bool hasRoot = false;
    SliceWorkspaceNode root;

    // The whole file; false (with the Fio's error text) at the first bad or
    // missing field, a wrong magic or version at any level, or a cancel.
    // The progress gets the facet total as its maximum.
    bool read(Fio* fio, MeshProgress* progress);
    // The whole file in the current version; false at the first failed
    // write or on a cancel.
    bool write(Fio* fio, MeshProgress* progress) const;

private:
    static bool readNode(Fio* fio, SliceWorkspaceNode* node, int depth, MeshProgress* progress);
    static bool writeNode(Fio* fio, const SliceWorkspaceNode& node, MeshProgress* progress);
};

// A piece name as a bare file name: the characters a file name cannot hold
// (and the folder separators) become "_", blanks at the ends go, and an
// empty name, "." or ".." becomes "Slice". Nothing built from it leaves the
// folder it is joined to.
QString safePieceName(const QString& name);
