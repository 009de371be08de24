// The Laser page: its groups, how its fields show and read values, the
// material list, the laser requests for the selection, the material test,
// taking settings from a burnt square, the head offsets and laser edit mode.
#include "FilesFixture.h"

#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "carving/LaserMaterialLib.h"
#include "core/TargetNames.h"
#include "core/TykSettings.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/providers/LaserProvider.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <array>
#include <functional>

namespace laserpagetests {

namespace {

// The window, keeping every record it was asked to send.
class SendingForm : public MainForm {
public:
    SendingForm() : MainForm(false) {}
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override
    {
        // Stored by value before forwarding, so the test sees the record as it was requested. The
        // pointer is dereferenced here, so it must not be null.
        sent.append(*info);
        if (forward)
            MainForm::sendCarvingInfo(info, readControls);
    }
    QList<CarvingInfo> sent;
    // Off: the selection's information never comes back to refill the page.
    bool forward = true;
};

// The laser dialogs as the page sees them: each is accepted or rejected by
// the scripted prompts, and answers with what the test set.
class FakeLaser : public LaserProvider {
public:
    // Installs itself as the provider for as long as the object lives. A test that declares it
    // after building the window starts with no laser dialogs, and has to call updateLaserTab()
    // before the page's buttons reflect the change.
    FakeLaser() { setInstance(this); }
    // Clears the instance so no pointer to a dead local remains. The fake is a local of the test
    // body and the window belongs to the fixture, so the provider is withdrawn before the window
    // is destroyed. It sets null and not an earlier provider, so two fakes must not overlap.
    ~FakeLaser() override { setInstance(nullptr); }

    // Records the material the page offered for editing. The dialog is a bare QDialog with no
    // parent set, since the scripted prompts decide its outcome and dialogMaterial() supplies the
    // answer.
    QDialog* makeMaterialDialog(const LaserMaterial& m, QWidget*) override
    {
        offered = m;
        return new QDialog;
    }
    LaserMaterial dialogMaterial(QDialog*) override { return material; }
    QDialog* makeTestDialog(const LaserMaterial& m, QWidget*) override
    {
        offered = m;
        return new QDialog;
    }
    bool testWantsNewBoard(QDialog*) override { return newBoard; }
    // Answers with the scripted size in inches, as the page's "too big" message prints it. Both
    // pointers are written without a null check.
    void testSize(QDialog*, const LaserMaterial&, double* w, double* h) override
    {
        *w = width;
        *h = height;
    }
    // Copies the board's size, target and laser flag at the moment of the call, so the test can
    // check them later without relying on the board. The values are recorded even when the build
    // is scripted to fail.
    bool buildTest(QDialog*, Board* board, const LaserMaterial&) override
    {
        builtOn = board;
        builtSize = {board->faceWidthUnits(0), board->faceHeightUnits(0), board->faceDepthUnits(0)};
        builtTarget = board->machineTarget;
        builtLaser = board->laser;
        return builds;
    }
    QDialog* makeUseSettingsDialog(const LaserSettings& s, const LaserMaterial&, QWidget*) override
    {
        used = s;
        return new QDialog;
    }
    // In these tests 1 sends the settings to the selection, and 0 saves them into the material.
    int useSettingsTarget(QDialog*) override { return target; }
    // Reports that there is no photo and leaves both output arguments untouched.
    bool useSettingsPhoto(QDialog*, QByteArray*, QString*) override { return false; }
    QString useSettingsMaterialName(QDialog*) override { return materialName; }
    QString materialName;

