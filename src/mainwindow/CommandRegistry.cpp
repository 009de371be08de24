// The window's commands: the catalogue and the tables that place its
// actions, the lookup by key, and the evaluation of the state rules
// (the rules themselves are in CommandRules.cpp; see the header).
#include "mainwindow/CommandRegistry.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/OperationDialogs.h"

#include "board/Board.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QSet>

#include <algorithm>
#include <utility>

// Named, so that no batch of sources compiled together shares its names.
namespace commandtables {
namespace {

using O = CommandRegistry::Owner;
using G = CommandRegistry::Group;
// Short names for the owners, so that a row of the catalogue fits on one line. The owner of a row
// does not affect how its action is built; facts() passes it on.
constexpr O To = O::Tools, Fi = O::Files, Co = O::Compile, Im = O::Imports, Sc = O::Sculpt, Ed = O::Edit,
            Op = O::Operations, Ca = O::Carving, Se = O::Setup, Vi = O::View, La = O::Laser, Sh = O::Shell;
constexpr unsigned C = CommandRegistry::Checkable;
// For a toggle that is on from the beginning. Both flags are needed, as only a checkable action
// can be checked; "Toggle Construction Lines" is the row that uses it.
constexpr unsigned CK = CommandRegistry::Checkable | CommandRegistry::Checked;

// In creation order, area by area: key, owner, icon, flags, group, object
// name, tool tip.
const std::vector<CommandRegistry::Row> catalogueTable = {
    // Outline and group commands
    {"Edit Outline Tool", Ed, ":/Edit Vector", 0, G::None, nullptr, nullptr},
    {"Conform", Ed, "", 0, G::None, nullptr, nullptr},
    {"Skip Raster", Ed, "", 0, G::None, nullptr, nullptr},
    {"Make Group", Ed, ":/Group", 0, G::None, nullptr, nullptr},
    {"Ungroup", Ed, ":/Group", 0, G::None, nullptr, nullptr},
    {"Hide Carving", Ed, ":/Hide Pattern", C, G::None, nullptr, nullptr},
    {"Place Tabs", Ed, ":/Make Tabs", 0, G::None, nullptr, nullptr},
    {"Text Along Path", Ed, nullptr, C, G::None, nullptr, nullptr},
    {"Remove Text Along Path", Ed, ":/Remove Text along Path", C, G::None, nullptr, nullptr},
    {"Warp Tool", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Position Group", Ed, nullptr, 0, G::Tool, nullptr, nullptr},
    {"Pattern Along Path", Ed, ":/Pattern Along a Path", 0, G::None, nullptr, nullptr},
    // Project commands
    {"New Project", Fi, ":/New", 0, G::None, nullptr, nullptr},
    {"New from Gallery…", Fi, ":/New", 0, G::None, nullptr, nullptr},
    {"Sign Maker…", Fi, ":/New", 0, G::None, nullptr, nullptr},
    {"Open Board", Fi, ":/Open", 0, G::None, nullptr, nullptr},
    {"Save Board", Fi, ":/Save", 0, G::None, nullptr, nullptr},
    {"Save Board As", Fi, ":/Save As", 0, G::None, nullptr, nullptr},
    {"Save as Template", Fi, ":/Save As", 0, G::None, nullptr, nullptr},
    {"Share Project on Mallowyard...", Fi, ":/Mallowyard", 0, G::None, nullptr, nullptr},
    {"Make a Lithophane", Fi, ":/Lithopane View", 0, G::None, nullptr,
     "Carve a photograph into a thin panel, to be lit from behind"},
    {"Compile Board", Co, ":/Compile", 0, G::None, nullptr, nullptr},
    {"Compile GCode", Co, ":/Compile G-Code", 0, G::None, nullptr, nullptr},
    {"Exit", Fi, nullptr, 0, G::None, nullptr, nullptr},
    // Imports
    {"Import Scan", Im, nullptr, 0, G::None, nullptr, nullptr},
    {"Launch Pattern Fennimold", Sc, nullptr, 0, G::None, nullptr, nullptr},
    {"Import CO2 Dragster", Im, nullptr, 0, G::None, nullptr, nullptr},
    {"Import STL", Im, nullptr, 0, G::None, nullptr, nullptr},
    {"DXF Layout", Im, ":/Import DXF", 0, G::None, nullptr, nullptr},
    {"Import Tracing Image", Im, nullptr, 0, G::None, nullptr, nullptr},
    {"Import Image", Im, nullptr, 0, G::None, nullptr, nullptr},
    {"Generate Pattern", Im, ":/Import Image", 0, G::None, nullptr, nullptr},
    {"Import 3D Model", Im, ":/Import STL_1", 0, G::None, nullptr, nullptr},
    {"Import SVG", Im, nullptr, 0, G::None, nullptr, nullptr},
    {"Import G-Code", Im, ":/Import", 0, G::None, nullptr, nullptr},
    // Editing
    {"Undo", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Redo", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Cut", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Copy", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Duplicate", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Paste", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Delete", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Select All", Ed, nullptr, 0, G::None, nullptr, nullptr},
    // Account and help
    {"Manage ...", Sh, ":/Account Settings", 0, G::None, nullptr, nullptr},
    {"Help...", Sh, ":/Help", 0, G::None, nullptr, nullptr},
    {"About...", Sh, ":/Help", 0, G::None, nullptr, nullptr},
    // Tools, first run
    {"#pointer", To, ":/Selection Tool", C, G::Tool, "pointerToolAction", nullptr},
    {"Zoom", To, nullptr, C, G::Tool, "magnifyToolAction", nullptr},
    {"Look At", To, ":/Look At Tool", C, G::Tool, "lookAtToolAction", nullptr},
    {"#pattern", To, "", C, G::None, "patternToolAction", nullptr},
    {"Line Segment Tool", To, nullptr, C, G::Tool, "segmentsToolAction", nullptr},
    {"Connected Lines Tool", To, nullptr, C, G::Tool, "connectedToolAction", nullptr},
    {"Rectangle Tool", To, nullptr, C, G::Tool, "rectangleToolAction", nullptr},
    {"Circle Tool", To, nullptr, C, G::Tool, "circleToolAction", nullptr},
    {"Polygon Tool", To, nullptr, C, G::Tool, "polygonToolAction", nullptr},
    {"Star Tool", To, nullptr, C, G::Tool, "starToolAction", nullptr},
    {"Gear Tool", To, nullptr, C, G::Tool, "gearToolAction", nullptr},
    {"Cove Profile", To, ":/Cove Tool", C, G::Tool, "coveToolAction", nullptr},
    {"Classic Ogee Profile", To, ":/Classic Ogee Tool", C, G::Tool, "classicOgeeToolAction", nullptr},
    {"Roman Ogee Profile", To, ":/Roman Ogee Tool", C, G::Tool, "romanOgeeToolAction", nullptr},
    {"Cove and Bead Profile", To, ":/Cove and Bead Tool", C, G::Tool, "coveAndBeadToolAction", nullptr},
    // Boolean operations
    {"Union", Ed, ":/Boolean Union", 0, G::None, "booleanUnionAction", nullptr},
    {"Subtract", Ed, ":/Boolean Subtract", 0, G::None, "booleanSubtractAction", nullptr},
    {"Intersect", Ed, ":/Boolean Intersect", 0, G::None, "booleanIntersectAction", nullptr},
    {"Exclude", Ed, ":/Boolean Exclude", 0, G::None, "booleanExcludeAction", nullptr},
    // Tools, second run
    {"Spline Tool", To, nullptr, C, G::Tool, "splineToolAction", nullptr},
    {"Bezier Tool", To, ":/Spline Tool", C, G::Tool, "bezierToolAction", nullptr},
    {"Smart Bezier Tool", To, ":/Smart Drawing Tool", C, G::Tool, "smartBezierToolAction", nullptr},
    {"Edit Profile", To, nullptr, C, G::Tool, "routeToolAction", nullptr},
    {"Oval Tool", To, nullptr, C, G::Tool, "bezierOvalToolAction", nullptr},
    {"Round Corner Tool", To, nullptr, C, G::Tool, "roundCornerToolAction", nullptr},
    {"Square Tool", To, nullptr, C, G::Tool, "squareToolAction", nullptr},
    {"Rounded Rectangle Tool", To, nullptr, C, G::Tool, "roundedRectangleToolAction", nullptr},
    {"Scalloped Rectangle Tool", To, nullptr, C, G::Tool, "scallopedRectangleToolAction", nullptr},
    {"Text Tool", To, nullptr, C, G::Tool, "textToolAction", nullptr},
    {"Pan", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Rotate", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Trim Tool", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Shape Builder Tool", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Arc Tool", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Drill Tool", To, nullptr, C, G::Tool, "drillToolAction", nullptr},
    {"Mortise Tool", To, nullptr, C, G::Tool, "mortiseToolAction", nullptr},
    {"Keyhole Function", To, nullptr, C, G::Tool, "keyholeToolAction", nullptr},
    {"Add Vertex", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Tilt Tool", To, nullptr, C, G::None, nullptr, nullptr},
    {"Vector Group", To, nullptr, 0, G::Tool, nullptr, nullptr},
    {"Pocket Region", To, ":/Pocketing", 0, G::Tool, nullptr, nullptr},
    {"Join as Union", Op, ":/Merge Additive", 0, G::None, nullptr, nullptr},
    {"#attach", To, "", C, G::Tool, nullptr, nullptr},
    {"Break Figure", To, ":/Break Tool", C, G::Tool, nullptr, nullptr},
    {"Change to Line", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Change to Arc", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Change to Spline", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Make Horizontal", To, ":/Horizontal Tool", C, G::Tool, nullptr, nullptr},
    {"#detach", To, "", C, G::Tool, nullptr, nullptr},
    {"Remove Vertex", To, nullptr, C, G::Tool, nullptr, nullptr},
    {"Toggle Tangent", To, ":/Make Tangent", C, G::Tool, nullptr, nullptr},
    {"Make Equal", To, nullptr, C, G::Tool, nullptr,
     "Make Equal: click a reference arc or line, then click others to match its radius or length"},
    {"Make Vertical", To, ":/Vertical Tool", C, G::Tool, nullptr, nullptr},
    // Cut-outs and patterns
    {"Edit Cut Path", Op, nullptr, 0, G::None, nullptr, nullptr},
    {"Remove Cutout", Op, ":/Edit Cut Path", 0, G::None, "removeCutoutAction", nullptr},
    {"Make Pattern", Op, nullptr, 0, G::None, nullptr, nullptr},
    {"Extract Patterns", Op, nullptr, 0, G::None, nullptr, nullptr},
    // Board, bits and paths
    {"Square Board", Vi, nullptr, 0, G::None, nullptr, nullptr},
    {"Select Bit", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Global Carving Bit", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Roughing", Ca, ":/Roughing Bit", 0, G::None, nullptr, "Select the global roughing bit"},
    {"Individual", Ca, ":/Individual Carving Bit", 0, G::None, nullptr,
     "Select the carving bit for the selected pattern"},
    {"Edit Bit", Ca, ":/Select Bit", 0, G::None, nullptr, nullptr},
    {"Work Rotated 90°", Se, ":/Rotate 90 Deg CCW", C, G::None, nullptr,
     "Work this board turned a quarter turn -- for a design that runs along a long board.  Saved with "
     "the project, and anything placed is turned to match"},
    {"Preview Full Res", Vi, ":/Preview Hi-Res", C, G::None, nullptr, nullptr},
    {"Rout Profiles", Op, ":/Rout Profile", 0, G::None, nullptr, nullptr},
    {"Offset Path", Op, nullptr, 0, G::Tool, nullptr, nullptr},
    {"Simplify Path", Op, nullptr, 0, G::Tool, nullptr, nullptr},
    {"Edge Rout", Op, nullptr, 0, G::None, nullptr, nullptr},
    {"Extrude", Op, nullptr, 0, G::None, nullptr, nullptr},
    {"Revolve", Op, nullptr, 0, G::None, nullptr, nullptr},
    // View
    {"Toggle Perspective", Vi, nullptr, C, G::None, nullptr, "Toggle Perspective"},
    {"#autoRender", Vi, "", C, G::None, nullptr, "Toggle Auto-Render"},
    {"Render Low", Vi, ":/Render Quality", C, G::Quality, nullptr, nullptr},
    {"Render Medium", Vi, ":/Render Quality", C, G::Quality, nullptr, nullptr},
    {"Render High", Vi, ":/Render Quality", C, G::Quality, nullptr, nullptr},
    {"Render Best", Vi, ":/Render Quality", C, G::Quality, nullptr, nullptr},
    {"Toggle Grid", Vi, ":/Toggle View Grid", C, G::None, nullptr, nullptr},
    {"Toggle Snap to Grid", Vi, ":/Snap to Grid", C, G::None, nullptr, nullptr},
    {"Toggle Snap to Edge", Vi, ":/Snap to Edge", C, G::None, nullptr, nullptr},
    {"Toggle Control Points", Vi, nullptr, C, G::None, nullptr, nullptr},
    {"Toggle Non-Endpoints", Vi, nullptr, C, G::None, nullptr, nullptr},
    {"#centerGrid", Vi, "", C, G::None, nullptr, nullptr},
    {"Toggle Construction Lines", Vi, nullptr, CK, G::None, nullptr, nullptr},
    {"Toggle Constraint Labels", Vi, nullptr, C, G::None, nullptr, nullptr},
    // Lighting
    {"Top Left", Vi, ":/Lighting Top Left", C, G::Lighting, nullptr, nullptr},
    {"Top Center", Vi, ":/Lighting Top Center", C, G::Lighting, nullptr, nullptr},
    {"Top Right", Vi, ":/Lighting Top Right", C, G::Lighting, nullptr, nullptr},
    {"Center Left", Vi, ":/Lighting Center Left", C, G::Lighting, nullptr, nullptr},
    {"Center Right", Vi, ":/Lighting Center Right", C, G::Lighting, nullptr, nullptr},
    {"Bottom Left", Vi, ":/Lighting Bottom Left", C, G::Lighting, nullptr, nullptr},
    {"Bottom Center", Vi, ":/Lighting Bottom Center", C, G::Lighting, nullptr, nullptr},
    {"Bottom Right", Vi, ":/Lighting Bottom Right", C, G::Lighting, nullptr, nullptr},
    // Layout
    {"Center Horizontally", Ca, ":/Lock Center Horizontally", C, G::None, nullptr, nullptr},
    {"Center Vertically", Ca, ":/Lock Center Vertically", C, G::None, nullptr, nullptr},
    {"Center Both", Ca, ":/Lock Center Both", 0, G::None, nullptr, nullptr},
    {"Align Top", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Align Bottom", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Align Left", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Align Right", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Align Center Horizontally", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Align Center Vertically", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Center Group Horizontally", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Center Group Vertically", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Center Group Both", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Mirror Horizontally", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Mirror Diagonally", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Mirror Vertically", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Mirror All", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Mirror Across Line", Ca, "", 0, G::None, nullptr, nullptr},
    {"Flip Horizontally", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Flip Vertically", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Rotate 90° CW", Ca, ":/Rotate 90 Deg CW", 0, G::None, nullptr, nullptr},
    {"Rotate 90° CCW", Ca, ":/Rotate 90 Deg CCW", 0, G::None, nullptr, nullptr},
    {"Rotate 180°", Ca, ":/Rotate 180 Deg", 0, G::None, nullptr, nullptr},
    // Cut properties
    {"Select Surface", Ca, ":/Carve Surfaces", 0, G::None, nullptr, nullptr},
    {"Puff", Ca, ":/Puffing Tool", C, G::None, nullptr, nullptr},
    {"Edge Profile", Ca, nullptr, C, G::None, nullptr,
     "Edge Profile: run a bevel, cove, bead, ogee or cove and bead round the edge of the selected shapes"},
    {"Cut Path", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Flip Cut", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Edit Tabs", Ca, ":/Cut Path Tabs", C, G::Tool, nullptr, nullptr},
    {"Flip Feather", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Floor Feather", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Hide Cutout", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Reverse Profile", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Carve Region", Ca, nullptr, C, G::None, nullptr, nullptr},
    // Laser
    {"Laser Fill", La, nullptr, C, G::None, nullptr, nullptr},
    {"Etch", La, ":/Laser Settings", 0, G::None, nullptr, nullptr},
    {"Laser Cut", La, nullptr, 0, G::None, nullptr, nullptr},
    {"Laser Vector Group", La, ":/Vector Group", 0, G::None, nullptr, nullptr},
    {"Material Test", La, ":/Laser Settings", 0, G::None, nullptr,
     "Burn a grid of squares at different settings, then read your settings off the board"},
    {"Use Settings", La, ":/Laser Fill", 0, G::None, nullptr,
     "Take the selected item's laser settings and save them into the material, or apply them to the "
     "selection"},
    {"Slice to Layers", La, ":/Laser Cut", 0, G::None, nullptr,
     "Slice the selected relief into stacked layers to laser cut and glue up"},
    {"Layer Slicer", La, ":/Laser Cut", 0, G::None, nullptr,
     "Import an image, 3D model or pattern and slice it into stacked layers to cut and glue up"},
    {"AI Layer Slicer", La, ":/Laser Cut", 0, G::None, nullptr,
     "Generate a 3D relief from a description or photo, then slice it into stacked layers"},
    // Pattern operations
    {"Invert Pattern", Op, ":/Invert", C, G::None, nullptr, nullptr},
    {"Outline Patterns", Op, ":/Outline Pattern", 0, G::None, nullptr, nullptr},
    {"Crop Pattern", Op, ":/Outline Pattern", 0, G::None, nullptr,
     "Crop Pattern: select a closed shape over a pattern; the pattern behind it is trimmed to that "
     "shape.  The shape is left in place so it can be adjusted and the crop repeated."},
    {"Carving Cutout", Op, nullptr, 0, G::None, nullptr,
     "Cut out the selected object(s): offset the outline by 1.5x the bit diameter and pierce it"},
    {"Copy Array", Op, nullptr, 0, G::None, nullptr, nullptr},
    // Bit optimisation and advice
    {"Bit Optimization None", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Bit Optimization Low", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Bit Optimization Medium", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Bit Optimization Best", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Design Tips", Op, nullptr, 0, G::None, nullptr,
     "Design Tips: look over the whole project and suggest changes that make it carve better, with the "
     "option to apply each one."},
    {"Auto Optimize", Op, nullptr, 0, G::None, nullptr,
     "Auto Optimize: apply best bit optimization, remove feather inside rasters, and add draft to "
     "vertical walls on the selection."},
    // Feather
    {"Feather None", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Feather eigth inch", Ca, ":/Feather eighth inch", C, G::None, nullptr, nullptr},
    {"Feather quarter inch", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Feather half inch", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"#customFeather", Ca, ":/Feather Custom", C, G::None, nullptr, nullptr},
    // Faces
    {"Front Face", Vi, ":/Front", 0, G::None, nullptr, nullptr},
    {"Front Face CW", Vi, ":/Front 90 Deg CW", 0, G::None, nullptr, nullptr},
    {"Front Face CCW", Vi, ":/Front 90 Deg CCW", 0, G::None, nullptr, nullptr},
    {"Rear Face", Vi, ":/Rear", 0, G::None, nullptr, nullptr},
    {"Rear Face CW", Vi, ":/Rear 90 Deg CW", 0, G::None, nullptr, nullptr},
    {"Rear Face CCW", Vi, ":/Rear 90 Deg CCW", 0, G::None, nullptr, nullptr},
    {"Rear Face 180", Vi, ":/Rear 180 Deg", 0, G::None, nullptr, nullptr},
    // Board texture
    {"Board Texture", Vi, ":/Board Texture On", C, G::Texture, nullptr, nullptr},
    {"Lithopane Texture", Vi, ":/Lithopane View", C, G::Texture, nullptr, nullptr},
    {"No Texture", Vi, ":/Board Texture Off", C, G::Texture, nullptr, nullptr},
    // Dither
    {"Raster", La, ":/Dither None", C, G::None, nullptr, nullptr},
    {"Floyd-Steinberg", La, ":/Dither Floyd Steinberg", C, G::None, nullptr, nullptr},
    {"Atkinson", La, ":/Dither Atkinson", C, G::None, nullptr, nullptr},
    {"Ordered (Bayer)", La, ":/Dither Ordered", C, G::None, nullptr, nullptr},
    {"Burkes", La, ":/Dither Burkes", C, G::None, nullptr, nullptr},
    {"Stucki", La, ":/Dither Stucki", C, G::None, nullptr, nullptr},
    {"Sierra", La, ":/Dither Sierra", C, G::None, nullptr, nullptr},
    {"Jarvis", La, ":/Dither", C, G::None, nullptr, nullptr},
    {"Halftone", La, ":/Dither", C, G::None, nullptr, nullptr},
    // Draft
    {"Draft None", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Draft Small", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Draft Medium", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Draft Large", Ca, nullptr, C, G::None, nullptr, nullptr},
    {"Draft Custom", Ca, ":/Custom Draft", C, G::None, nullptr, nullptr},
    // Merge style
    {"Merge None", Ca, nullptr, C, G::Merge, nullptr, nullptr},
    {"Merge Additive", Ca, nullptr, C, G::Merge, nullptr, nullptr},
    {"Merge Subtractive", Ca, nullptr, C, G::Merge, nullptr, nullptr},
    {"Merge Additive (Abs)", Ca, ":/Additive Absolute", C, G::Merge, nullptr, nullptr},
    // Clip
    {"Clip None", Ca, nullptr, C, G::Clip, nullptr, nullptr},
    {"Clip Inclusive", Ca, nullptr, C, G::Clip, nullptr, nullptr},
    {"Clip Exclusive", Ca, nullptr, C, G::Clip, nullptr, nullptr},
    // Text and pattern edits
    {"Edit Text", Ed, nullptr, 0, G::None, nullptr, nullptr},
    {"Replace Pattern", Ed, "", 0, G::None, nullptr, nullptr},
    {"Clean Up Pattern...", Ed, "", 0, G::None, nullptr, nullptr},
    // Sweeps
    {"Sweep Rounded", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Sweep Corner", Ca, nullptr, 0, G::None, nullptr, nullptr},
    {"Sweep with Rails", Ca, ":/Rail Sweep", 0, G::None, nullptr, nullptr},
};

// The action of each tool value (20 and 21 have none of their own).
const std::array<const char*, BoardTool::LastTool + 1> toolKeyTable = {
    "#pointer", "Rotate", "Pan", "Zoom", "Look At", "#pattern", "Line Segment Tool",
    "Connected Lines Tool", "Bezier Tool", "Smart Bezier Tool", "Spline Tool", "Square Tool",
    "Rectangle Tool", "Rounded Rectangle Tool", "Scalloped Rectangle Tool", "Circle Tool", "Oval Tool",
    "Polygon Tool", "Star Tool", "Gear Tool", "#pointer", "#pointer", "Edit Profile", "Text Tool",
    "Trim Tool", "Arc Tool", "Drill Tool", "Mortise Tool", "Keyhole Function", "Add Vertex", "#attach",
    "Break Figure", "Change to Line", "Change to Arc", "Change to Spline", "Make Horizontal", "#detach",
    "Remove Vertex", "Toggle Tangent", "Make Vertical", "Tilt Tool", "Vector Group", "Pocket Region",
    "Warp Tool", "Position Group", "Pattern Along Path", "Edit Tabs", "Round Corner Tool",
    "Shape Builder Tool", "Cove Profile", "Classic Ogee Profile", "Roman Ogee Profile",
    "Cove and Bead Profile", "Make Equal",
};

// In order. A key that an earlier entry already took stays with that entry:
// a key on two actions is ambiguous and would run neither.
const std::vector<CommandRegistry::Shortcut> shortcutTable = {
    {"Oval Tool", Qt::Key_O},
    {"Rectangle Tool", Qt::Key_R},
    {"Arc Tool", Qt::Key_A},
    {"Circle Tool", Qt::Key_C},
    {"Connected Lines Tool", Qt::Key_E},
    {"Drill Tool", Qt::Key_D},
    {"#pattern", Qt::Key_P},
    {"#pointer", Qt::Key_Home},
    {"Line Segment Tool", Qt::Key_L},
    {"Bezier Tool", Qt::Key_V},
    {"Square Tool", Qt::Key_S},
    {"Text Tool", Qt::Key_T},
    {"Trim Tool", Qt::Key_M},
    {"Edit Profile", Qt::Key_U},
    {"Front Face", Qt::CTRL | Qt::SHIFT | Qt::Key_F},
    {"Rear Face", Qt::CTRL | Qt::SHIFT | Qt::Key_R},
    {"Square Board", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"Align Bottom", Qt::ALT | Qt::SHIFT | Qt::Key_B},
    {"Align Left", Qt::ALT | Qt::SHIFT | Qt::Key_L},
    {"Align Right", Qt::ALT | Qt::SHIFT | Qt::Key_R},
    {"Align Top", Qt::ALT | Qt::SHIFT | Qt::Key_T},
    {"Center Group Vertically", Qt::ALT | Qt::SHIFT | Qt::Key_V},
    {"Center Group Horizontally", Qt::ALT | Qt::SHIFT | Qt::Key_H},
    {"Center Horizontally", Qt::SHIFT | Qt::Key_H},
    {"Center Vertically", Qt::SHIFT | Qt::Key_V},
    {"Flip Horizontally", Qt::CTRL | Qt::ALT | Qt::Key_H},
    {"Flip Vertically", Qt::CTRL | Qt::ALT | Qt::Key_V},
    {"Mirror Diagonally", Qt::CTRL | Qt::SHIFT | Qt::Key_D},
    {"Mirror Horizontally", Qt::CTRL | Qt::SHIFT | Qt::Key_H},
    {"Mirror Vertically", Qt::CTRL | Qt::SHIFT | Qt::Key_V},
    {"Mirror All", Qt::CTRL | Qt::SHIFT | Qt::Key_A},
    {"Rotate 180°", Qt::ALT | Qt::SHIFT | Qt::Key_H},
    {"Rotate 90° CCW", Qt::ALT | Qt::SHIFT | Qt::Key_L},
    {"Rotate 90° CW", Qt::ALT | Qt::SHIFT | Qt::Key_R},
    {"Toggle Control Points", Qt::CTRL | Qt::Key_H},
    {"Toggle Non-Endpoints", Qt::CTRL | Qt::Key_E},
    {"Select All", Qt::CTRL | Qt::Key_A},
    {"Cut", Qt::CTRL | Qt::Key_X},
    {"Copy", Qt::CTRL | Qt::Key_C},
    {"Paste", Qt::CTRL | Qt::Key_V},
    {"Undo", Qt::CTRL | Qt::Key_Z},
    {"Redo", Qt::CTRL | Qt::Key_Y},
    {"Delete", Qt::Key_Backspace},
};

// The names the tips give the commands that show no text of their own.
const std::pair<const char*, const char*> roleNames[] = {
    {"#pointer", QT_TRANSLATE_NOOP("MainForm", "Pointer")},
    {"#pattern", QT_TRANSLATE_NOOP("MainForm", "Pattern Tool")},
};

// The tip with the key appended: the part before the first opening bracket
// (white space normalised) keeps a second run from adding a second key. A
// tip names its command first: an empty one takes `name`.
QString tipWithKey(const QString& tip, const QKeySequence& key, const QString& name)
{
    // Everything from the first opening bracket on is dropped, so a tip that gets a key must not
    // carry a bracket in its own wording. For example, "Oval Tool" becomes "Oval Tool (O)"; on a
    // second run the bracket is found at 10, the part before it is trimmed to "Oval Tool", and the
    // result is the same again.
    const qsizetype bracket = tip.indexOf(QLatin1Char('('));
    QString base = bracket < 0 ? tip : tip.left(bracket).simplified();
    // A command with a '#' key has no text, so its action has no tip to start from unless one was
    // set. For "#pointer" the name gives "Pointer (Home)" instead of a bare " (Home)".
    if (base.isEmpty())
        base = name;
    // The portable form spells the keys the same way on every platform, as in "Cut (Ctrl+X)".
    return base + QStringLiteral(" (") + key.toString(QKeySequence::PortableText) + QLatin1Char(')');
}

// The '#' keys listed in roleNames get a translated name. Any other key is returned as it stands,
// since it is also the English text of its command. The keys are decoded as UTF-8 because some
// hold characters such as the degree sign.
QString commandName(const char* key)
{
    for (const auto& [role, name] : roleNames) {
        if (qstrcmp(role, key) == 0)
            return QCoreApplication::translate("MainForm", name);
    }
    return QString::fromUtf8(key);
}


// The submenu titles of the context menu. Each is turned by menuKey into the key under which
// makePropertyMenus adopted the menu, so the spelling has to match the title there exactly:
// "Center" is looked up as "#Center menu". When no menu answers to a title, addEnabledActions
// leaves its entries out.
const char* const Center = "Center";
const char* const Align = "Align";
const char* const Mirror = "Mirror";
const char* const Flip = "Flip";
const char* const Feather = "Feather";
const char* const Draft = "Draft";
const char* const Merge = "Merge";
const char* const BitOpt = "Bit Optimization";

// The board's context menu, in order.
const std::vector<CommandRegistry::MenuEntry> contextMenuTable = {
    {"Center Horizontally", Center},
    {"Center Vertically", Center},
    {"Center Both", Center},
    {"Center Group Horizontally", Center},
    {"Center Group Vertically", Center},
    {"Center Group Both", Center},
    {"Align Top", Align},
    {"Align Bottom", Align},
    {"Align Left", Align},
    {"Align Right", Align},
    {"Align Center Horizontally", Align},
    {"Align Center Vertically", Align},
    {"Mirror Horizontally", Mirror},
    {"Mirror Vertically", Mirror},
    {"Mirror Diagonally", Mirror},
    {"Mirror All", Mirror},
    {"Flip Vertically", Flip},
    {"Flip Horizontally", Flip},
    {nullptr, Flip},
    {"Rotate 90° CW", Flip},
    {"Rotate 90° CCW", Flip},
    {"Rotate 180°", Flip},
    {nullptr, nullptr},
    {"Outline Patterns", nullptr},
    {"Crop Pattern", nullptr},
    {"Offset Path", nullptr},
    {"Simplify Path", nullptr},
    {"Edit Outline Tool", nullptr},
    {"Place Tabs", nullptr},
    {nullptr, nullptr},
    {"Hide Carving", nullptr},
    {"Invert Pattern", nullptr},
    {"Pattern Along Path", nullptr},
    {"Make Pattern", nullptr},
    {"Tilt Tool", nullptr},
    {"Warp Tool", nullptr},
    {"Position Group", nullptr},
    {"Join as Union", nullptr},
    {nullptr, nullptr},
    {"Edit Text", nullptr},
    {"Replace Pattern", nullptr},
    {"Clean Up Pattern...", nullptr},
    {"Text Along Path", nullptr},
    {"Remove Text Along Path", nullptr},
    {nullptr, nullptr},
    {"Select Bit", nullptr},
    {nullptr, nullptr},
    {"Vector Group", nullptr},
    {"Pocket Region", nullptr},
    {nullptr, nullptr},
    {"Make Group", nullptr},
    {"Ungroup", nullptr},
    {nullptr, nullptr},
    {"Feather None", Feather},
    {"Feather eigth inch", Feather},
    {"Feather quarter inch", Feather},
    {"Feather half inch", Feather},
    {"#customFeather", Feather},
    {"Flip Feather", nullptr},
    {"Draft None", Draft},
    {"Draft Small", Draft},
    {"Draft Medium", Draft},
    {"Draft Large", Draft},
    {"Draft Custom", Draft},
    {"Merge None", Merge},
    {"Merge Additive", Merge},
    {"Merge Subtractive", Merge},
    {"Merge Additive (Abs)", Merge},
    {"Bit Optimization None", BitOpt},
    {"Bit Optimization Low", BitOpt},
    {"Bit Optimization Medium", BitOpt},
    {"Bit Optimization Best", BitOpt},
    {nullptr, nullptr},
    {"Remove Cutout", nullptr},
    {nullptr, nullptr},
    {"Delete", nullptr},
    {"Copy", nullptr},
    {"Duplicate", nullptr},
    {"Paste", nullptr},
    {nullptr, nullptr},
    {"Select All", nullptr},
};

// The exclusive groups by their place in Group.
constexpr int GroupCount = 7;

} // namespace
} // namespace commandtables

// ---- The context ----

bool CommandRegistry::Context::editorBoard() const
{
    // False without a board, so callers need not test the pointer first. Any one of the three
    // flags is enough.
    return board && (board->editorBoard || board->envelopeBoard || board->trajectoryBoard);
}

// Needs a view but not a board: a view whose board is null counts as plain, because editorBoard()
// is false for it. Without a view the answer is false, so this is not simply the opposite of
// editorBoard().
bool CommandRegistry::Context::plain() const
{
    return view && !editorBoard();
}

// The same question as editorBoard(), asked of recordBoard. The two pointers are separate members
// of the context and may give different answers.
bool CommandRegistry::Context::recordEditor() const
{
    return recordBoard && (recordBoard->editorBoard || recordBoard->envelopeBoard || recordBoard->trajectoryBoard);
}

// Narrower than recordEditor(): a record board with only trajectoryBoard set is left out.
bool CommandRegistry::Context::recordProfileOrEnvelope() const
{
    return recordBoard && (recordBoard->editorBoard || recordBoard->envelopeBoard);
}

// The other narrowing of recordEditor(): a record board with only editorBoard set is left out. An
// envelope board satisfies both this and recordProfileOrEnvelope().
bool CommandRegistry::Context::recordEnvelopeOrPath() const
{
    return recordBoard && (recordBoard->envelopeBoard || recordBoard->trajectoryBoard);
}

// Asks recordBoard, while newerLine() asks board. Take care to pick the one that the rule is
// about, since both compile in any rule.
bool CommandRegistry::Context::recordNewerLine() const
{
    return recordBoard && (recordBoard->isTarvish() || recordBoard->isTarvish2());
}

// Either kind of turning counts, and no board means false.
bool CommandRegistry::Context::turned() const
{
    return board && (board->rotary || board->fourthAxis);
}

bool CommandRegistry::Context::newerLine() const
{
    return board && (board->isTarvish() || board->isTarvish2());
}

// ---- The tables ----

const std::vector<CommandRegistry::Row>& CommandRegistry::rows()
{
    return commandtables::catalogueTable;
}

// The entries of one submenu have to stand together, broken only by separators of that same
// submenu. addEnabledActions clears a submenu each time the table enters it, so a second run of
// "Align" entries further down would wipe out the first.
const std::vector<CommandRegistry::MenuEntry>& CommandRegistry::contextMenu()
{
    return commandtables::contextMenuTable;
}

// The order matters: assignShortcuts goes through it from the top and the first entry to ask for a
// key gets it. To give a disputed key to another command, move its entry up.
const std::vector<CommandRegistry::Shortcut>& CommandRegistry::shortcuts()
{
    return commandtables::shortcutTable;
}

// Indexed by tool value, so the place of a key in the table is its meaning. Index 6 is "Line
// Segment Tool"; putting a key in the middle would shift all later tools by one.
const std::array<const char*, BoardTool::LastTool + 1>& CommandRegistry::toolKeys()
{
    return commandtables::toolKeyTable;
}

// Makes the key of a property menu from its title, for example "#Flip menu" from "Flip". The '#'
// marks a key that is not shown as text, and the ending keeps it apart from the catalogue: the
// menu "Feather" cannot meet a command's key.
QString CommandRegistry::menuKey(const QString& title)
{
    return QLatin1Char('#') + title + QStringLiteral(" menu");
}

// ---- The actions ----

CommandRegistry::CommandRegistry(QObject* window)
    : m_window(window)
{
    // Fails the build when a group is added after Clip without raising GroupCount. The loop in
    // build() would otherwise make no QActionGroup for the new one.
    static_assert(int(Group::Clip) + 1 == commandtables::GroupCount);
    // The rules can be installed before build() has made any action, because they hold keys and
    // not pointers. The action is looked up when a rule's state is applied.
    installRules();
}

// Makes the actions of the catalogue in table order, with their groups, and then fills the table
// of tools. It has to run before assignShortcuts, action() and the other lookups can find
// anything. The window is the parent of the actions and groups and so deletes them.
void CommandRegistry::build(const Joining& joining)
{
    // Starts at 1 because Group::None stands for no group; rows that carry it are skipped below
    // when the actions are put in their groups.
    for (int g = 1; g < commandtables::GroupCount; ++g)
        m_groups[size_t(g)] = new QActionGroup(m_window);

    for (const Row& row : commandtables::catalogueTable) {
        // Keys are decoded as UTF-8 here and at every lookup. With another decoding on one side, a
        // key such as "Rotate 90° CW" would not be found.
        const QString key = QString::fromUtf8(row.key);
        const bool role = key.startsWith(QLatin1Char('#'));
        // A key with a leading '#' names a role and is not meant for the user, so its action
        // starts without text. For all other rows the key serves as the text.
        const QString text = role ? QString() : key;
        // A null icon means that the name follows from the text: "Cut" takes ":/Cut". A row names
        // its icon when the two differ, as "Union" does with ":/Boolean Union". A '#' row has to
        // name one, since it has no text to derive it from.
        const QString icon = row.icon ? QString::fromUtf8(row.icon) : QStringLiteral(":/") + text;
        auto* made = new QAction(m_window);
        made->setIcon(ActionIcons::icon(icon));
        made->setText(text);
        // Keys must be unique in the catalogue. A second row with the same key would replace the
        // first in m_actions, and the first action would still exist but no longer be found by its
        // key.
        m_actions.insert(key, made);
        m_keys.insert(made, key);
        // Kept apart from m_actions, which also receives adopted actions. startDefaults goes
        // through this list and so leaves adopted actions alone.
        m_catalogue.append(made);
        if (row.flags & Checkable)
            made->setCheckable(true);
        // Comes after setCheckable, as an action has to be checkable before it can be checked.
        if (row.flags & Checked)
            made->setChecked(true);
        if (row.objectName)
            made->setObjectName(QLatin1String(row.objectName));
        if (row.toolTip)
            made->setToolTip(QString::fromUtf8(row.toolTip));

        // The first of two calls for each action: text, icon, flags, object name and tip are set,
        // but the action is in no group of the registry yet. The last argument tells the calls
        // apart. An empty joining is allowed.
        if (joining)
            joining(key, made, false);
        if (row.group != Group::None)
            m_groups[size_t(row.group)]->addAction(made);
        // Stands between the two joining calls: it overrides a disabling done in the first call,
        // while the second call can still change the state.
        if (row.group == Group::Lighting)
            made->setEnabled(true);
        if (joining)
            joining(key, made, true);
    }

    // Runs after the loop above because a tool's row can stand anywhere in the catalogue. Values
    // 0, 20 and 21 all get the "#pointer" action, and a key without an action would give a null
    // entry.
    for (int tool = 0; tool <= BoardTool::LastTool; ++tool)
        m_toolActions[size_t(tool)] = m_actions.value(QString::fromUtf8(commandtables::toolKeyTable[size_t(tool)]));
}

// Gives each key to the first entry that asks for it. For example, "Center Group Horizontally"
// takes Alt+Shift+H, so "Rotate 180°" further down gets neither the shortcut nor a change to its
// tip. "Rotate 90° CCW" and "Rotate 90° CW" likewise yield to "Align Left" and "Align Right".
void CommandRegistry::assignShortcuts()
{
    QSet<int> taken;
    for (const Shortcut& def : commandtables::shortcutTable) {
        QAction* target = action(QString::fromUtf8(def.action));
        // Checked before the key is marked as taken, so an entry without an action does not block
        // the key for a later one.
        if (!target)
            continue;
        // toCombined packs the modifiers and the key into one int. Key_H with Shift and Key_H with
        // Ctrl are therefore different values and do not clash.
        if (taken.contains(def.key.toCombined()))
            continue;
        taken.insert(def.key.toCombined());
        const QKeySequence key(def.key);
        target->setShortcut(key);
        // Starts from the tip the action has now, so a tip from the catalogue or one set while
        // joining is kept up to its first bracket. commandName only matters when that leaves
        // nothing.
        target->setToolTip(commandtables::tipWithKey(target->toolTip(), key, commandtables::commandName(def.action)));
    }
}

// Null for an unknown key and for any key before build(), so callers have to test the result.
// Finds adopted actions too.
QAction* CommandRegistry::action(const QString& key) const
{
    return m_actions.value(key);
}

// Keeps the order and number of the keys: an unknown key leaves a null in its place, so a caller
// can match results to keys by position but has to expect nulls.
QList<QAction*> CommandRegistry::actions(std::initializer_list<const char*> keys) const
{
    QList<QAction*> list;
    for (const char* key : keys)
        list.append(action(QString::fromUtf8(key)));
    return list;
}

// The reverse of action(). An action that was neither built nor adopted here gives an empty
// string, which handled() uses to pass over foreign actions.
QString CommandRegistry::keyOf(const QAction* action) const
{
    return m_keys.value(action);
}

// Any int may be passed: a value below 0 or above LastTool gives null instead of reading outside
// the table.
QAction* CommandRegistry::toolAction(int tool) const
{
    return tool >= 0 && tool <= BoardTool::LastTool ? m_toolActions[size_t(tool)] : nullptr;
}

// The reverse of toolAction(), except for shared actions: toolAction(20) is the "#pointer" action,
// and toolOf of that action is 0. Gives -1 for an action that is no tool.
int CommandRegistry::toolOf(const QAction* chosen) const
{
    // Without this test a null argument would match the first tool value that has no action.
    if (!chosen)
        return -1;
    // 20 and 21 share the Selection action; the first match, 0, is the tool.
    for (int value = 0; value <= BoardTool::LastTool; ++value) {
        if (m_toolActions[size_t(value)] == chosen)
            return value;
    }
    return -1;
}

QActionGroup* CommandRegistry::group(Group which) const
{
    return m_groups[size_t(which)];
}

// Notes that the command has a handler, for facts() to report. It connects nothing, and a repeated
// call changes nothing.
void CommandRegistry::handled(const QString& key)
{
    m_handled.insert(key, true);
}

// For callers that hold the action and not its key. An action unknown to the registry is passed
// over without a note.
void CommandRegistry::handled(const QAction* action)
{
    const QString key = keyOf(action);
    if (!key.isEmpty())
        handled(key);
}

// Notes a group that is served as a whole. facts() asks the group for its members when it runs, so
// actions that join the group after this call are counted as well. Null and repeated groups are
// ignored.
void CommandRegistry::grouped(QActionGroup* served)
{
    if (served && !m_handledGroups.contains(served))
        m_handledGroups.append(served);
}

// ---- The rules ----

void CommandRegistry::addRule(std::initializer_list<const char*> keys, unsigned occasions, Rule rule)
{
    // Only pointers go into the vector. The other overload turns them into QStrings before it
    // returns, so the texts need to last no longer than the call.
    addRule(std::vector<const char*>(keys), occasions, std::move(rule));
}

// Splits the keys in two. Ordinary commands share a single entry, so their rule is evaluated once
// for all of them. Each tool, known by its place in m_toolKeys, gets an entry of its own, because
// its mark depends on which tool it is. With two commands and two tools, three entries are added.
void CommandRegistry::addRule(const std::vector<const char*>& keys, unsigned occasions, Rule rule)
{
    // The rule is copied and not moved, because the loop over the tools below still needs it.
    RuleEntry entry{{}, occasions, rule, false};
    std::vector<QString> tools;
    for (const char* key : keys) {
        const QString each = QString::fromUtf8(key);
        (m_toolKeys.contains(each) ? tools : entry.keys).push_back(each);
    }
    // Skipped when all keys were tools, so that no entry without keys is kept and evaluated for
    // nothing.
    if (!entry.keys.empty())
        m_rules.push_back(std::move(entry));
    // A tool given a rule once its mark has one: the rule takes the mark's
    // place and carries the mark.
    for (const QString& key : tools) {
        // Only an entry that is there for the mark alone is replaced. A second rule for the same
        // tool finds none and is added beside the first, so both run, in the order they were
        // added. The entry is compared by its first key, so a mark-only entry must have one.
        std::erase_if(m_rules, [&key](const RuleEntry& held) { return held.markOnly && held.keys.front() == key; });
        // Chosen is added to the occasions whatever the caller asked for, so that the tool's mark
        // is brought up to date each time a tool is chosen.
        m_rules.push_back(RuleEntry{{key}, occasions | Chosen, markedRule(key, occasions, rule), false});
    }
}

// Joins two sources of state for one command: the rule `decided` on its own occasions, and the
// mark that markOption hands in on Marked. `decided` may be empty, and then only marks have an
// effect.
void CommandRegistry::addMarkedRule(const char* key, unsigned occasions, Rule decided)
{
    // The key is copied into a QByteArray because the rule outlives this call, and the caller's
    // pointer need not.
    addRule({key}, occasions | Marked, [name = QByteArray(key), occasions, decided = std::move(decided)](const Context& c) {
        // Marked is masked out so that a mark alone does not ask `decided`. The state then starts
        // with nothing set, and apply leaves alone whatever the mark does not name.
        State state = decided && c.on(occasions & ~Marked) ? decided(c) : State{};
        // Each mark reaches all marked rules, so every rule compares the key with its own. A mark
        // meant for another command returns an empty state, which changes nothing.
        if (c.on(Marked) && c.marking && qstrcmp(c.marking, name.constData()) == 0) {
            state.checked = c.mark;
            // An offer can enable but not disable. markOption(key, true, false) checks the command
            // and leaves its enabled state as it was; with a last argument of true it is enabled
            // as well.
            if (c.offer)
                state.enabled = true;
        }
        return state;
    });
}

// One shared occasion is enough: asked for Start, an entry for Start and Chosen counts. It tells
// only that a rule would run, not that the rule sets anything.
bool CommandRegistry::hasRule(const QString& key, unsigned occasions) const
{
    for (const RuleEntry& entry : m_rules) {
        if (!(entry.occasions & occasions))
            continue;
        for (const QString& each : entry.keys) {
            if (each == key)
                return true;
        }
    }
    return false;
}

// Evaluates the entries that share an occasion with the call, in the order they were added. When
// two of them set the same property of a command, the later one wins. m_rules must not change
// while the loop walks it.
void CommandRegistry::refresh(unsigned occasions, const Context& given)
{
    // A copy, so that the occasions can be filled in here. What the caller left in that field is
    // overwritten, and the rules see the occasions really being refreshed.
    Context context = given;
    context.occasions = occasions;
    // A count and not a flag: setting states emits signals, and a slot may refresh again. The
    // inner run then ends without marking the outer one as finished.
    ++m_refreshing;
    // The defaults go first so that the Start rules below have the last word. The other way round,
    // they would overwrite what the rules decided.
    if (occasions & Start)
        startDefaults();
    for (const RuleEntry& entry : m_rules) {
        if (!(entry.occasions & occasions))
            continue;
        // Evaluated once per entry, and the result goes to all its keys. Commands that need
        // different answers therefore need separate entries.
        const State state = entry.rule(context);
        for (const QString& key : entry.keys)
            apply(key, state);
    }
    --m_refreshing;
}

void CommandRegistry::apply(const QString& key, const State& state)
{
    QAction* target = action(key);
    // A rule may name a property menu that has not been adopted yet. It is passed over here, and
    // adopt() makes up for the start state later.
    if (!target)
        return;
    // Each part of the state is optional, and one that is not set leaves the action as it is.
    // Visibility goes first because in Qt showing or hiding an action also affects whether it is
    // enabled, so the rule's own answer on that has to come after.
    if (state.visible)
        target->setVisible(*state.visible);
    if (state.enabled)
        target->setEnabled(*state.enabled);
    // setChecked emits toggled but not triggered, so slots connected to triggered do not run when
    // a refresh sets a mark. In an exclusive group, checking one action unchecks the one before
    // it.
    if (state.checked)
        target->setChecked(*state.checked);
}

// Brings an action made elsewhere, such as a property menu's, under a key, so that lookups and
// rules reach it. A key already in use would from then on lead to the new action. It stays out of
// m_catalogue, so the start defaults do not disable it.
void CommandRegistry::adopt(const char* key, QAction* adopted)
{
    const QString name = QString::fromUtf8(key);
    m_adopted.insert(name);
    m_actions.insert(name, adopted);
    m_keys.insert(adopted, name);
    // The same bare start context that refreshStart uses. The action may arrive after the start
    // refresh has run, so the Start rules naming it are applied now, and only to it; other
    // commands in the same entries are not touched.
    Context start;
    start.start = true;
    start.occasions = Start;
    ++m_refreshing;
    for (const RuleEntry& entry : m_rules) {
        if ((entry.occasions & Start) && std::find(entry.keys.begin(), entry.keys.end(), name) != entry.keys.end())
            apply(name, entry.rule(start));
    }
    --m_refreshing;
}

// Only the catalogue: the tool bars' show and hide actions and the ribbon's
// own actions are not commands of a document. The actions whose rule knows
// the start state take it; hidden ones without keep theirs; the tools
// without are offered.
void CommandRegistry::startDefaults()
{
    for (QAction* each : m_catalogue) {
        // hasRule is asked for Start alone: a command whose rules only cover other occasions is
        // disabled here and waits for one of them.
        if (each->isVisible() && !hasRule(keyOf(each), Start))
            each->setEnabled(false);
    }
    // A member disabled on its own stays disabled when only its group is
    // enabled, so each one is enabled.
    QActionGroup* tools = group(Group::Tool);
    if (!tools)
        return;
    // The group may have been disabled as a whole, and its members cannot be enabled while it is.
    tools->setEnabled(true);
    // The loop above has just disabled these too, so this one turns them on again. What counts is
    // membership of the group and not a tool value: "Offset Path" is a member and is offered,
    // while "Tilt Tool" has a tool value but no group and stays disabled unless a Start rule says
    // otherwise.
    for (QAction* tool : tools->actions()) {
        if (!hasRule(keyOf(tool), Start))
            tool->setEnabled(true);
    }
}

// Gathers, for each row of the catalogue and in its order, what is known about how the command is
// served. Adopted actions are not listed. It should run after build() and after the handlers have
// been noted, as it reports the state at the time of the call.
QList<CommandRegistry::Facts> CommandRegistry::facts() const
{
    QSet<const QAction*> tools;
    for (QAction* tool : m_toolActions)
        tools.insert(tool);
    QList<Facts> out;
    for (const Row& row : commandtables::catalogueTable) {
        Facts f;
        f.key = QString::fromUtf8(row.key);
        f.owner = row.owner;
        const QAction* made = action(f.key);
        // True for actions that have a tool value. This differs from being in the Tool group:
        // "#pattern" is a tool here although its row names no group.
        f.tool = tools.contains(made);
        f.role = f.key.startsWith(QLatin1Char('#'));
        // A key that was never noted gives false. This is kept apart from `grouped`, so a command
        // can be served directly, through its group, or both ways.
        f.handled = m_handled.value(f.key);
        for (QActionGroup* served : m_handledGroups) {
            // The cast is there only because the list holds non-const pointers and contains()
            // takes the same type. The action is compared and not changed.
            if (made && served->actions().contains(const_cast<QAction*>(made)))
                f.grouped = true;
        }
        for (const RuleEntry& entry : m_rules) {
            for (const QString& each : entry.keys) {
                // Counts entries and not calls of addRule, and an entry that only carries a tool's
                // mark counts too. A tool may thus show a rule before it has been given one of its
                // own.
                if (each == f.key)
                    ++f.rules;
            }
        }
        out.append(f);
    }
    return out;
}

// Lists the keys used in a table or a rule that name no command, each with the place it was found.
// It compares against the catalogue and the adopted names and not the built actions, so it does
// not need build(). A rule for a property menu is listed until that menu has been adopted.
QStringList CommandRegistry::unknownKeys() const
{
    QSet<QString> known = m_adopted;
    for (const Row& row : commandtables::catalogueTable)
        known.insert(QString::fromUtf8(row.key));
    QStringList unknown;
    // A null key is a separator of the context menu and is passed over. A wrong key appears once
    // for each place that uses it, for example as "shortcuts: Foo" and "context menu: Foo".
    auto check = [&](const char* key, const char* table) {
        if (key && !known.contains(QString::fromUtf8(key)))
            unknown.append(QString::fromUtf8(table) + QStringLiteral(": ") + QString::fromUtf8(key));
    };
    for (const char* key : commandtables::toolKeyTable)
        check(key, "tools");
    for (const Shortcut& def : commandtables::shortcutTable)
        check(def.action, "shortcuts");
    for (const MenuEntry& entry : commandtables::contextMenuTable)
        check(entry.action, "context menu");
    for (const RuleEntry& entry : m_rules) {
        // The bytes made by toUtf8 last until the call returns, which is enough because check
        // builds its own strings from them.
        for (const QString& key : entry.keys)
            check(key.toUtf8().constData(), "rules");
    }
    return unknown;
}
