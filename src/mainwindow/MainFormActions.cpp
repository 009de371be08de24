// The action catalogue's handlers and data, a step of the window's builder:
// the registry makes every command of the main window once; here each gets
// its handler, its data and the keys given with the catalogue. Tool bars, ribbon pages, menus and the
// quick-access bar place these same objects.
#include "mainwindow/MainFormBuilder.h"

#include "mainwindow/MainForm.h"

#include "board/BoardRenderService.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/SculptingController.h"
#include "mainwindow/CompileController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/AiController.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/OperationsController.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/HelpController.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>

#include <utility>
#include "mainwindow/ToolsController.h"

namespace {

// The handler an action is connected to when it is made.
struct Connection {
    // The action's key, matched byte for byte against the catalogue's. It is UTF-8 and may hold
    // characters outside ASCII: "New from Gallery…" ends in one ellipsis character, while
    // "Help..." ends in three full stops, and the two spellings do not match each other.
    const char* key;
    // One of the four handler pointers must be set in a row. createActions tests controller,
    // controllerWithFlag and plain in that order and takes withFlag without a test, so a row with
    // all four null would end in a null member pointer.
    void (MainForm::*plain)();
    // Receives the check state the action has after the click, as QAction::triggered passes it on.
    void (MainForm::*withFlag)(bool);
    // When true, the handler runs later from the event loop, after the click and every directly
    // connected handler have finished. When false, it runs inside the click, in the order in which
    // the connections were made.
    bool queued;
    // A handler of one of the window's controllers, in place of the two above.
    void (*controller)(MainForm& window) = nullptr;
    // ... and one that takes the action's check state.
    void (*controllerWithFlag)(MainForm& window, bool checked) = nullptr;
};

// A row with five values sets controller; a handler that needs the check state goes sixth, with
// nullptr in fifth place, as in "Cut Path". The lambdas must capture nothing, or they would not
// convert to plain function pointers. The table lives as long as the program, which lets the
// connections made in createActions keep pointers into it.
const Connection connectionTable[] = {
    {"Edit Outline Tool", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().convertToCLines(); }},
    {"Make Group", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().groupCarvingsAction_activated(); }},
    {"Ungroup", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().ungroupCarvingsAction_activated(); }},
    {"Place Tabs", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().placeTabsActionActivated(); }},
    {"Text Along Path", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().decorateWithTextActionActivated(); }},
    {"Remove Text Along Path", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().removeTextDecorationActionActivated(); }},
    {"Position Group", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().groupAnchorActivated(); }},
    {"New Project", nullptr, nullptr, true, [](MainForm& w) { w.files().fileNew(); }},
    {"New from Gallery…", nullptr, nullptr, true, [](MainForm& w) { w.files().fileNewFromGallery(); }},
    {"Sign Maker…", nullptr, nullptr, true, [](MainForm& w) { w.files().fileSignMaker(); }},
    {"Open Board", nullptr, nullptr, true, [](MainForm& w) { w.files().fileOpen(); }},
    {"Save Board", nullptr, nullptr, true, [](MainForm& w) { w.files().fileSave(); }},
    {"Save Board As", nullptr, nullptr, true, [](MainForm& w) { w.files().fileSaveAs(); }},
    {"Save as Template", nullptr, nullptr, true, [](MainForm& w) { w.files().fileSaveAsTemplate(); }},
    {"Share Project on Mallowyard...", nullptr, nullptr, true, [](MainForm& w) { w.files().fileShareProject(); }},
    {"Make a Lithophane", nullptr, nullptr, true, [](MainForm& w) { w.files().newFromGenerator(QStringLiteral("lithophane")); }},
    {"Launch Pattern Fennimold", nullptr, nullptr, true, [](MainForm& w) { w.sculpting().launchPatternFennimold(); }},
    {"Import G-Code", nullptr, nullptr, true, [](MainForm& w) { w.imports().importGCodeFile(); }},
    {"Import Image", nullptr, nullptr, true, [](MainForm& w) { w.imports().importImageFile(); }},
    {"DXF Layout", nullptr, nullptr, true, [](MainForm& w) { w.imports().importDXFFile(); }},
    {"Import Tracing Image", nullptr, nullptr, true, [](MainForm& w) { w.imports().importTextureFile(); }},
    {"Import 3D Model", nullptr, nullptr, true, [](MainForm& w) { w.imports().importStlPattern(); }},
    {"Import Scan", nullptr, nullptr, true, [](MainForm& w) { w.imports().fileDownload(); }},
    {"Import STL", nullptr, nullptr, true, [](MainForm& w) { w.imports().importSTLFile(); }},
    {"Import CO2 Dragster", nullptr, nullptr, true, [](MainForm& w) { w.imports().importCO2CarFile(); }},
    {"Import SVG", nullptr, nullptr, true, [](MainForm& w) { w.imports().importSvgFile(); }},
    {"Compile Board", nullptr, nullptr, true, [](MainForm& w) { w.compiling().fileCompileProject(); }},
    {"Compile GCode", nullptr, nullptr, true, [](MainForm& w) { w.compiling().fileCompileGCode(); }},
    {"Exit", nullptr, nullptr, true, [](MainForm& w) { w.files().fileExit(); }},
    {"Duplicate", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().editDuplicate(); }},
    {"Delete", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().editDelete(); }},
    {"Select All", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().editSelectAll(); }},
    {"Manage ...", nullptr, nullptr, true, [](MainForm& w) { w.help().helpManageAction_activated(); }},
    {"Help...", nullptr, nullptr, true, [](MainForm& w) { w.help().helpHelpAction_activated(); }},
    {"About...", nullptr, nullptr, true, [](MainForm& w) { w.help().helpAboutAction_activated(); }},
    {"Union", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().booleanUnion(); }},
    {"Subtract", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().booleanSubtract(); }},
    {"Intersect", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().booleanIntersect(); }},
    {"Exclude", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().booleanExclude(); }},
    {"Join as Union", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().joinUnion(); }},
    {"Remove Cutout", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().removeCutout(); }},
    {"Select Bit", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().selectBit(); }},
    {"Global Carving Bit", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().selectGlobalCarvingBit(); }},
    {"Roughing", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().selectGlobalRoughingBit(); }},
    {"Individual", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().selectIndividualCarvingBit(); }},
    {"Edit Bit", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().editBit(); }},
    {"Preview Full Res", nullptr, nullptr, false, nullptr,
     [](MainForm& w, bool on) { w.viewSettings().setFullResPreview(on); }},
    {"Rout Profiles", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().selectProfile(); }},
    {"Offset Path", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().pathOffset(); }},
    {"Simplify Path", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().pathSimplify(); }},
    {"Edge Rout", nullptr, nullptr, false, [](MainForm& w) { w.operations().edgeRout(); }},
    {"Select Surface", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().selectSurfacingTool(); }},
    {"Puff", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().puffing(); }},
    {"Edge Profile", nullptr, nullptr, false, [](MainForm& w) { w.operations().edgeProfile(); }},
    {"Cut Path", nullptr, nullptr, false, nullptr, [](MainForm& w, bool on) { w.carvingProperties().cutPath(on); }},
    {"Flip Cut", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().cutFlip(); }},
    {"Flip Feather", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().featherFlip(); }},
    {"Floor Feather", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().floorFeatherChanged(); }},
    {"Hide Cutout", nullptr, nullptr, false, nullptr, [](MainForm& w, bool on) { w.carvingProperties().cutHide(on); }},
    {"Reverse Profile", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().ReverseCutAction_activated(); }},
    {"Carve Region", nullptr, nullptr, false, nullptr, [](MainForm& w, bool on) { w.editCommands().regionAction_toggled(on); }},
    {"Laser Fill", nullptr, nullptr, false, nullptr, [](MainForm& w, bool on) { w.laserPage().laserFillToggled(on); }},
    {"Etch", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().laserEtchTriggered(); }},
    {"Laser Cut", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().laserCutTriggered(); }},
    {"Laser Vector Group", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().makeLaserVectorGroup(); }},
    {"Material Test", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().laserTestGrid(); }},
    {"Use Settings", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().laserUseSettings(); }},
    {"Slice to Layers", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().laserSliceTriggered(); }},
    {"Layer Slicer", nullptr, nullptr, false, [](MainForm& w) { w.laserPage().layerSlicerTriggered(); }},
    {"AI Layer Slicer", nullptr, nullptr, false, [](MainForm& w) { w.ai().layerSlicerFromAiTriggered(); }},
    {"Invert Pattern", nullptr, nullptr, false, nullptr, [](MainForm& w, bool on) { w.carvingProperties().carvingInvert(on); }},
    {"Outline Patterns", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().vectorize(); }},
    {"Crop Pattern", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().cropPattern(); }},
    {"Carving Cutout", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().carvingCutout(); }},
    {"Copy Array", nullptr, nullptr, false, [](MainForm& w) { w.carvingProperties().CopyOffsetAction_activated(); }},
    {"Edit Text", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().editText(); }},
    {"Replace Pattern", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().replacePattern(); }},
    {"Clean Up Pattern...", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().cleanUpPattern(); }},
    {"Make Pattern", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().makePatternActionActivated(); }},
    {"Extract Patterns", nullptr, nullptr, false, [](MainForm& w) { w.operations().extractPatterns(); }},
    // After the tool group has made the tool current.
    {"Pocket Region", nullptr, nullptr, true, [](MainForm& w) { w.editCommands().makePocketRegion(); }},
    {"Vector Group", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().makeVectorGroup(); }},
    {"Warp Tool", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().editEnvelopeActivated(); }},
    {"Pattern Along Path", nullptr, nullptr, false, [](MainForm& w) { w.editCommands().patternTrajectoryActivated(); }},
    {"Tilt Tool", nullptr, nullptr, true, [](MainForm& w) { w.editCommands().showTilt(); }},
};