    LaserMaterial offered;
    LaserMaterial material;
    bool newBoard = true;
    double width = 3;
    double height = 1;
    bool builds = true;
    // Stays null until buildTest() is called, which lets a test prove that a refused request never
    // got that far.
    Board* builtOn = nullptr;
    std::array<int, 3> builtSize{};
    QString builtTarget;
    bool builtLaser = false;
    LaserSettings used;
    int target = 1;
};

} // namespace

class LaserPage : public FilesTest {
protected:
    // Used in place of build() when a test needs to read the sent records. The fixture's pointer
    // owns the window, so the reference is good until that pointer is reset.
    SendingForm& buildSending()
    {
        auto* form = new SendingForm;
        m_form.reset(form);
        return *form;
    }
    // Goes through the fixture's window, so build() or buildSending() must have run first. The
    // same holds for page().
    const LaserPageController::LaserControls& controls() const { return m_form->laserPage().laserControls(); }
    RibbonPage* page() const { return m_form->builder().ribbonPage(4); }
    // A board in laser mode, open in a page of the window.
    Board* openLaser(MainForm& form)
    {
        Board* board = newBoard(tarvishTargetName);
        // Laser mode is switched on before the board gets its page, so the window meets it as a
        // laser board from the start.
        board->setLaser(true);
        form.documentTabs().createWin(board, nullptr, false);
        return board;
    }
    // A closed square on face 0, selected.
    static Carving* square(Board* board)
    {
        auto* c = new Carving(board, 0, Carving::VectorOutline);
        // Four corners give sides of 50 units. No fifth vertex repeats the first corner, because
        // auto close supplies the last side.
        for (QPointF p : {QPointF(10, 10), QPointF(60, 10), QPointF(60, 60), QPointF(10, 60)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->setSelected(true, false);
        return c;
    }
    // Filters the scripted prompts down to message boxes, in the order they were shown. The list
    // covers the whole test so far, so the tests compare growing counts and read the newest box by
    // its index.
    QList<ScriptedPrompts::Asked> boxes() const
    {
        QList<ScriptedPrompts::Asked> found;
        for (const auto& asked : m_prompts->asked)
            if (asked.what == QLatin1String("box"))
                found.append(asked);
        return found;
    }
    // setText() does not emit editingFinished, so the signal is raised by hand to imitate leaving
    // the field. The modified flag is false after setText(), so the page must tell an edit by
    // comparing the text or value.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->editingFinished();
    }
};

TEST_F(LaserPage, HasItsTwelveGroupsInOrder)
{
    build();
    ASSERT_NE(page(), nullptr);
    QStringList titles;
    for (RibbonGroup* group : page()->groups())
        titles.append(group->title());
    EXPECT_EQ(titles, QStringList({"Fill", "Dither", "Invert", "Crop", "Layers", "Etch", "Cut", "Vector Group",
                                   "Material", "Test", "Head Offset", "Settings"}));
    // With no board open there is nothing to set up for a laser, so the page exists but stays
    // hidden.
    EXPECT_FALSE(page()->isPageVisible());

    const LaserPageController::LaserControls& c = controls();
    ASSERT_NE(c.pages, nullptr);
    // Page 0 is the notice for no settings; 1, 2 and 3 hold the raster, etch and cut fields, the
    // same numbers as the settings' op values.
    EXPECT_EQ(c.pages->count(), 4);
    EXPECT_EQ(c.pages->currentIndex(), 0);
    EXPECT_EQ(c.pages->toolTip(), QStringLiteral("Select an item to set its laser settings."));
    EXPECT_GE(c.materials->minimumWidth(), 160);
    // No laser dialogs installed: nothing to add a material with.
    EXPECT_FALSE(c.addMaterial->isEnabled());

    // The dither button offers the nine kinds, none chosen.
    ASSERT_NE(c.dither, nullptr);
    QStringList kinds;
    for (QAction* a : c.dither->actions()) {
        kinds.append(a->text());
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    }
    EXPECT_EQ(kinds, QStringList({"Raster", "Floyd-Steinberg", "Atkinson", "Ordered (Bayer)", "Burkes", "Stucki",
                                  "Sierra", "Jarvis", "Halftone"}));

    // Every speed field has its per-minute label beside it.
    EXPECT_EQ(c.rasterSpeed->text(), QStringLiteral("1.3"));
    QLabel* perMinute = nullptr;
    for (QLabel* label : c.pages->widget(1)->findChildren<QLabel*>())
        if (label->text().contains(QLatin1String("in/min")))
            perMinute = label;
    ASSERT_NE(perMinute, nullptr);
    // The label is the speed field times sixty: 1.3 a second gives 78.0 a minute.
    EXPECT_EQ(perMinute->text(), QStringLiteral("(78.0 in/min)"));
}

TEST_F(LaserPage, NumbersShowWithoutTrailingZeros)
{
    // The cases cover the traps in stripping zeros: 200 must keep its own, 1.30000001 is rounded
    // before the strip and becomes "1.3", and -0.00001 rounds to zero without leaving a minus
    // sign.
    const std::pair<double, const char*> cases[] = {
        {0.14, "0.14"}, {2, "2"}, {0.005, "0.005"}, {1.30000001, "1.3"}, {0, "0"}, {200, "200"}, {-0.00001, "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(LaserPageController::laserNumber(value), QLatin1String(text)) << value;
}

TEST_F(LaserPage, SettingsFieldsAreClampedAndUnparsableTextSendsNothing)
{
    SendingForm& form = buildSending();
    // Nothing is selected on the board, so forwarding the record could refill the page from an
    // empty selection and wipe the settings shown here.
    form.forward = false;
    openLaser(form);
    CarvingInfo shown;
    // Without this flag the page falls back to its notice, whatever settings the record carries.
    shown.laser.offered = true;
    shown.laser.value.op = LaserSettings::Raster;
    form.laserPage().showLaserSettings(&shown);
    const LaserPageController::LaserControls& c = controls();
    ASSERT_EQ(c.pages->currentIndex(), 1);
    EXPECT_TRUE(c.pages->widget(1)->isEnabled());

    // One edit: the field, the text put in it, and a test that must hold both for the record sent
    // and for the settings the page keeps.
    struct Case {
        QLineEdit* field;
        const char* text;
        std::function<bool(const LaserSettings&)> holds;
    };
    // Power is held to 0..100 and passes to 1..999. Resolution is stored as its inverse, the step
    // over: 100 gives 0.01 and 200 gives 0.005. A resolution of 0 has no inverse and is stored as
    // a step over of 0.
    const Case cases[] = {
        {c.rasterPower, "150", [](const LaserSettings& s) { return s.raster.power == 100; }},
        {c.rasterPower, "-5", [](const LaserSettings& s) { return s.raster.power == 0; }},
        {c.rasterPasses, "5000", [](const LaserSettings& s) { return s.rasterPasses == 999; }},
        {c.rasterPasses, "0", [](const LaserSettings& s) { return s.rasterPasses == 1; }},
        {c.resolution, "100", [](const LaserSettings& s) { return s.stepOver == 0.01f; }},
        {c.resolution, "200", [](const LaserSettings& s) { return s.stepOver == 0.005f; }},
        {c.resolution, "0", [](const LaserSettings& s) { return s.stepOver == 0.0f; }},
        {c.rasterSpeed, "2.5", [](const LaserSettings& s) { return s.raster.speed == 2.5f; }},
    };
    for (const Case& each : cases) {
        form.sent.clear();
        type(each.field, QLatin1String(each.text));
        ASSERT_EQ(form.sent.size(), 1) << each.text;
        EXPECT_TRUE(form.sent[0].laser.set);
        // An edit on this page marks just the laser part as set, so the selection keeps its
        // region, depth and bit.
        EXPECT_FALSE(form.sent[0].region.set || form.sent[0].depth.set || form.sent[0].bit.set);
        EXPECT_TRUE(each.holds(form.sent[0].laser.value)) << each.text;
        // The record was not forwarded, so this shows that the page updates its own copy and does
        // not wait for the selection to report back.
        EXPECT_TRUE(each.holds(form.laserPage().shownLaserSettings())) << each.text;
    }

    // A resolution of 0 shows 0 the next time the page is filled.
    shown.laser.value = form.laserPage().shownLaserSettings();
    form.laserPage().showLaserSettings(&shown);
    // The way back has to treat a step over of 0 as a special case too, because dividing by it
    // would not give 0.
    EXPECT_EQ(c.resolution->text(), QStringLiteral("0"));

    // Letters, or the value the field already shows, change nothing.
    form.sent.clear();
    type(c.rasterPower, QStringLiteral("lots"));
    type(c.focusDepth, QStringLiteral("abc"));
    type(c.overscan, c.overscan->text());
    EXPECT_TRUE(form.sent.isEmpty());
}

TEST_F(LaserPage, ShownDigitsNeverChangeAValueNobodyTyped)
{
    SendingForm& form = buildSending();
    form.forward = false;
    openLaser(form);
    CarvingInfo shown;
    shown.laser.offered = true;
    shown.laser.value.op = LaserSettings::Raster;
    // More digits than the field shows. Together with the step over below, which has no short
    // decimal form, it reveals any value that was read back from its text.
    shown.laser.value.raster.speed = 1.23456f;
    shown.laser.value.stepOver = 1.0f / 254;
    form.laserPage().showLaserSettings(&shown);
    EXPECT_EQ(controls().rasterSpeed->text(), QStringLiteral("1.2346"));
    // One field is edited; the other values must come from the settings last shown and not from
    // the other fields' texts.
    type(controls().rasterPower, QStringLiteral("40"));
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_EQ(form.sent[0].laser.value.raster.power, 40);
    // Compared exactly on purpose. Parsing the shown "1.2346" would give a different float and
    // silently change the speed of the selected carvings.
    EXPECT_EQ(form.sent[0].laser.value.raster.speed, 1.23456f);
    EXPECT_EQ(form.sent[0].laser.value.stepOver, 1.0f / 254);
}

TEST_F(LaserPage, ShowsTheSelectionsPageAndTooltip)
{
    build();
    const LaserPageController::LaserControls& c = controls();
    struct Case {
        int op;
        bool mixed;
        bool inherited;
        int page;
        bool enabled;
        const char* tip;
    };
    // Inherited settings are shown but disabled, since they can be edited only on the group. Mixed
    // ones stay enabled, and an edit then goes to all of them. When both hold, the tip for the
    // group wins, as in the {3, true, true} case.
    const Case cases[] = {
        {3, false, false, 3, true, "Cutting settings for the selection"},
        {2, false, false, 2, true, "Etching settings for the selection"},
        {1, false, false, 1, true, "Rastering settings for the selection"},
        {1, true, false, 1, true,
         "The selection runs more than one set of settings; these are the first one's, and an edit applies to all "
         "of them."},
        {2, false, true, 2, false,
         "These settings come from the group this is in, and apply to everything in it.  Select the group to change "
         "them."},
        {3, true, true, 3, false,
         "This group runs more than one set of settings; these are the first one's.  Select a single item to change "
         "it, or to use it."},
        {0, false, false, 0, false, ""},
    };
    for (const Case& each : cases) {
        CarvingInfo info;
        info.laser.offered = true;
        info.laser.mixed = each.mixed;
        info.laserInherited = each.inherited;
        info.laser.value.op = each.op;
        // Given to every case, whatever its op, to show that the cut fields are filled even while
        // another page is in front.
        info.laser.value.cut.power = 77;
        m_form->laserPage().showLaserSettings(&info);
        EXPECT_EQ(c.pages->currentIndex(), each.page) << each.op;
        EXPECT_EQ(c.pages->toolTip(), QLatin1String(each.tip)) << each.op;
        // Page 0 has no fields to edit, so its enabled state is not checked.
        if (each.page > 0) {
            EXPECT_EQ(c.pages->widget(each.page)->isEnabled(), each.enabled) << each.op;
        }
        EXPECT_EQ(c.cutPower->text(), QStringLiteral("77"));
    }
    // A record that offers nothing differs from one offered with op 0: it brings back the hint to
    // select an item, while the other leaves the tip empty. The fields return to their defaults,
    // so the cut power goes from 77 back to 100.
    CarvingInfo none;
    m_form->laserPage().showLaserSettings(&none);
    EXPECT_EQ(c.pages->currentIndex(), 0);
    EXPECT_EQ(c.pages->toolTip(), QStringLiteral("Select an item to set its laser settings."));
    EXPECT_EQ(c.cutPower->text(), QStringLiteral("100"));
    EXPECT_EQ(m_form->laserPage().shownLaserSettings().op, 0);
}

TEST_F(LaserPage, MaterialListFollowsTheBoardAndTheLastUsedName)
{
    MainForm& form = build();
    const QList<LaserMaterial> library = LaserMaterialLib::all();
    // Two entries are needed: one becomes the project's material through the last used name, and
    // the other is chosen from the list afterwards.
    ASSERT_GE(library.size(), 2);
    QComboBox* list = controls().materials;

    // No material and no last used name: the board stays without one.
    Board* plain = openLaser(form);
    form.laserPage().updateLaserTab(plain);
    EXPECT_TRUE(plain->laserMaterial().name.isEmpty());
    EXPECT_EQ(list->count(), library.size());
    EXPECT_EQ(list->currentIndex(), 0);
    // Without a project material the rows are the library itself, and each row's data is an index
    // into it.
    EXPECT_EQ(list->itemData(0).toInt(), 0);
    EXPECT_EQ(form.laserPage().currentLaserMaterial().name, library[0].name);

    // A last used name no longer in the library gives nothing either.
    LaserMaterialLib::setLastUsedName(QStringLiteral("Unobtainium"));
    form.laserPage().updateLaserTab(plain);
    EXPECT_TRUE(plain->laserMaterial().name.isEmpty());

    // One in the library (in another letter case) gives the board a copy as
    // its own, without marking the project modified.
    LaserMaterialLib::setLastUsedName(library[1].name.toUpper());
    form.laserPage().updateLaserTab(plain);
    EXPECT_EQ(plain->laserMaterial().name, library[1].name);
    EXPECT_TRUE(plain->laserMaterial().project);
    EXPECT_FALSE(modified(plain));
    // The project's own copy gets an extra row at the top. Its data is -1 because it is no library
    // index, and the library rows move down by one.
    EXPECT_EQ(list->count(), library.size() + 1);
    EXPECT_EQ(list->itemText(0), library[1].name + QStringLiteral(" (Project)"));
    EXPECT_EQ(list->itemData(0).toInt(), -1);
    EXPECT_EQ(form.laserPage().currentLaserMaterial().name, library[1].name);

    // Choosing one makes it the project's material and marks the project
    // modified: closing asks to save it.
    list->setCurrentIndex(1);
    // Row 1 is the library's first entry, since row 0 still held the project's copy when the
    // choice was made.
    EXPECT_EQ(plain->laserMaterial().name, library[0].name);
    EXPECT_TRUE(plain->laserMaterial().project);
    EXPECT_TRUE(modified(plain));
    // A choice is also remembered as the last used name, which is what later gives a board without
    // a material its first one.
    EXPECT_EQ(LaserMaterialLib::lastUsedName(), library[0].name);
}

TEST_F(LaserPage, FillEtchAndCutRequests)
{
    SendingForm& form = buildSending();
    // Nothing open: fill still sends (and nothing happens), etch and cut do not.
    form.laserPage().laserFillToggled(true);
    form.laserPage().laserEtchTriggered();
    form.laserPage().laserCutTriggered();
    // One record from three requests: the fill. It carries the region flag but no depth, as there
    // is no board to take one from.
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].region.set);
    EXPECT_FALSE(form.sent[0].depth.set);

    Board* board = openLaser(form);
    LaserMaterial material = LaserMaterialLib::all().first();
    material.cutPasses = 4;
    board->setLaserMaterial(material);
    // The pass depths below rest on this thickness: 96 units cut in the material's 4 passes makes
    // 24 units a pass.
    ASSERT_EQ(board->faceDepthUnits(0), 96);

    form.sent.clear();
    form.laserPage().laserCutTriggered();
    ASSERT_EQ(form.sent.size(), 1);
    const CarvingInfo& cut = form.sent[0];
    EXPECT_TRUE(cut.pierce.set && cut.pierce.value);
    EXPECT_TRUE(cut.cutMaxPassDepth.set && cut.routMaxPassDepth.set);
    EXPECT_EQ(cut.cutMaxPassDepth.value, 24);
    EXPECT_EQ(cut.routMaxPassDepth.value, 24);
    // The clean pass is set and false, which switches it off on the selection; leaving it unset
    // would keep whatever the carving had.
    EXPECT_TRUE(cut.cleanPass.set && !cut.cleanPass.value);
    EXPECT_TRUE(cut.bit.set);
    EXPECT_EQ(cut.bit.value, Board::cuttingBit());

    // The reference above points into this list, so it must not be used after the clear.
    form.sent.clear();
    form.laserPage().laserFillToggled(true);
    form.laserPage().laserFillToggled(false);
    form.laserPage().laserEtchTriggered();
    ASSERT_EQ(form.sent.size(), 3);
    const CarvingInfo& on = form.sent[0];
    EXPECT_TRUE(on.region.set && on.region.value);
    EXPECT_TRUE(on.depth.set);
    EXPECT_EQ(on.depth.value, 12);
    ASSERT_NE(Board::rasteringBit(), nullptr);
    EXPECT_TRUE(on.bit.set);
    EXPECT_EQ(on.bit.value, Board::rasteringBit());
    EXPECT_TRUE(on.feather.set);
    EXPECT_EQ(on.feather.value, 0);
    const CarvingInfo& off = form.sent[1];
    EXPECT_TRUE(off.region.set && !off.region.value);
    // Switching the fill off sends the region flag alone. Depth, bit and feather are left as the
    // carving has them and are not restored to values from before the fill.
    EXPECT_FALSE(off.depth.set || off.bit.set || off.feather.set);
    const CarvingInfo& etch = form.sent[2];
    EXPECT_EQ(etch.depth.value, 12);
    // Etching clears the pierce flag outright, so a carving that was set to be cut through becomes
    // a shallow one again.
    EXPECT_TRUE(etch.pierce.set && !etch.pierce.value);
    EXPECT_EQ(etch.bit.value, Board::etchingBit());
}

TEST_F(LaserPage, HeadOffsetsAreStoredOnlyWhenChanged)
{
    MainForm& form = build();
    const LaserPageController::LaserControls& c = controls();
    // Offsets and scan lag are static on Board and outlive a test, so the starting values are set
    // here and not assumed.
    Board::setLaserHeadOffsets(0.14, 2.85);
    Board::setLaserScanLag(0);
    // Cleared after the setters, so that any key found later was written by the page's fields.
    TykSettings().clear();
    form.laserPage().updateLaserTab(nullptr);
    EXPECT_EQ(c.beside->text(), QStringLiteral("2.85"));
    // The first offset, X, is the "behind" field and the second, Y, is "beside"; the stored keys
    // follow the same pairing.
    EXPECT_EQ(c.behind->text(), QStringLiteral("0.14"));
    EXPECT_EQ(c.scanLag->text(), QStringLiteral("0"));

    // Leaving a field unchanged writes nothing.
    emit c.beside->editingFinished();
    EXPECT_FALSE(TykSettings().contains(QStringLiteral("laser/headOffsetX")));
    EXPECT_FALSE(TykSettings().contains(QStringLiteral("laser/headOffsetY")));

    c.beside->setText(QStringLiteral("3.1"));
    c.behind->setText(QStringLiteral("0.25"));
    // The two setText() calls raise no signal. Finishing the scan lag field is what stores the
    // offsets as well, so one handler reads all three fields.
    type(c.scanLag, QStringLiteral("-4"));
    EXPECT_FLOAT_EQ(TykSettings().value(QStringLiteral("laser/headOffsetX")).toFloat(), 0.25f);
    EXPECT_FLOAT_EQ(TykSettings().value(QStringLiteral("laser/headOffsetY")).toFloat(), 3.1f);
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/scanLagMs")).toDouble(), 0.0);
    // A negative lag is raised to 0, and the field is rewritten to show the value in use.
    EXPECT_EQ(c.scanLag->text(), QStringLiteral("0"));
    EXPECT_EQ(c.beside->text(), QStringLiteral("3.1"));
    // Puts the shared offsets back for the tests that follow. The checks above are EXPECTs, which
    // do not leave the test early, so this line is reached even when one fails.
    Board::setLaserHeadOffsets(0.14, 2.85);
}

TEST_F(LaserPage, MaterialTestNeedsALaserBoardAndAMachineSizedBoard)
{
    MainForm& form = build();
    FakeLaser laser;
    form.laserPage().laserTestGrid();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Laser Material Test"));
    EXPECT_EQ(boxes()[0].text,
              QStringLiteral("Open a laser project first -- the test needs to know which machine it is for."));

    Board* board = openLaser(form);
    // Changed after the page was opened, so the target check further down shows that the test
    // board takes its machine from the open board at the time of the request.
    board->machineTarget = QLatin1String(tarvish2TargetName);
    const int pages = tabs();

    laser.width = 150;
    laser.height = 10;
    // The answer must be queued before the call, because the dialog is run inside it.
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserTestGrid();
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("That test needs a board 150.00\" x 10.00\", which is bigger than the "
                                              "machine takes.  Use fewer steps or smaller cells."));
    // The size is checked after the dialog is accepted but before anything is built, so an
    // oversized test never reaches buildTest().
    EXPECT_EQ(laser.builtOn, nullptr);

