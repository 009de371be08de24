// The action catalogue: tools and their actions, groups, data values,
// deferred handlers, icons in menus, tips and the initial enabled state.
#include "MainFormFixture.h"

#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/providers/SvgImportProviders.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

// Checks the tool table from both sides: the number looks up an action, and the action's text or
// role must look up the very same object. The loop only compares pointers and strings, so nothing
// is triggered and the current tool stays as built.
TEST_F(MainFormTest, EveryToolHasItsAction)
{
    MainForm& form = build();
    // One row per tool number. The middle column is the lookup key for action(). A key starting
    // with '#' is a role, and such an action must have an empty text. An empty objectName means
    // the action must carry no object name, not that the check is skipped.
    struct Row {
        int tool;
        const char* action; // text, or "#role"
        const char* objectName;
    };
    // Several numbers may share one action: 0, 20 and 21 all lead to "#pointer", so the 54 rows
    // name at most 52 different actions.
    const Row rows[] = {
        {0, "#pointer", "pointerToolAction"},
        {1, "Rotate", ""},
        {2, "Pan", ""},
        {3, "Zoom", "magnifyToolAction"},
        {4, "Look At", "lookAtToolAction"},
        {5, "#pattern", "patternToolAction"},
        {6, "Line Segment Tool", "segmentsToolAction"},
        {7, "Connected Lines Tool", "connectedToolAction"},
        {8, "Bezier Tool", "bezierToolAction"},
        {9, "Smart Bezier Tool", "smartBezierToolAction"},
        {10, "Spline Tool", "splineToolAction"},
        {11, "Square Tool", "squareToolAction"},
        {12, "Rectangle Tool", "rectangleToolAction"},
        {13, "Rounded Rectangle Tool", "roundedRectangleToolAction"},
        {14, "Scalloped Rectangle Tool", "scallopedRectangleToolAction"},
        {15, "Circle Tool", "circleToolAction"},
        {16, "Oval Tool", "bezierOvalToolAction"},
        {17, "Polygon Tool", "polygonToolAction"},
        {18, "Star Tool", "starToolAction"},
        {19, "Gear Tool", "gearToolAction"},
        {20, "#pointer", "pointerToolAction"},
        {21, "#pointer", "pointerToolAction"},
        {22, "Edit Profile", "routeToolAction"},
        {23, "Text Tool", "textToolAction"},
        {24, "Trim Tool", ""},
        {25, "Arc Tool", ""},
        {26, "Drill Tool", "drillToolAction"},
        {27, "Mortise Tool", "mortiseToolAction"},
        {28, "Keyhole Function", "keyholeToolAction"},
        {29, "Add Vertex", ""},
        {30, "#attach", ""},
        {31, "Break Figure", ""},
        {32, "Change to Line", ""},
        {33, "Change to Arc", ""},
        {34, "Change to Spline", ""},
        {35, "Make Horizontal", ""},
        {36, "#detach", ""},
        {37, "Remove Vertex", ""},
        {38, "Toggle Tangent", ""},
        {39, "Make Vertical", ""},
        {40, "Tilt Tool", ""},
        {41, "Vector Group", ""},
        {42, "Pocket Region", ""},
        {43, "Warp Tool", ""},
        {44, "Position Group", ""},
        {45, "Pattern Along Path", ""},
        {46, "Edit Tabs", ""},
        {47, "Round Corner Tool", "roundCornerToolAction"},
        {48, "Shape Builder Tool", ""},
        {49, "Cove Profile", "coveToolAction"},
        {50, "Classic Ogee Profile", "classicOgeeToolAction"},
        {51, "Roman Ogee Profile", "romanOgeeToolAction"},
        {52, "Cove and Bead Profile", "coveAndBeadToolAction"},
        {53, "Make Equal", ""},
    };
    // Ties the table to the LastTool constant: with 54 rows LastTool has to be 53. Adding a tool
    // number without a row stops the test here, before the loop could pass on an incomplete table.
    ASSERT_EQ(std::size(rows), size_t(MainForm::LastTool + 1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        QAction* act = form.commands().toolAction(row.tool);
        // Has to be an assertion that stops the test, because the lines below dereference the
        // pointer.
        ASSERT_NE(act, nullptr);
        EXPECT_EQ(act, form.commands().action(QLatin1String(row.action)));
        EXPECT_EQ(act->objectName(), QLatin1String(row.objectName));
        // For tool 0 the key is "#pointer", so the expected text is empty. For tool 2 the key
        // "Pan" is itself the expected text.
        const bool role = row.action[0] == '#';
        EXPECT_EQ(act->text(), role ? QString() : QString::fromUtf8(row.action));
    }
    // Numbers just past either end, 54 and -1, must give null rather than a neighbouring action.
    EXPECT_EQ(form.commands().toolAction(54), nullptr);
    EXPECT_EQ(form.commands().toolAction(-1), nullptr);
    // The rows give at most 52 different actions and four of them are outside the group, which
    // leaves 48. A size of 50 therefore means that at least two members of the group have no tool
    // number of their own.
    EXPECT_EQ(form.commands().group(CommandRegistry::Group::Tool)->actions().size(), 50);
    // The pattern tool, "Tilt Tool", "Warp Tool" and "Pattern Along Path" stay outside the group.
    for (int tool : {5, 40, 43, 45})
        EXPECT_EQ(form.commands().toolAction(tool)->actionGroup(), nullptr) << tool;
    // Of the four actions outside the group, two can hold a checked state and two cannot. No group
    // keeps the checkable pair exclusive, so clearing their check is left to other code, which the
    // next test exercises.
    EXPECT_TRUE(form.commands().toolAction(5)->isCheckable());
    EXPECT_TRUE(form.commands().toolAction(40)->isCheckable());
    EXPECT_FALSE(form.commands().toolAction(43)->isCheckable());
    EXPECT_FALSE(form.commands().toolAction(45)->isCheckable());
}

// Follows a tool change both ways: triggering an action must update the controller, and setTool()
// must update the actions. It also covers shared pointer numbers, tools outside the group, a
// repeated choice and numbers out of range.
TEST_F(MainFormTest, ToolsSwitchThroughTheirActions)
{
    MainForm& form = build();
    // Collects the changes of the whole test, so later checks look at the last entry or compare
    // counts instead of expecting a fixed total.
    QSignalSpy changes(&form.tools(), &ToolsController::toolChanged);
    // The board views read the new value from the signal before it is stored.
    int storedWhenAnnounced = -1;
    // Runs inside the emission and records what currentTool() returns at that moment. Choosing the
    // rectangle first must record PointerTool, the tool before it. Storing the value before
    // emitting would make it RectangleTool and break listeners that compare old and new.
    QObject::connect(&form.tools(), &ToolsController::toolChanged, &form, [&] { storedWhenAnnounced = form.tools().currentTool(); });

    form.commands().action(QStringLiteral("Rectangle Tool"))->trigger();
    EXPECT_EQ(form.tools().currentTool(), MainForm::RectangleTool);
    EXPECT_EQ(storedWhenAnnounced, MainForm::PointerTool);
    form.commands().action(QStringLiteral("Circle Tool"))->trigger();
    // Checking one member of the group has to uncheck the one before it, so both actions are
    // looked at as well as the group's own record.
    EXPECT_TRUE(form.commands().action(QStringLiteral("Circle Tool"))->isChecked());
    EXPECT_FALSE(form.commands().action(QStringLiteral("Rectangle Tool"))->isChecked());
    EXPECT_EQ(form.commands().group(CommandRegistry::Group::Tool)->checkedAction(),
              form.commands().action(QStringLiteral("Circle Tool")));

    // "Vector Group" belongs to the group but does not take over its check: the group reports the
    // trigger exactly once, while "Circle Tool" remains the checked action. Code listening to the
    // group must therefore not assume that the reported action is the checked one.
    QSignalSpy reported(form.commands().group(CommandRegistry::Group::Tool), &QActionGroup::triggered);
    form.commands().action(QStringLiteral("Vector Group"))->trigger();
    // Stops the test if nothing was reported, since at(0) on an empty spy is out of range.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<QAction*>(), form.commands().action(QStringLiteral("Vector Group")));
    EXPECT_EQ(form.commands().group(CommandRegistry::Group::Tool)->checkedAction(),
              form.commands().action(QStringLiteral("Circle Tool")));

    for (int tool : {20, 21}) {
        // Moves away from the pointer before each round. Without this the second round would start
        // on PointerTool, left by the first, and would pass even if setTool(21) did nothing.
        form.tools().setTool(MainForm::CircleTool);
        form.tools().setTool(tool);
        // The alias is not stored: after setTool(20) the current tool reads PointerTool, not 20.
        EXPECT_EQ(form.tools().currentTool(), MainForm::PointerTool) << tool;
        EXPECT_TRUE(form.commands().toolAction(MainForm::PointerTool)->isChecked());
    }
    // Tools outside the group are chosen the same way (enabled, as with a
    // document open).
    for (int tool : {5, 40, 43, 45})
        form.commands().toolAction(tool)->setEnabled(true);
    for (int tool : {5, 40, 43, 45}) {
        // These four keep their own number, unlike 20 and 21, and the signal must carry that same
        // number.
        form.tools().setTool(tool);
        EXPECT_EQ(form.tools().currentTool(), tool);
        EXPECT_EQ(changes.last().at(0).toInt(), tool);
    }
    // The repeat is deliberate. A checkable action outside an exclusive group flips each time it
    // is triggered, so choosing the pattern tool twice could leave it unchecked while it is still
    // current.
    form.tools().setTool(MainForm::PatternTool);
    form.tools().setTool(MainForm::PatternTool);
    EXPECT_TRUE(form.commands().toolAction(MainForm::PatternTool)->isChecked());
    // No group unchecks the pattern action when another tool is chosen, so this shows that the
    // check is cleared all the same.
    form.tools().setTool(MainForm::CircleTool);
    EXPECT_FALSE(form.commands().toolAction(MainForm::PatternTool)->isChecked());
    form.tools().setTool(MainForm::PointerTool);
    // Taken after the switch to the pointer, so that 54 and -1 can be shown to emit nothing as
    // well as to leave the current tool alone.
    const int before = int(changes.count());
    form.tools().setTool(54);
    form.tools().setTool(-1);
    EXPECT_EQ(changes.count(), before);
    EXPECT_EQ(form.tools().currentTool(), MainForm::PointerTool);
}

// Each merge and clip action must send its own code through the matching signal and end up as the
// checked one in its group.
TEST_F(MainFormTest, MergeAndClipActionsSendTheirCodes)
{
    MainForm& form = build();
    // With no document they start disabled.
    for (QAction* act : form.commands().catalogue())
        act->setEnabled(true);
    QSignalSpy merges(&form.carvingProperties(), &CarvingPropertiesController::mergeTypeChosen);
    QSignalSpy clips(&form.carvingProperties(), &CarvingPropertiesController::clipTypeChosen);
    // The codes follow neither the order of the rows nor a closed range, for example 5, 4, 13 and
    // 1, so they cannot be worked out from an action's position. The same number is held in the
    // action's data and sent by the signal; changing one without the other fails here.
    const std::pair<const char*, int> mergeRows[] = {
        {"Merge Subtractive", 5}, {"Merge Additive", 4}, {"Merge Additive (Abs)", 13}, {"Merge None", 1}};
    for (const auto& [name, code] : mergeRows) {
        QAction* act = form.commands().action(QLatin1String(name));
        act->trigger();
        // Guards last(), which must not be called on an empty list. Emissions from earlier rows
        // stay in the spy, which is why the newest entry is the one compared.
        ASSERT_FALSE(merges.isEmpty());
        EXPECT_EQ(merges.last().at(0).toInt(), code) << name;
        EXPECT_EQ(act->data().toInt(), code);
        EXPECT_EQ(act->actionGroup()->checkedAction(), act);
    }
    // Clip None sends 0, which is a real code here and not the absence of a signal.
    const std::pair<const char*, int> clipRows[] = {{"Clip Exclusive", 2}, {"Clip Inclusive", 1}, {"Clip None", 0}};
    for (const auto& [name, code] : clipRows) {
        QAction* act = form.commands().action(QLatin1String(name));
        act->trigger();
        ASSERT_FALSE(clips.isEmpty());
        EXPECT_EQ(clips.last().at(0).toInt(), code) << name;
        EXPECT_EQ(act->actionGroup()->checkedAction(), act);
    }
    // The text says 90° but the stored angle is negative, so the sign must come from the data and
    // not from the label.
    EXPECT_DOUBLE_EQ(form.commands().action(QStringLiteral("Work Rotated 90°"))->data().toDouble(), -90.0);
}

// Shows that the handler of "Exit" is deferred: trigger() returns with the window still open, and
// the window goes away only once the event loop has run.
TEST_F(MainFormTest, QueuedCommandsRunAfterTheTriggerReturns)
{
    MainForm& form = build();
    form.show();
    // The window must really be up first; otherwise the final check for a hidden window would pass
    // without "Exit" having done anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QAction* exit = form.commands().action(QStringLiteral("Exit"));
    exit->setEnabled(true);
    exit->trigger();
    EXPECT_TRUE(form.isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, EveryActionShowsItsIconInMenus)
{
    QApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
    MainForm& form = build();
    // The attribute belongs to the whole application, so it is put back at once and does not carry
    // over to other tests in the same process.
    QApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    for (QAction* act : form.commands().catalogue())
        EXPECT_TRUE(act->isIconVisibleInMenu()) << qPrintable(act->text());
    // Icons named after the text unless given; some are made without one.
    EXPECT_FALSE(form.commands().action(QStringLiteral("Rectangle Tool"))->icon().isNull());
    EXPECT_TRUE(form.commands().action(QStringLiteral("Conform"))->icon().isNull());
    EXPECT_TRUE(form.commands().action(QStringLiteral("#pattern"))->icon().isNull());
    // The pointer action has an empty text, so its icon cannot have been found by text, unlike
    // that of "Rectangle Tool".
    EXPECT_FALSE(form.commands().action(QStringLiteral("#pointer"))->icon().isNull());
}

// Compares whole tips, so any change of wording in the catalogue has to be repeated here. Where
// the tip equals the name, as with "Sweep Corner", the action shows just its text.
TEST_F(MainFormTest, ToolTipsSetWithTheCatalogue)
{
    MainForm& form = build();
    const std::pair<const char*, const char*> rows[] = {
        {"Make a Lithophane", "Carve a photograph into a thin panel, to be lit from behind"},
        {"Make Equal", "Make Equal: click a reference arc or line, then click others to match its radius or length"},
        {"Roughing", "Select the global roughing bit"},
        {"Individual", "Select the carving bit for the selected pattern"},
        {"Work Rotated 90°",
         "Work this board turned a quarter turn -- for a design that runs along a long board.  Saved with the "
         "project, and anything placed is turned to match"},
        {"Toggle Perspective", "Toggle Perspective"},
        {"#autoRender", "Toggle Auto-Render"},
        {"Edge Profile",
         "Edge Profile: run a bevel, cove, bead, ogee or cove and bead round the edge of the selected shapes"},
        {"Material Test", "Burn a grid of squares at different settings, then read your settings off the board"},
        {"Use Settings",
         "Take the selected item's laser settings and save them into the material, or apply them to the selection"},
        {"Slice to Layers", "Slice the selected relief into stacked layers to laser cut and glue up"},
        {"Layer Slicer", "Import an image, 3D model or pattern and slice it into stacked layers to cut and glue up"},
        {"AI Layer Slicer", "Generate a 3D relief from a description or photo, then slice it into stacked layers"},
        {"Crop Pattern",
         "Crop Pattern: select a closed shape over a pattern; the pattern behind it is trimmed to that shape.  The "
         "shape is left in place so it can be adjusted and the crop repeated."},
        {"Carving Cutout", "Cut out the selected object(s): offset the outline by 1.5x the bit diameter and pierce it"},
        {"Design Tips",
         "Design Tips: look over the whole project and suggest changes that make it carve better, with the option "
         "to apply each one."},
        {"Auto Optimize",
         "Auto Optimize: apply best bit optimization, remove feather inside rasters, and add draft to vertical walls "
         "on the selection."},
        {"Sweep Corner", "Sweep Corner"},
    };
    // Names and tips are read as UTF-8 because of the degree sign in "Work Rotated 90°". Read as
    // Latin-1, its two bytes would become two characters and the lookup would use a different
    // name.
    for (const auto& [name, tip] : rows)
        EXPECT_EQ(form.commands().action(QString::fromUtf8(name))->toolTip(), QString::fromUtf8(tip)) << name;
}

// Registers a stub for each provider the start actions depend on, then compares the enabled
// actions with an exact list. No action is triggered here: the stubs count by being registered,
// and their methods just return empty results.
TEST_F(MainFormTest, ResetLeavesOnlyTheStartActionsEnabled)
{
    // "Manage ..." needs the account dialog's provider.
    struct Accounts : AccountDialogProvider {
        // Registers itself on construction and clears the entry on destruction, so no pointer to
        // this local object remains after the test. The other stubs follow the same pattern.
        Accounts() { setInstance(this); }
        ~Accounts() override { setInstance(nullptr); }
        void runManageDialog() override {}
    } accounts;
    // "Import G-Code" needs the G-code import's provider.
    struct GCodeImports : GCodeImportProvider {
        GCodeImports() { setInstance(this); }
        ~GCodeImports() override { setInstance(nullptr); }
        std::unique_ptr<Session> analyze(QWidget*, const QString&, QString&) override { return nullptr; }
        QDialog* makeDialog(QWidget*, Session&, const QString&) override { return nullptr; }
        Board* buildBoard(Session&, const QString&, const QString&, QString&) override { return nullptr; }
    } gcodeImports;
    // "Import Image" and "DXF Layout" need their importers.
    struct ImageImports : ImageImportProvider {
        ImageImports() { setInstance(this); }
        ~ImageImports() override { setInstance(nullptr); }
        bool runImageWizard(QWidget*, bool, Pattern*) override { return false; }
        bool runPatternWizard(QWidget*, const Pattern&, Pattern*) override { return false; }
    } imageImports;
    // "Import 3D Model" and "Import Scan" need the model import, "Import STL"
    // and "Import CO2 Dragster" the slicing wizard.
    struct ModelImports : ModelImportProvider {
        ModelImports() { setInstance(this); }
        ~ModelImports() override { setInstance(nullptr); }
        std::unique_ptr<Session> openModelImport(QWidget*) override { return nullptr; }
        bool readScan(const QString&, Pattern*, bool*) override { return false; }
    } modelImports;
    struct SlicerImports : SlicerImportProvider {
        SlicerImports() { setInstance(this); }
        ~SlicerImports() override { setInstance(nullptr); }
        QDialog* makeStart(QWidget*, int, std::function<void(const QString&, int)>) override { return nullptr; }
        bool runWizard(const QString&, int) override { return false; }
    } slicerImports;
    // "Import SVG" needs the SVG importer.
    struct SvgImports : SvgImportProvider {
        SvgImports() { setInstance(this); }
        ~SvgImports() override { setInstance(nullptr); }
        bool importSvg(Board*, int, Undo*, const Request&, QString&, QList<Carving*>&) override { return false; }
        QImage previewSvg(const QString&, const QSize&) override { return {}; }
    } svgImports;
    struct DxfImports : DxfImportProvider {
        DxfImports() { setInstance(this); }
        ~DxfImports() override { setInstance(nullptr); }
        QDialog* makeStart(QWidget*, std::function<void(const QString&)>) override { return nullptr; }
        void runWorkspace(QWidget*, const QString&) override {}
    } dxfImports;
    // Built after the stubs, so the providers are already registered both during construction and
    // when refreshStart() runs.
    MainForm& form = build();
    // Everything is switched on first so that refreshStart() has to do the switching off. An
    // action that merely started disabled would otherwise hide a missing rule.
    for (QAction* act : form.commands().catalogue())
        act->setEnabled(true);
    form.commands().refreshStart();
    QSet<QAction*> expected;
    // A name that finds no action would put a null pointer into the set, and the comparison below
    // would then fail, since the enabled set holds only real actions.
    for (const char* name : {"Open Board", "New Project", "Exit", "Manage ...", "Help...", "About...", "Import Scan",
                             "Import CO2 Dragster", "Import STL", "DXF Layout", "Import Image", "Generate Pattern",
                             "Import 3D Model", "Import SVG", "Import G-Code", "Edit Bit", "Preview Full Res"})
        expected.insert(form.commands().action(QLatin1String(name)));
    for (QAction* tool : form.commands().group(CommandRegistry::Group::Tool)->actions())
        expected.insert(tool);
    QSet<QAction*> enabled;
    for (QAction* act : form.commands().catalogue()) {
        // Hidden actions keep their state.
        if (act->isEnabled() && act->isVisible())
            enabled.insert(act);
    }
    // "Look At" came in with the rest of the tool group, but it must not be both enabled and
    // visible at the start.
    expected.remove(form.commands().action(QStringLiteral("Look At")));
    // Comparing sets catches both kinds of error: an action left enabled that is not listed, and a
    // listed one that is disabled or hidden.
    EXPECT_EQ(enabled, expected);
    // Without its importer.
    EXPECT_FALSE(form.commands().action(QStringLiteral("Import Tracing Image"))->isEnabled());
    // The tool bars' own show and hide actions are not commands: left alone.
    for (QToolBar* bar : form.findChildren<QToolBar*>())
        EXPECT_TRUE(bar->toggleViewAction()->isEnabled()) << qPrintable(bar->objectName());
}