// Finds the row for an action's key, or null. The returned pointer may be kept, since it points
// into the static table.
const Connection* connectionFor(const QString& key)
{
    // The first match wins, so a second row with the same key would never be reached.
    for (const Connection& connection : connectionTable) {
        // fromUtf8 is needed for the keys with characters outside ASCII; a Latin-1 reading would
        // garble the ellipsis in "Sign Maker…" and the row would not be found.
        if (key == QString::fromUtf8(connection.key))
            return &connection;
    }
    // Null is an ordinary answer: the action has no handler of its own in the table. "Merge None"
    // is such a key; its clicks are answered through the merge group's signal instead.
    return nullptr;
}

// The merge and clip data values, the carving node's type codes.
struct CodeDef {
    // Must name an action of the catalogue: the loops in createActions use the looked-up action
    // without a null test.
    const char* key;
    int code;
};
// The codes have gaps and are not positions in the group, so they cannot be replaced by an index:
// the third row carries 5, not 2 or 3.
const CodeDef mergeCodes[] = {
    {"Merge None", 1}, {"Merge Additive", 4}, {"Merge Subtractive", 5}, {"Merge Additive (Abs)", 13}};
// Zero is a real code here. An action without data also gives 0 from toInt(), so only the validity
// of the QVariant tells "Clip None" from an action that was never given a code.
const CodeDef clipCodes[] = {{"Clip None", 0}, {"Clip Inclusive", 1}, {"Clip Exclusive", 2}};

} // namespace