    laser.width = 3;
    laser.height = 1;
    laser.builds = false;
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserTestGrid();
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_EQ(boxes()[2].text, QStringLiteral("Could not build the test."));
    // A failed build must not leave an empty page behind, so the number of tabs is unchanged.
    EXPECT_EQ(tabs(), pages);

    laser.builds = true;
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserTestGrid();
    EXPECT_EQ(boxes().size(), 3);
    EXPECT_EQ(tabs(), pages + 1);
    // The request was 3 by 1, and the face comes out at 768 by 224 units. That is 256 units for
    // each requested inch one way and 224 the other, so the board is not simply the requested size
    // converted to units.
    EXPECT_EQ(laser.builtSize, (std::array<int, 3>{6 * 128, 224, 16}));
    EXPECT_EQ(laser.builtTarget, QLatin1String(tarvish2TargetName));
    EXPECT_TRUE(laser.builtLaser);

    // Onto the open board when the test asks for no board of its own.
    laser.newBoard = false;
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserTestGrid();
    // Compared with the active page's board and not with the first one opened, because the
    // successful build just before added a page of its own.
    EXPECT_EQ(laser.builtOn, form.activeWin()->board());
}

TEST_F(LaserPage, UseSettingsNeedsExactlyOneLaserCarving)
{
    SendingForm& form = buildSending();
    FakeLaser laser;
    Board* board = openLaser(form);
    // Nothing is selected yet, so the request ends in a message box and needs no scripted dialog
    // answer.
    form.laserPage().laserUseSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Use Settings"));
    EXPECT_EQ(boxes()[0].text, QStringLiteral("Select the square whose settings you want to keep."));

    LaserSettings s;
    s.op = LaserSettings::Cut;
    s.cut.power = 80;
    Carving* a = square(board);
    ASSERT_TRUE(a->setLaserSettings(s, false));
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserUseSettings();
    // Still the one box from before: with a single carving the request goes straight to the
    // dialog.
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(laser.used.cut.power, 80);
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].laser.set);
    // The whole settings are sent, not just the power the test changed, so the receiving carving
    // ends up with an exact copy.
    EXPECT_TRUE(form.sent[0].laser.value.identicalTo(s));

    // Two carvings warn even when they run the same settings.
    Carving* b = square(board);
    // The first square is still selected, so the selection now holds two carvings. The number of
    // carvings decides, not a comparison of their settings, although the message speaks of
    // different ones.
    ASSERT_TRUE(b->setLaserSettings(s, false));
    form.laserPage().laserUseSettings();
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("Those items run different settings.  Select just the one you want."));
}

