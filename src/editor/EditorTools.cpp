/*
 * Answers questions about a tool from its number alone: its caption, whether it is in range, which
 * tool stands in for it, and which family it belongs to. The functions keep no state, and the
 * caption table is constant. Several family tests compare against ranges of BoardTool values, and
 * the table is indexed by the same values, so the order of that enumeration is part of the logic
 * here.
 */
#include "editor/EditorTools.h"

#include <array>

namespace EditorTools {

namespace {

// The position is the tool number, so a new enumerator needs its entry at the same place;
// otherwise all later captions shift. The trailing names are comments and are not checked.
const std::array<const char*, BoardTool::LastTool + 1> texts = {
    "",                      // PointerTool
    "Rotate",                // RotateTool
    "Pan",                   // PanTool
    "Zoom",                  // MagnifyTool
    "Look At",               // LookAtTool
    "",                      // PatternTool
    "Line Segment Tool",     // SegmentsTool
    "Connected Lines Tool",  // ConnectedTool
    "Bezier Tool",           // BezierTool
    "Smart Bezier Tool",     // SmartBezierTool
    "Spline Tool",           // SplineTool
    "Square Tool",           // SquareTool
    "Rectangle Tool",        // RectangleTool
    "Rounded Rectangle Tool",   // RoundedRectangleTool
    "Scalloped Rectangle Tool", // ScallopedRectangleTool
    "Circle Tool",           // CircleTool
    "Oval Tool",             // BezierOvalTool
    "Polygon Tool",          // PolygonTool
    "Star Tool",             // StarTool
    "Gear Tool",             // GearTool
    "",                      // SineTool
    "",                      // SpiralTool
    "Edit Profile",          // RouteTool
    "Text Tool",             // TextTool
    "Trim Tool",             // TrimTool
    "Arc Tool",              // ArcTool
    "Drill Tool",            // DrillTool
    "Mortise Tool",          // MortiseTool
    "Keyhole Function",      // KeyholeTool
    "Add Vertex",            // AddVertexTool
    "",                      // AttachTool
    "Break Figure",          // BreakTool
    "Change to Line",        // ChangeToLineTool
    "Change to Arc",         // ChangeToArcTool
    "Change to Spline",      // ChangeToSplineTool
    "Make Horizontal",       // HorizontalTool
    "",                      // DetachTool
    "Remove Vertex",         // RemoveVertexTool
    "Toggle Tangent",        // TangentTool
    "Make Vertical",         // VerticalTool
    "Tilt Tool",             // TiltTool
    "Vector Group",          // VectorGroupTool
    "Pocket Region",         // PocketTool
    "Warp Tool",             // WarpTool
    "Position Group",        // PositionGroupTool
    "Pattern Along Path",    // PatternAlongPathTool
    "Edit Tabs",             // EditTabsTool
    "Round Corner Tool",     // RoundCornerTool
    "Shape Builder Tool",    // ShapeBuilderTool
    "Cove Profile",          // CoveTool
    "Classic Ogee Profile",  // ClassicOgeeTool
    "Roman Ogee Profile",    // RomanOgeeTool
    "Cove and Bead Profile", // CoveAndBeadTool
    "Make Equal",            // MakeEqualTool
};

} // namespace

// The range test must come before the conversion to size_t, which would turn -1 into a huge index.
// An invalid number gives a null QString.
QString actionText(int tool)
{
    return isValid(tool) ? QString::fromLatin1(texts[size_t(tool)]) : QString();
}

bool isValid(int tool)
{
    return tool >= 0 && tool <= BoardTool::LastTool;
}

// SineTool and SpiralTool come back as PointerTool, an invalid number as -1, which isValid rejects
// in turn.
int effectiveTool(int tool)
{
    if (!isValid(tool))
        return -1;
    if (tool == BoardTool::SineTool || tool == BoardTool::SpiralTool)
        return BoardTool::PointerTool;
    return tool;
}

// The first range ends at SpiralTool, so a raw SpiralTool counts as a figure tool, while its
// effectiveTool result, PointerTool, does not.
bool isFigureTool(int t)
{
    return (t >= BoardTool::SegmentsTool && t <= BoardTool::SpiralTool) || t == BoardTool::TextTool ||
           t == BoardTool::ArcTool || t == BoardTool::DrillTool || t == BoardTool::MortiseTool ||
           t == BoardTool::KeyholeTool || isProfileTool(t);
}

// Listed singly because these values are not all adjacent.
bool isPathTool(int t)
{
    switch (t) {
    case BoardTool::TrimTool:
    case BoardTool::BreakTool:
    case BoardTool::ChangeToLineTool:
    case BoardTool::ChangeToArcTool:
    case BoardTool::ChangeToSplineTool:
    case BoardTool::HorizontalTool:
    case BoardTool::VerticalTool:
    case BoardTool::MakeEqualTool: return true;
    default: return false;
    }
}

// An enumerator inserted between these bounds becomes a profile tool and, through isFigureTool, a
// figure tool as well.
bool isProfileTool(int t)
{
    return t >= BoardTool::CoveTool && t <= BoardTool::CoveAndBeadTool;
}

} // namespace EditorTools
