// The tool table the editor and the main window share: each tool's action
// text and the families the hit-test and the figure builders sort tools into.
#pragma once

#include "views/BoardTool.h"

#include <QString>

namespace EditorTools {

// The text of the tool's action; empty for tools shown by icon only and for
// the tools without an action (20, 21) or with a hidden one (30, 36).
QString actionText(int tool);
// A value the tool switching accepts: 0 to the last tool.
bool isValid(int tool);
// The tool that is made current for a request: 20 and 21 select the pointer
// tool; -1 for values out of range.
int effectiveTool(int tool);
// Tools that draw a figure or place an object with a press: SegmentsTool to
// SpiralTool, TextTool, ArcTool, DrillTool, MortiseTool, KeyholeTool and the
// four edge profiles.
bool isFigureTool(int tool);
// Tools that work on the outline nearest to the press.
bool isPathTool(int tool);
// The four edge-profile figures.
bool isProfileTool(int tool);

} // namespace EditorTools