TEST_F(LaserPage, UseSettingsSavesIntoTheMaterialAndMarksTheProject)
{
    MainForm& form = build();
    FakeLaser laser;
    laser.target = 0;
    Board* board = openLaser(form);
    LaserMaterial material = LaserMaterialLib::all().first();
    board->setLaserMaterial(material);
    // Refills the page so that its current material is the one just given to the board.
    form.laserPage().updateLaserTab(board);
    LaserSettings s = LaserSettings::fromMaterial(material, LaserSettings::Etch);
    // Power 33 and speed 4.5. The other values keep what the material gave, so a change in any of
    // them would come from the save.
    s.etch = {33, 4.5f};
    ASSERT_TRUE(square(board)->setLaserSettings(s, false));
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserUseSettings();
    EXPECT_EQ(board->laserMaterial().etch.power, 33);
    EXPECT_EQ(board->laserMaterial().etch.speed, 4.5f);
    // Only the operation the carving runs is written back. An etched square updates the etch
    // values and leaves the material's cut values alone.
    EXPECT_EQ(board->laserMaterial().cut.power, material.cut.power);
    EXPECT_TRUE(modified(board));
    bool saved = false;
    // The library is searched by name, since a save may change the order of its entries.
    for (const LaserMaterial& m : LaserMaterialLib::all())
        saved = saved || (m.name == material.name && m.etch.power == 33);
    EXPECT_TRUE(saved);
}