// Fills the catalogue and wires it. The window's carving properties controller must already exist,
// because its rules are installed and its slots connected here; the controllers used inside the
// handler lambdas are looked up only when a command runs. The actions must be built before the
// rest, since everything after it fetches them by key.
void MainFormBuilder::createActions(CommandRegistry::ContextOf contextOf, CommandRegistry::ActiveView active)
{
    // "Position Group" reaches the tool group's handler before its own;
    // every other handler runs before the group's.
    MainForm& w = m_window;
    // Qt calls directly connected handlers in the order of connection, so the moment of connecting
    // decides who runs first. Capturing w by reference binds the window itself and not the local
    // name, so the handlers stay valid after this function returns.
    m_commands.build([this, &w](const QString& key, QAction* made, bool joined) {
        const Connection* connection = connectionFor(key);
        // The test below lets a key through only when joined equals this value. "Delete" gives
        // false and is connected with joined false; "Position Group" gives true, is passed over
        // with joined false and connected with joined true. An action offered both ways therefore
        // gets its handler once.
        const bool afterGroup = key == QLatin1String("Position Group");
        if (!connection || joined != afterGroup)
            return;
        // Reached only for a key that has a row and is being connected now, so the registry is not
        // told of actions without a handler here.
        m_commands.handled(key);
        // The check state is copied when the click happens, so the later call sees the state of
        // that moment. With the window as receiver, a call still waiting when the window is
        // destroyed is dropped.
        if (connection->queued) {
            // A queued handler runs from a posted call, which the render
            // guard on input events does not see: it settles the renders
            // that read the carvings itself.
            QObject::connect(
                made, &QAction::triggered, &w,
                [&w, connection](bool checked) {
                    // Has to come before the handler, which may change the carvings at once.
                    BoardRenderService::cancelRendersForEdit();
                    if (connection->controller)
                        connection->controller(w);
                    else if (connection->controllerWithFlag)
                        connection->controllerWithFlag(w, checked);
                    else if (connection->plain)
                        (w.*connection->plain)();
                    else
                        (w.*connection->withFlag)(checked);
                },
                Qt::QueuedConnection);
        } else if (connection->controller) {
            // The signal's check state is dropped here, as this kind of handler takes only the
            // window.
            QObject::connect(made, &QAction::triggered, &w, [&w, connection] { connection->controller(w); });
        } else if (connection->controllerWithFlag) {
            // triggered comes from a user's click or trigger(), not from setChecked(). Setting the
            // check marks to match a view therefore does not run these handlers as if the user had
            // switched the option.
            QObject::connect(made, &QAction::triggered, &w,
                    [&w, connection](bool checked) { connection->controllerWithFlag(w, checked); });
        } else if (connection->plain) {
            // Qt allows a slot with fewer arguments than the signal, so the check state is simply
            // left out.
            QObject::connect(made, &QAction::triggered, &w, connection->plain);
        } else {
            QObject::connect(made, &QAction::triggered, &w, connection->withFlag);
        }
    });
    using G = CommandRegistry::Group;
    // Both functions are moved into the registry; contextOf and active must not be used below this
    // line.
    m_commands.setContextSource(std::move(contextOf), std::move(active));
    w.carvingProperties().installRules(m_commands);

    // Stored as a double, unlike the int codes of the merge and clip actions. The action is used
    // without a null test, so the key, degree sign included, must match the catalogue exactly.
    m_commands.action(QStringLiteral("Work Rotated 90°"))->setData(-90.0);
    // Without a check state the action works as a plain button: it never stays pressed, and each
    // click reports false.
    m_commands.action(QStringLiteral("Center Both"))->setCheckable(false);

    // Keys given with the catalogue; their tips are not extended.
    QAction* group = m_commands.action(QStringLiteral("Make Group"));
    // Qt maps Qt::CTRL to the Command key on macOS, here and in the keys below.
    group->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction* ungroup = m_commands.action(QStringLiteral("Ungroup"));
    ungroup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    QAction* save = m_commands.action(QStringLiteral("Save Board"));
    save->setShortcuts(QKeySequence::Save);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_commands.action(QStringLiteral("Exit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // So that these keys work whether or not a visible bar shows the action.
    w.addAction(group);
    w.addAction(ungroup);
    // No key is set for this one here; adding it to the window lets whatever shortcut it carries
    // work there.
    w.addAction(m_commands.action(QStringLiteral("Select All")));

    // The first function closes and the second resets. Both have the same type, so the compiler
    // would accept them swapped.
    m_commands.addWindowShortcuts(&w, [&w] { w.files().fileClose(); }, [&w] { w.files().fileReset(); });

    QActionGroup* mergeGroup = m_commands.group(G::Merge);
    // The code travels with the action, so a single handler can serve the whole group.
    for (const CodeDef& def : mergeCodes)
        m_commands.action(QString::fromUtf8(def.key))->setData(def.code);
    // Checking one merge style unchecks the others in the group.
    mergeGroup->setExclusive(true);
    // The group's signal passes the action that was clicked. The controller is the receiver, so
    // the connection ends when the controller is destroyed.
    QObject::connect(mergeGroup, &QActionGroup::triggered, &w.carvingProperties(), &CarvingPropertiesController::mergeStyleSelected);
    m_commands.grouped(mergeGroup);
    // A group of its own, so that a clip choice does not clear the merge choice: "Merge Additive"
    // and "Clip Inclusive" can be checked together.
    QActionGroup* clipGroup = m_commands.group(G::Clip);
    for (const CodeDef& def : clipCodes)
        m_commands.action(QString::fromUtf8(def.key))->setData(def.code);
    clipGroup->setExclusive(true);
    QObject::connect(clipGroup, &QActionGroup::triggered, &w.carvingProperties(), &CarvingPropertiesController::clipSelected);
    m_commands.grouped(clipGroup);

    // Also on platforms whose menus hide icons by default.
    for (QAction* any : w.findChildren<QAction*>())
        any->setIconVisibleInMenu(true);
}
