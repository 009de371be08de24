// The action catalogue: every command of the main window, made once with its
// text, icon, tool tip, check state, group, data, object name and handler.
// Tool bars, ribbon pages, menus and the quick-access bar place these same
// objects.
#include "mainwindow/MainForm.h"

#include "board/BoardRenderService.h"
#include "mainwindow/ActionIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QShortcut>

namespace {

enum Flag : unsigned { Checkable = 1, Checked = 2 };
enum Group { NoGroup, ToolGroup, LightingGroup, TextureGroup, QualityGroup, MergeGroup, ClipGroup };

// One catalogue entry. `key` is the action's text, or "#role" for an action
// without text. `icon` null: ":/" and the text; empty: no icon.
struct ActionDef {
    const char* key;
    const char* icon;
    unsigned flags;
    Group group;
    const char* objectName;
    const char* toolTip;
};

constexpr unsigned C = Checkable;
constexpr unsigned CK = Checkable | Checked;

// In creation order, area by area.
const ActionDef catalogueTable[] = {
    // Outline and group commands
    {"Edit Outline Tool", ":/Edit Vector", 0, NoGroup, nullptr, nullptr},
    {"Conform", "", 0, NoGroup, nullptr, nullptr},
    {"Skip Raster", "", 0, NoGroup, nullptr, nullptr},
    {"Make Group", ":/Group", 0, NoGroup, nullptr, nullptr},
    {"Ungroup", ":/Group", 0, NoGroup, nullptr, nullptr},
    {"Hide Carving", ":/Hide Pattern", C, NoGroup, nullptr, nullptr},
    {"Place Tabs", ":/Make Tabs", 0, NoGroup, nullptr, nullptr},
    {"Text Along Path", nullptr, C, NoGroup, nullptr, nullptr},
    {"Remove Text Along Path", ":/Remove Text along Path", C, NoGroup, nullptr, nullptr},
    {"Warp Tool", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Position Group", nullptr, 0, ToolGroup, nullptr, nullptr},
    {"Pattern Along Path", ":/Pattern Along a Path", 0, NoGroup, nullptr, nullptr},
    // Project commands
    {"New Project", ":/New", 0, NoGroup, nullptr, nullptr},
    {"New from Gallery…", ":/New", 0, NoGroup, nullptr, nullptr},
    {"Sign Maker…", ":/New", 0, NoGroup, nullptr, nullptr},
    {"Open Board", ":/Open", 0, NoGroup, nullptr, nullptr},
    {"Save Board", ":/Save", 0, NoGroup, nullptr, nullptr},
    {"Save Board As", ":/Save As", 0, NoGroup, nullptr, nullptr},
    {"Save as Template", ":/Save As", 0, NoGroup, nullptr, nullptr},
    {"Share Project on Mallowyard...", ":/Mallowyard", 0, NoGroup, nullptr, nullptr},
    {"Make a Lithophane", ":/Lithopane View", 0, NoGroup, nullptr,
     "Carve a photograph into a thin panel, to be lit from behind"},
    {"Compile Board", ":/Compile", 0, NoGroup, nullptr, nullptr},
    {"Compile GCode", ":/Compile G-Code", 0, NoGroup, nullptr, nullptr},
    {"Exit", nullptr, 0, NoGroup, nullptr, nullptr},
    // Imports
    {"Import Scan", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Launch Pattern Fennimold", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Import CO2 Dragster", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Import STL", nullptr, 0, NoGroup, nullptr, nullptr},
    {"DXF Layout", ":/Import DXF", 0, NoGroup, nullptr, nullptr},
    {"Import Tracing Image", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Import Image", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Generate Pattern", ":/Import Image", 0, NoGroup, nullptr, nullptr},
    {"Import 3D Model", ":/Import STL_1", 0, NoGroup, nullptr, nullptr},
    {"Import SVG", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Import G-Code", ":/Import", 0, NoGroup, nullptr, nullptr},
    // Editing
    {"Undo", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Redo", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Cut", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Copy", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Duplicate", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Paste", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Delete", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Select All", nullptr, 0, NoGroup, nullptr, nullptr},
    // Account and help
    {"Manage ...", ":/Account Settings", 0, NoGroup, nullptr, nullptr},
    {"Help...", ":/Help", 0, NoGroup, nullptr, nullptr},
    {"About...", ":/Help", 0, NoGroup, nullptr, nullptr},
    // Tools, first run
    {"#pointer", ":/Selection Tool", C, ToolGroup, "pointerToolAction", nullptr},
    {"Zoom", nullptr, C, ToolGroup, "magnifyToolAction", nullptr},
    {"Look At", ":/Look At Tool", C, ToolGroup, "lookAtToolAction", nullptr},
    {"#pattern", "", C, NoGroup, "patternToolAction", nullptr},
    {"Line Segment Tool", nullptr, C, ToolGroup, "segmentsToolAction", nullptr},
    {"Connected Lines Tool", nullptr, C, ToolGroup, "connectedToolAction", nullptr},
    {"Rectangle Tool", nullptr, C, ToolGroup, "rectangleToolAction", nullptr},
    {"Circle Tool", nullptr, C, ToolGroup, "circleToolAction", nullptr},
    {"Polygon Tool", nullptr, C, ToolGroup, "polygonToolAction", nullptr},
    {"Star Tool", nullptr, C, ToolGroup, "starToolAction", nullptr},
    {"Gear Tool", nullptr, C, ToolGroup, "gearToolAction", nullptr},
    {"Cove Profile", ":/Cove Tool", C, ToolGroup, "coveToolAction", nullptr},
    {"Classic Ogee Profile", ":/Classic Ogee Tool", C, ToolGroup, "classicOgeeToolAction", nullptr},
    {"Roman Ogee Profile", ":/Roman Ogee Tool", C, ToolGroup, "romanOgeeToolAction", nullptr},
    {"Cove and Bead Profile", ":/Cove and Bead Tool", C, ToolGroup, "coveAndBeadToolAction", nullptr},
    // Boolean operations
    {"Union", ":/Boolean Union", 0, NoGroup, "booleanUnionAction", nullptr},
    {"Subtract", ":/Boolean Subtract", 0, NoGroup, "booleanSubtractAction", nullptr},
    {"Intersect", ":/Boolean Intersect", 0, NoGroup, "booleanIntersectAction", nullptr},
    {"Exclude", ":/Boolean Exclude", 0, NoGroup, "booleanExcludeAction", nullptr},
    // Tools, second run
    {"Spline Tool", nullptr, C, ToolGroup, "splineToolAction", nullptr},
    {"Bezier Tool", ":/Spline Tool", C, ToolGroup, "bezierToolAction", nullptr},
    {"Smart Bezier Tool", ":/Smart Drawing Tool", C, ToolGroup, "smartBezierToolAction", nullptr},
    {"Edit Profile", nullptr, C, ToolGroup, "routeToolAction", nullptr},
    {"Oval Tool", nullptr, C, ToolGroup, "bezierOvalToolAction", nullptr},
    {"Round Corner Tool", nullptr, C, ToolGroup, "roundCornerToolAction", nullptr},
    {"Square Tool", nullptr, C, ToolGroup, "squareToolAction", nullptr},
    {"Rounded Rectangle Tool", nullptr, C, ToolGroup, "roundedRectangleToolAction", nullptr},
    {"Scalloped Rectangle Tool", nullptr, C, ToolGroup, "scallopedRectangleToolAction", nullptr},
    {"Text Tool", nullptr, C, ToolGroup, "textToolAction", nullptr},
    {"Pan", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Rotate", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Trim Tool", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Shape Builder Tool", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Arc Tool", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Drill Tool", nullptr, C, ToolGroup, "drillToolAction", nullptr},
    {"Mortise Tool", nullptr, C, ToolGroup, "mortiseToolAction", nullptr},
    {"Keyhole Function", nullptr, C, ToolGroup, "keyholeToolAction", nullptr},
    {"Add Vertex", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Tilt Tool", nullptr, C, NoGroup, nullptr, nullptr},
    {"Vector Group", nullptr, 0, ToolGroup, nullptr, nullptr},
    {"Pocket Region", ":/Pocketing", 0, ToolGroup, nullptr, nullptr},
    {"Join as Union", ":/Merge Additive", 0, NoGroup, nullptr, nullptr},
    {"#attach", "", C, ToolGroup, nullptr, nullptr},
    {"Break Figure", ":/Break Tool", C, ToolGroup, nullptr, nullptr},
    {"Change to Line", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Change to Arc", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Change to Spline", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Make Horizontal", ":/Horizontal Tool", C, ToolGroup, nullptr, nullptr},
    {"#detach", "", C, ToolGroup, nullptr, nullptr},
    {"Remove Vertex", nullptr, C, ToolGroup, nullptr, nullptr},
    {"Toggle Tangent", ":/Make Tangent", C, ToolGroup, nullptr, nullptr},
    {"Make Equal", nullptr, C, ToolGroup, nullptr,
     "Make Equal: click a reference arc or line, then click others to match its radius or length"},
    {"Make Vertical", ":/Vertical Tool", C, ToolGroup, nullptr, nullptr},
    // Cut-outs and patterns
    {"Edit Cut Path", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Remove Cutout", ":/Edit Cut Path", 0, NoGroup, "removeCutoutAction", nullptr},
    {"Make Pattern", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Extract Patterns", nullptr, 0, NoGroup, nullptr, nullptr},
    // Board, bits and paths
    {"Square Board", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Select Bit", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Global Carving Bit", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Roughing", ":/Roughing Bit", 0, NoGroup, nullptr, "Select the global roughing bit"},
    {"Individual", ":/Individual Carving Bit", 0, NoGroup, nullptr,
     "Select the carving bit for the selected pattern"},
    {"Edit Bit", ":/Select Bit", 0, NoGroup, nullptr, nullptr},
    {"Work Rotated 90°", ":/Rotate 90 Deg CCW", C, NoGroup, nullptr,
     "Work this board turned a quarter turn -- for a design that runs along a long board.  Saved with "
     "the project, and anything placed is turned to match"},
    {"Preview Full Res", ":/Preview Hi-Res", C, NoGroup, nullptr, nullptr},
    {"Rout Profiles", ":/Rout Profile", 0, NoGroup, nullptr, nullptr},
    {"Offset Path", nullptr, 0, ToolGroup, nullptr, nullptr},
    {"Simplify Path", nullptr, 0, ToolGroup, nullptr, nullptr},
    {"Edge Rout", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Extrude", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Revolve", nullptr, 0, NoGroup, nullptr, nullptr},
    // View
    {"Toggle Perspective", nullptr, C, NoGroup, nullptr, "Toggle Perspective"},
    {"#autoRender", "", C, NoGroup, nullptr, "Toggle Auto-Render"},
    {"Render Low", ":/Render Quality", C, QualityGroup, nullptr, nullptr},
    {"Render Medium", ":/Render Quality", C, QualityGroup, nullptr, nullptr},
    {"Render High", ":/Render Quality", C, QualityGroup, nullptr, nullptr},
    {"Render Best", ":/Render Quality", C, QualityGroup, nullptr, nullptr},
    {"Toggle Grid", ":/Toggle View Grid", C, NoGroup, nullptr, nullptr},
    {"Toggle Snap to Grid", ":/Snap to Grid", C, NoGroup, nullptr, nullptr},
    {"Toggle Snap to Edge", ":/Snap to Edge", C, NoGroup, nullptr, nullptr},
    {"Toggle Control Points", nullptr, C, NoGroup, nullptr, nullptr},
    {"Toggle Non-Endpoints", nullptr, C, NoGroup, nullptr, nullptr},
    {"#centerGrid", "", C, NoGroup, nullptr, nullptr},
    {"Toggle Construction Lines", nullptr, CK, NoGroup, nullptr, nullptr},
    {"Toggle Constraint Labels", nullptr, C, NoGroup, nullptr, nullptr},
    // Lighting
    {"Top Left", ":/Lighting Top Left", C, LightingGroup, nullptr, nullptr},
    {"Top Center", ":/Lighting Top Center", C, LightingGroup, nullptr, nullptr},
    {"Top Right", ":/Lighting Top Right", C, LightingGroup, nullptr, nullptr},
    {"Center Left", ":/Lighting Center Left", C, LightingGroup, nullptr, nullptr},
    {"Center Right", ":/Lighting Center Right", C, LightingGroup, nullptr, nullptr},
    {"Bottom Left", ":/Lighting Bottom Left", C, LightingGroup, nullptr, nullptr},
    {"Bottom Center", ":/Lighting Bottom Center", C, LightingGroup, nullptr, nullptr},
    {"Bottom Right", ":/Lighting Bottom Right", C, LightingGroup, nullptr, nullptr},
    // Layout
    {"Center Horizontally", ":/Lock Center Horizontally", C, NoGroup, nullptr, nullptr},
    {"Center Vertically", ":/Lock Center Vertically", C, NoGroup, nullptr, nullptr},
    {"Center Both", ":/Lock Center Both", 0, NoGroup, nullptr, nullptr},
    {"Align Top", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Align Bottom", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Align Left", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Align Right", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Align Center Horizontally", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Align Center Vertically", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Center Group Horizontally", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Center Group Vertically", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Center Group Both", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Mirror Horizontally", nullptr, C, NoGroup, nullptr, nullptr},
    {"Mirror Diagonally", nullptr, C, NoGroup, nullptr, nullptr},
    {"Mirror Vertically", nullptr, C, NoGroup, nullptr, nullptr},
    {"Mirror All", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Mirror Across Line", "", 0, NoGroup, nullptr, nullptr},
    {"Flip Horizontally", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Flip Vertically", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Rotate 90° CW", ":/Rotate 90 Deg CW", 0, NoGroup, nullptr, nullptr},
    {"Rotate 90° CCW", ":/Rotate 90 Deg CCW", 0, NoGroup, nullptr, nullptr},
    {"Rotate 180°", ":/Rotate 180 Deg", 0, NoGroup, nullptr, nullptr},
    // Cut properties
    {"Select Surface", ":/Carve Surfaces", 0, NoGroup, nullptr, nullptr},
    {"Puff", ":/Puffing Tool", C, NoGroup, nullptr, nullptr},
    {"Edge Profile", nullptr, C, NoGroup, nullptr,
     "Edge Profile: run a bevel, cove, bead, ogee or cove and bead round the edge of the selected shapes"},
    {"Cut Path", nullptr, C, NoGroup, nullptr, nullptr},
    {"Flip Cut", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Edit Tabs", ":/Cut Path Tabs", C, ToolGroup, nullptr, nullptr},
    {"Flip Feather", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Floor Feather", nullptr, C, NoGroup, nullptr, nullptr},
    {"Hide Cutout", nullptr, C, NoGroup, nullptr, nullptr},
    {"Reverse Profile", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Carve Region", nullptr, C, NoGroup, nullptr, nullptr},
    // Laser
    {"Laser Fill", nullptr, C, NoGroup, nullptr, nullptr},
    {"Etch", ":/Laser Settings", 0, NoGroup, nullptr, nullptr},
    {"Laser Cut", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Laser Vector Group", ":/Vector Group", 0, NoGroup, nullptr, nullptr},
    {"Material Test", ":/Laser Settings", 0, NoGroup, nullptr,
     "Burn a grid of squares at different settings, then read your settings off the board"},
    {"Use Settings", ":/Laser Fill", 0, NoGroup, nullptr,
     "Take the selected item's laser settings and save them into the material, or apply them to the "
     "selection"},
    {"Slice to Layers", ":/Laser Cut", 0, NoGroup, nullptr,
     "Slice the selected relief into stacked layers to laser cut and glue up"},
    {"Layer Slicer", ":/Laser Cut", 0, NoGroup, nullptr,
     "Import an image, 3D model or pattern and slice it into stacked layers to cut and glue up"},
    {"AI Layer Slicer", ":/Laser Cut", 0, NoGroup, nullptr,
     "Generate a 3D relief from a description or photo, then slice it into stacked layers"},
    // Pattern operations
    {"Invert Pattern", ":/Invert", C, NoGroup, nullptr, nullptr},
    {"Outline Patterns", ":/Outline Pattern", 0, NoGroup, nullptr, nullptr},
    {"Crop Pattern", ":/Outline Pattern", 0, NoGroup, nullptr,
     "Crop Pattern: select a closed shape over a pattern; the pattern behind it is trimmed to that "
     "shape.  The shape is left in place so it can be adjusted and the crop repeated."},
    {"Carving Cutout", nullptr, 0, NoGroup, nullptr,
     "Cut out the selected object(s): offset the outline by 1.5x the bit diameter and pierce it"},
    {"Copy Array", nullptr, 0, NoGroup, nullptr, nullptr},
    // Bit optimisation and advice
    {"Bit Optimization None", nullptr, C, NoGroup, nullptr, nullptr},
    {"Bit Optimization Low", nullptr, C, NoGroup, nullptr, nullptr},
    {"Bit Optimization Medium", nullptr, C, NoGroup, nullptr, nullptr},
    {"Bit Optimization Best", nullptr, C, NoGroup, nullptr, nullptr},
    {"Design Tips", nullptr, 0, NoGroup, nullptr,
     "Design Tips: look over the whole project and suggest changes that make it carve better, with the "
     "option to apply each one."},
    {"Auto Optimize", nullptr, 0, NoGroup, nullptr,
     "Auto Optimize: apply best bit optimization, remove feather inside rasters, and add draft to "
     "vertical walls on the selection."},
    // Feather
    {"Feather None", nullptr, C, NoGroup, nullptr, nullptr},
    {"Feather eigth inch", ":/Feather eighth inch", C, NoGroup, nullptr, nullptr},
    {"Feather quarter inch", nullptr, C, NoGroup, nullptr, nullptr},
    {"Feather half inch", nullptr, C, NoGroup, nullptr, nullptr},
    {"#customFeather", ":/Feather Custom", C, NoGroup, nullptr, nullptr},
    // Faces
    {"Front Face", ":/Front", 0, NoGroup, nullptr, nullptr},
    {"Front Face CW", ":/Front 90 Deg CW", 0, NoGroup, nullptr, nullptr},
    {"Front Face CCW", ":/Front 90 Deg CCW", 0, NoGroup, nullptr, nullptr},
    {"Rear Face", ":/Rear", 0, NoGroup, nullptr, nullptr},
    {"Rear Face CW", ":/Rear 90 Deg CW", 0, NoGroup, nullptr, nullptr},
    {"Rear Face CCW", ":/Rear 90 Deg CCW", 0, NoGroup, nullptr, nullptr},
    {"Rear Face 180", ":/Rear 180 Deg", 0, NoGroup, nullptr, nullptr},
    // Board texture
    {"Board Texture", ":/Board Texture On", C, TextureGroup, nullptr, nullptr},
    {"Lithopane Texture", ":/Lithopane View", C, TextureGroup, nullptr, nullptr},
    {"No Texture", ":/Board Texture Off", C, TextureGroup, nullptr, nullptr},
    // Dither
    {"Raster", ":/Dither None", C, NoGroup, nullptr, nullptr},
    {"Floyd-Steinberg", ":/Dither Floyd Steinberg", C, NoGroup, nullptr, nullptr},
    {"Atkinson", ":/Dither Atkinson", C, NoGroup, nullptr, nullptr},
    {"Ordered (Bayer)", ":/Dither Ordered", C, NoGroup, nullptr, nullptr},
    {"Burkes", ":/Dither Burkes", C, NoGroup, nullptr, nullptr},
    {"Stucki", ":/Dither Stucki", C, NoGroup, nullptr, nullptr},
    {"Sierra", ":/Dither Sierra", C, NoGroup, nullptr, nullptr},
    {"Jarvis", ":/Dither", C, NoGroup, nullptr, nullptr},
    {"Halftone", ":/Dither", C, NoGroup, nullptr, nullptr},
    // Draft
    {"Draft None", nullptr, C, NoGroup, nullptr, nullptr},
    {"Draft Small", nullptr, C, NoGroup, nullptr, nullptr},
    {"Draft Medium", nullptr, C, NoGroup, nullptr, nullptr},
    {"Draft Large", nullptr, C, NoGroup, nullptr, nullptr},
    {"Draft Custom", ":/Custom Draft", C, NoGroup, nullptr, nullptr},
    // Merge style
    {"Merge None", nullptr, C, MergeGroup, nullptr, nullptr},
    {"Merge Additive", nullptr, C, MergeGroup, nullptr, nullptr},
    {"Merge Subtractive", nullptr, C, MergeGroup, nullptr, nullptr},
    {"Merge Additive (Abs)", ":/Additive Absolute", C, MergeGroup, nullptr, nullptr},
    // Clip
    {"Clip None", nullptr, C, ClipGroup, nullptr, nullptr},
    {"Clip Inclusive", nullptr, C, ClipGroup, nullptr, nullptr},
    {"Clip Exclusive", nullptr, C, ClipGroup, nullptr, nullptr},
    // Text and pattern edits
    {"Edit Text", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Replace Pattern", "", 0, NoGroup, nullptr, nullptr},
    {"Clean Up Pattern...", "", 0, NoGroup, nullptr, nullptr},
    // Sweeps
    {"Sweep Rounded", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Sweep Corner", nullptr, 0, NoGroup, nullptr, nullptr},
    {"Sweep with Rails", ":/Rail Sweep", 0, NoGroup, nullptr, nullptr},
};

// The handler an action is connected to when it is made.
struct Connection {
    const char* key;
    void (MainForm::*plain)();
    void (MainForm::*withFlag)(bool);
    bool queued;
};

const Connection connectionTable[] = {
    {"Edit Outline Tool", &MainForm::convertToCLines, nullptr, false},
    {"Make Group", &MainForm::groupCarvingsAction_activated, nullptr, false},
    {"Ungroup", &MainForm::ungroupCarvingsAction_activated, nullptr, false},
    {"Place Tabs", &MainForm::placeTabsActionActivated, nullptr, false},
    {"Text Along Path", &MainForm::decorateWithTextActionActivated, nullptr, false},
    {"Remove Text Along Path", &MainForm::removeTextDecorationActionActivated, nullptr, false},
    {"Position Group", &MainForm::groupAnchorActivated, nullptr, false},
    {"New Project", &MainForm::fileNew, nullptr, true},
    {"New from Gallery…", &MainForm::fileNewFromGallery, nullptr, true},
    {"Sign Maker…", &MainForm::fileSignMaker, nullptr, true},
    {"Open Board", &MainForm::fileOpen, nullptr, true},
    {"Save Board", &MainForm::fileSave, nullptr, true},
    {"Save Board As", &MainForm::fileSaveAs, nullptr, true},
    {"Save as Template", &MainForm::fileSaveAsTemplate, nullptr, true},
    {"Share Project on Mallowyard...", &MainForm::fileShareProject, nullptr, true},
    {"Make a Lithophane", &MainForm::makeLithophane, nullptr, true},
    {"Launch Pattern Fennimold", &MainForm::launchPatternFennimold, nullptr, true},
    {"Import G-Code", &MainForm::importGCodeFile, nullptr, true},
    {"Import Image", &MainForm::importImageFile, nullptr, true},
    {"DXF Layout", &MainForm::importDXFFile, nullptr, true},
    {"Import Tracing Image", &MainForm::importTextureFile, nullptr, true},
    {"Import 3D Model", &MainForm::importStlPattern, nullptr, true},
    {"Import Scan", &MainForm::fileDownload, nullptr, true},
    {"Import STL", &MainForm::importSTLFile, nullptr, true},
    {"Import CO2 Dragster", &MainForm::importCO2CarFile, nullptr, true},
    {"Import SVG", &MainForm::importSvgFile, nullptr, true},
    {"Compile Board", &MainForm::fileCompileProject, nullptr, true},
    {"Compile GCode", &MainForm::fileCompileGCode, nullptr, true},
    {"Exit", &MainForm::fileExit, nullptr, true},
    {"Duplicate", &MainForm::editDuplicate, nullptr, false},
    {"Delete", &MainForm::editDelete, nullptr, false},
    {"Select All", &MainForm::editSelectAll, nullptr, false},
    {"Manage ...", &MainForm::helpManageAction_activated, nullptr, true},
    {"Help...", &MainForm::helpHelpAction_activated, nullptr, true},
    {"About...", &MainForm::helpAboutAction_activated, nullptr, true},
    {"Union", &MainForm::booleanUnion, nullptr, false},
    {"Subtract", &MainForm::booleanSubtract, nullptr, false},
    {"Intersect", &MainForm::booleanIntersect, nullptr, false},
    {"Exclude", &MainForm::booleanExclude, nullptr, false},
    {"Join as Union", &MainForm::joinUnion, nullptr, false},
    {"Remove Cutout", &MainForm::removeCutout, nullptr, false},
    {"Select Bit", &MainForm::selectBit, nullptr, false},
    {"Global Carving Bit", &MainForm::selectGlobalCarvingBit, nullptr, false},
    {"Roughing", &MainForm::selectGlobalRoughingBit, nullptr, false},
    {"Individual", &MainForm::selectIndividualCarvingBit, nullptr, false},
    {"Edit Bit", &MainForm::editBit, nullptr, false},
    {"Preview Full Res", nullptr, &MainForm::setFullResPreview, false},
    {"Rout Profiles", &MainForm::selectProfile, nullptr, false},
    {"Offset Path", &MainForm::pathOffset, nullptr, false},
    {"Simplify Path", &MainForm::pathSimplify, nullptr, false},
    {"Edge Rout", &MainForm::edgeRout, nullptr, false},
    {"Select Surface", &MainForm::selectSurfacingTool, nullptr, false},
    {"Puff", &MainForm::puffing, nullptr, false},
    {"Edge Profile", &MainForm::edgeProfile, nullptr, false},
    {"Cut Path", nullptr, &MainForm::cutPath, false},
    {"Flip Cut", &MainForm::cutFlip, nullptr, false},
    {"Flip Feather", &MainForm::featherFlip, nullptr, false},
    {"Floor Feather", &MainForm::floorFeatherChanged, nullptr, false},
    {"Hide Cutout", nullptr, &MainForm::cutHide, false},
    {"Reverse Profile", &MainForm::ReverseCutAction_activated, nullptr, false},
    {"Carve Region", nullptr, &MainForm::regionAction_toggled, false},
    {"Laser Fill", nullptr, &MainForm::laserFillToggled, false},
    {"Etch", &MainForm::laserEtchTriggered, nullptr, false},
    {"Laser Cut", &MainForm::laserCutTriggered, nullptr, false},
    {"Laser Vector Group", &MainForm::makeLaserVectorGroup, nullptr, false},
    {"Material Test", &MainForm::laserTestGrid, nullptr, false},
    {"Use Settings", &MainForm::laserUseSettings, nullptr, false},
    {"Slice to Layers", &MainForm::laserSliceTriggered, nullptr, false},
    {"Layer Slicer", &MainForm::layerSlicerTriggered, nullptr, false},
    {"AI Layer Slicer", &MainForm::layerSlicerFromAiTriggered, nullptr, false},
    {"Invert Pattern", nullptr, &MainForm::carvingInvert, false},
    {"Outline Patterns", &MainForm::vectorize, nullptr, false},
    {"Crop Pattern", &MainForm::cropPattern, nullptr, false},
    {"Carving Cutout", &MainForm::carvingCutout, nullptr, false},
    {"Copy Array", &MainForm::CopyOffsetAction_activated, nullptr, false},
    {"Edit Text", &MainForm::editText, nullptr, false},
    {"Replace Pattern", &MainForm::replacePattern, nullptr, false},
    {"Clean Up Pattern...", &MainForm::cleanUpPattern, nullptr, false},
    {"Make Pattern", &MainForm::makePatternActionActivated, nullptr, false},
    {"Extract Patterns", &MainForm::extractPatternsActionActivated, nullptr, false},
    // After the tool group has made the tool current.
    {"Pocket Region", &MainForm::makePocketRegion, nullptr, true},
    {"Vector Group", &MainForm::makeVectorGroup, nullptr, false},
    {"Warp Tool", &MainForm::editEnvelopeActivated, nullptr, false},
    {"Pattern Along Path", &MainForm::patternTrajectoryActivated, nullptr, false},
    {"Tilt Tool", &MainForm::showTilt, nullptr, true},
};

// The action of each tool value (20 and 21 have none of their own).
const char* const toolKeys[BoardTool::LastTool + 1] = {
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

const Connection* connectionFor(const QString& key)
{
    for (const Connection& connection : connectionTable) {
        if (key == QString::fromUtf8(connection.key))
            return &connection;
    }
    return nullptr;
}

// The merge and clip data values, the carving node's type codes.
struct CodeDef {
    const char* key;
    int code;
};
const CodeDef mergeCodes[] = {
    {"Merge None", 1}, {"Merge Additive", 4}, {"Merge Subtractive", 5}, {"Merge Additive (Abs)", 13}};
const CodeDef clipCodes[] = {{"Clip None", 0}, {"Clip Inclusive", 1}, {"Clip Exclusive", 2}};

} // namespace

QAction* MainForm::makeAction(const QString& key, const QString& icon, const QString& text)
{
    auto* made = new QAction(this);
    made->setIcon(ActionIcons::icon(icon));
    made->setText(text);
    m_actions.insert(key, made);
    m_catalogue.append(made);
    return made;
}

void MainForm::createActions()
{
    m_toolGroup = new QActionGroup(this);
    m_lightingGroup = new QActionGroup(this);
    m_textureGroup = new QActionGroup(this);
    m_renderQualityGroup = new QActionGroup(this);
    QActionGroup* const groups[] = {nullptr, m_toolGroup, m_lightingGroup, m_textureGroup, m_renderQualityGroup};

    for (const ActionDef& def : catalogueTable) {
        const QString key = QString::fromUtf8(def.key);
        const bool role = key.startsWith(QLatin1Char('#'));
        const QString text = role ? QString() : key;
        QString icon;
        if (!def.icon)
            icon = QStringLiteral(":/") + text;
        else
            icon = QString::fromUtf8(def.icon);
        QAction* made = makeAction(key, icon, text);
        if (def.flags & Checkable)
            made->setCheckable(true);
        if (def.flags & Checked)
            made->setChecked(true);
        if (def.objectName)
            made->setObjectName(QLatin1String(def.objectName));
        if (def.toolTip)
            made->setToolTip(QString::fromUtf8(def.toolTip));

        // "Position Group" reaches the tool group's handler before its own;
        // every other handler runs before the group's.
        const Connection* connection = connectionFor(key);
        const bool afterGroup = key == QLatin1String("Position Group");
        auto connectHandler = [this, made, connection] {
            if (connection->queued) {
                // A queued handler runs from a posted call, which the render
                // guard on input events does not see: it settles the renders
                // that read the carvings itself.
                connect(
                    made, &QAction::triggered, this,
                    [this, connection](bool checked) {
                        BoardRenderService::cancelRendersForEdit();
                        if (connection->plain)
                            (this->*connection->plain)();
                        else
                            (this->*connection->withFlag)(checked);
                    },
                    Qt::QueuedConnection);
            } else if (connection->plain) {
                connect(made, &QAction::triggered, this, connection->plain);
            } else {
                connect(made, &QAction::triggered, this, connection->withFlag);
            }
        };
        if (connection && !afterGroup)
            connectHandler();
        if (def.group >= ToolGroup && def.group <= QualityGroup)
            groups[def.group]->addAction(made);
        if (def.group == LightingGroup)
            made->setEnabled(true);
        if (connection && afterGroup)
            connectHandler();
    }

    for (int tool = 0; tool <= LastTool; ++tool)
        m_toolActions[size_t(tool)] = m_actions.value(QString::fromUtf8(toolKeys[tool]));

    action(QStringLiteral("Work Rotated 90°"))->setData(-90.0);
    action(QStringLiteral("Preview Full Res"))->setChecked(false);
    action(QStringLiteral("Center Both"))->setCheckable(false);

    // Keys given with the catalogue; their tips are not extended.
    QAction* group = action(QStringLiteral("Make Group"));
    group->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction* ungroup = action(QStringLiteral("Ungroup"));
    ungroup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    QAction* save = action(QStringLiteral("Save Board"));
    save->setShortcuts(QKeySequence::Save);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action(QStringLiteral("Exit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // So that these keys work whether or not a visible bar shows the action.
    addAction(group);
    addAction(ungroup);
    addAction(action(QStringLiteral("Select All")));

    m_closeShortcut = new QShortcut(QKeySequence(QKeySequence::Close), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_closeShortcut, &QShortcut::activated, this, &MainForm::fileClose);
    m_resetShortcut = new QShortcut(QKeySequence::fromString(QStringLiteral("Ctrl+Shift+Q"), QKeySequence::NativeText),
                                    this, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_resetShortcut, &QShortcut::activated, this, &MainForm::fileReset);

    auto* mergeGroup = new QActionGroup(this);
    for (const CodeDef& def : mergeCodes) {
        QAction* member = action(QString::fromUtf8(def.key));
        member->setData(def.code);
        mergeGroup->addAction(member);
    }
    mergeGroup->setExclusive(true);
    connect(mergeGroup, &QActionGroup::triggered, this, &MainForm::mergeStyleSelected);
    auto* clipGroup = new QActionGroup(this);
    for (const CodeDef& def : clipCodes) {
        QAction* member = action(QString::fromUtf8(def.key));
        member->setData(def.code);
        clipGroup->addAction(member);
    }
    clipGroup->setExclusive(true);
    connect(clipGroup, &QActionGroup::triggered, this, &MainForm::clipSelected);

    // Also on platforms whose menus hide icons by default.
    for (QAction* any : findChildren<QAction*>())
        any->setIconVisibleInMenu(true);
}

QAction* MainForm::action(const QString& name) const
{
    return m_actions.value(name);
}

QAction* MainForm::toolAction(int tool) const
{
    return tool >= 0 && tool <= LastTool ? m_toolActions[size_t(tool)] : nullptr;
}