// A material without a name is kept by neither the library nor the project:
// the settings are saved under the name the dialog gives, or not at all.
TEST_F(LaserPage, UseSettingsSavesAnUnnamedMaterialUnderItsNewName)
{
    MainForm& form = build();
    FakeLaser laser;
    laser.target = 0;
    Board* board = openLaser(form);
    ASSERT_TRUE(board->laserMaterial().name.isEmpty());
    LaserSettings s = LaserSettings::fromMaterial(board->laserMaterial(), LaserSettings::Etch);
    s.etch = {41, 3.5f};
    ASSERT_TRUE(square(board)->setLaserSettings(s, false));
    // The count is taken before the first attempt. Accepting the dialog is not enough for a save
    // when it supplies no name, and the library must not grow.
    const qsizetype before = LaserMaterialLib::all().size();
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserUseSettings();
    EXPECT_EQ(LaserMaterialLib::all().size(), before) << "nothing saved without a name";

    laser.materialName = QStringLiteral("Poplar");
    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserUseSettings();
    // The name from the dialog goes to the project's material as well as to the library, so both
    // hold the same entry afterwards.
    EXPECT_EQ(board->laserMaterial().name, QStringLiteral("Poplar"));
    EXPECT_EQ(board->laserMaterial().etch.power, 41);
    bool saved = false;
    for (const LaserMaterial& m : LaserMaterialLib::all())
        saved = saved || (m.name == QStringLiteral("Poplar") && m.etch.power == 41);
    EXPECT_TRUE(saved);
}

