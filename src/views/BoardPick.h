// The kinds of the editing objects a board view registers for picking while
// it draws, each with one data word (given with each kind).
#pragma once

struct BoardPick {
    enum Kind : int {
        PickFace = 1,             // a face plane; board index * 256 + face
        PickVertex = 2,           // an outline vertex handle; the Vertex
        PickAttachLabel = 3,      // the label of an attachment; the Constraint
        PickLengthLabel = 4,      // a straight segment's length label; the Vertex starting it
        PickAngleLabel = 5,       // an angle label; the Vertex
        PickCarvingAttach1 = 6,   // a carving's first carving-level attachment; the Carving
        PickCarvingAttach2 = 7,   // its second; the Carving
        PickWaveEdgeY0 = 8,       // the box edges of a sine or spiral segment; the Vertex
        PickWaveEdgeY1 = 9,
        PickWaveEdgeX0 = 10,
        PickWaveEdgeX1 = 11,
        PickArcMidpoint = 12,     // an arc's midpoint handle; the Vertex
        PickRadiusLabel = 13,     // an arc's radius label; the Vertex
        PickCenter = 14,          // an arc or circle centre handle; the Vertex
        PickGroupScale = 15,      // a group-box scale handle; its angle in degrees
        PickPrevHandle = 16,      // the incoming Bezier handle; the Vertex
        PickNextHandle = 17,      // the outgoing Bezier handle; the Vertex
        PickBundle = 18,          // a pattern bundle body; the bundle record
        PickBundleRotate = 19,    // a bundle's rotate handle; the bundle
        PickBundleScale = 20,     // a bundle's scale handle; the bundle
        PickGroupRotate = 21,     // the rotate ring of a group-box handle; its angle
        PickTab = 22,             // a holding-tab marker; the tab index
        PickCutArrow = 23,        // the cut-direction arrow; none
    };
};

class Carving;

// The record a bundle pick (kinds 18 to 20) points at; pattern-path views
// register records that begin with it.
struct BundlePick {
    Carving* carving = nullptr;
};