TEST_F(LaserPage, AddMaterialSavesAndChoosesIt)
{
    MainForm& form = build();
    Board* board = openLaser(form);
    form.laserPage().laserAddMaterial(); // no dialogs installed: nothing happens
    EXPECT_TRUE(prompts().asked.isEmpty());

    FakeLaser laser;
    // The provider was installed after the window was built, so the tab is refreshed to enable the
    // button.
    form.laserPage().updateLaserTab(board);
    EXPECT_TRUE(controls().addMaterial->isEnabled());
    laser.material.name = QStringLiteral("Birch 3mm");
    laser.material.cutPasses = 2;
    prompts().answer(int(QDialog::Rejected));
    form.laserPage().laserAddMaterial();
    // A rejected dialog changes nothing, even though the fake has a complete material ready to
    // hand over.
    EXPECT_TRUE(board->laserMaterial().name.isEmpty());

    prompts().answer(int(QDialog::Accepted));
    form.laserPage().laserAddMaterial();
    EXPECT_EQ(board->laserMaterial().name, QStringLiteral("Birch 3mm"));
    EXPECT_TRUE(modified(board));
    QComboBox* list = controls().materials;
    EXPECT_EQ(list->currentText(), QStringLiteral("Birch 3mm"));
    // The chosen row is a library entry, with an index of 0 or more, and not the project's own
    // row, which carries -1.
    EXPECT_GE(list->currentData().toInt(), 0);
    EXPECT_EQ(LaserMaterialLib::lastUsedName(), QStringLiteral("Birch 3mm"));
}

TEST_F(LaserPage, EditModeFollowsTheLaserPage)
{
    MainForm& form = build();
    RibbonBar* bar = form.ribbonBar();
    Board* newer = openNew(form, tarvish2TargetName);
    // The board's target supports the laser page although the board is not in laser mode, so the
    // page becomes visible. Edit mode then depends on which page is in front.
    form.boardSetup().setBoardControls(newer);
    ASSERT_TRUE(page()->isPageVisible());
    bar->setCurrentPageIndex(1);
    EXPECT_FALSE(newer->inLaserEditMode());
    bar->setCurrentPageIndex(4);
    // Page index 4 is the laser page; bringing it to the front starts edit mode and leaving it
    // ends it again.
    EXPECT_TRUE(newer->inLaserEditMode());
    bar->setCurrentPageIndex(1);
    EXPECT_FALSE(newer->inLaserEditMode());

    Board* laserBoard = openLaser(form);
    form.boardSetup().setBoardControls(laserBoard);
    // The bar is still on page 1 here, so it is the board's own laser mode that puts it in edit
    // mode, and changing to another page does not take it out.
    EXPECT_TRUE(laserBoard->inLaserEditMode());
    bar->setCurrentPageIndex(2);
    EXPECT_TRUE(laserBoard->inLaserEditMode());
}

} // namespace laserpagetests
