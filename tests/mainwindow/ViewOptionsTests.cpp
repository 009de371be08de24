// The view actions and the board's surface look reaching real board views:
// laminate, plain texture and lithophane looks, the options record, the
// saved options of each kind of view, and the re-entry guard.
#include "FilesFixture.h"

#include "ViewDoubles.h"

#include "board/BoardRenderService.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/ToolsController.h"
#include "support/NullRenderService.h"
#include "views/LaminateShader.h"
#include "views/RotaryLithopaneShader.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>

#include <numbers>

namespace viewoptionstests {

namespace {

class QuietRenderer : public NullRenderService {
public:
    QuietRenderer() { setInstance(this); }
    ~QuietRenderer() override { setInstance(nullptr); }
};

// Two small wood images beside the test program, where the program keeps
// its woods.
void makeWoods()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("woods1"));
    dir.cd(QStringLiteral("woods1"));
    const std::pair<const char*, QRgb> woods[] = {
        {"Pine_Natural.jpg", qRgb(222, 190, 140)},
        {"Walnut_Oiled.jpg", qRgb(92, 60, 40)},
    };
    for (const auto& [name, colour] : woods) {
        const QString file = dir.filePath(QLatin1String(name));
        if (QFileInfo::exists(file))
            continue;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly) && image.save(&out, "JPG"))
            out.commit();
    }
}

int shaderKind(const BoardWin* view)
{
    return view->shader() ? view->shader()->kind() : 0;
}

} // namespace

class ViewOptions : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        makeWoods();
        m_glVersion = GLWin::s_glVersion;
        GLWin::s_glVersion = 3.0f;
        MainForm& window = build();
        window.resize(900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        FilesTest::TearDown();
        GLWin::s_glVersion = m_glVersion;
    }
    MainForm& form() { return *m_form; }
    QAction* act(const char* name) { return form().commands().action(QString::fromUtf8(name)); }
    Board* open(bool rotary = false)
    {
        Board* board = newBoard();
        board->rotary = rotary;
        form().documentTabs().createWin(board, nullptr, false);
        return board;
    }
    static void look(Board* board, const char* surface, const char* core, double skin)
    {
        board->surfaceTexture = QLatin1String(surface);
        board->coreTexture = QLatin1String(core);
        board->skinDepth = skin;
    }

    QuietRenderer renderer;
    float m_glVersion = 0;
};

TEST_F(ViewOptions, LaminateOnlyWithAThickEnoughSkinOfADifferentCore)
{
    Board* board = open();
    BoardWin* view = form().activeWin();
    act("Board Texture")->setChecked(true);
    struct Case {
        const char* surface;
        const char* core;
        double skin; // inches, at 128 units per inch
        bool laminate;
    };
    const Case cases[] = {
        {"Pine_Natural.jpg", "Walnut_Oiled.jpg", 0.01, true},   // 1.28 units
        {"Pine_Natural.jpg", "Walnut_Oiled.jpg", 0.005, false}, // 0.64 units
        {"Pine_Natural.jpg", "Pine_Natural.jpg", 0.25, false},  // one wood
        {"Pine_Natural.jpg", "No_Such_Wood.jpg", 0.25, false},  // no core image
    };
    for (const Case& c : cases) {
        look(board, c.surface, c.core, c.skin);
        form().viewSettings().updateBoardOptions(nullptr);
        EXPECT_EQ(shaderKind(view), c.laminate ? int(Shader::Laminate) : 0) << c.core << " " << c.skin;
        if (c.laminate) {
            auto* laminate = static_cast<const LaminateShader*>(view->shader());
            EXPECT_NEAR(laminate->transitionDepth1, 1.28, 1e-6);
        }
    }

    // Without OpenGL 2.1 the plain texture stands in.
    look(board, "Pine_Natural.jpg", "Walnut_Oiled.jpg", 0.25);
    GLWin::s_glVersion = 2.0f;
    form().viewSettings().updateBoardOptions(nullptr);
    EXPECT_EQ(shaderKind(view), 0);

    // No texture: no laminate either.
    GLWin::s_glVersion = 3.0f;
    act("No Texture")->setChecked(true);
    form().viewSettings().updateBoardOptions(nullptr);
    EXPECT_EQ(shaderKind(view), 0);
    EXPECT_FALSE(view->getOptions().texture);
}

TEST_F(ViewOptions, LithophaneGivesTheCompanionTheBoardsThicknessWithoutDeepCuts)
{
    Board* board = open(true);
    BoardWin* view = form().activeWin();
    BoardWin* companion = form().documentTabs().slaveWin();
    ASSERT_NE(companion, nullptr);
    act("Lithopane Texture")->setChecked(true);
    form().viewSettings().updateBoardOptions(nullptr);
    ASSERT_EQ(shaderKind(view), int(Shader::Lithophane));
    EXPECT_EQ(static_cast<const LithopaneShader*>(view->shader())->thickness, 96.0f);
    ASSERT_EQ(shaderKind(companion), int(Shader::RotaryLithophane));
    auto* wrapped = static_cast<const RotaryLithopaneShader*>(companion->shader());
    EXPECT_EQ(wrapped->thickness, 96.0f);
    EXPECT_NEAR(wrapped->radius, 12 * 128 / (2 * std::numbers::pi), 1e-3);

    // A cut 20 units deep: the companion shows twice that.
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(228, 100), QPointF(228, 164), QPointF(100, 164)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
    ASSERT_NE(cut, nullptr);
    cut->depth = 20;
    form().viewSettings().updateBoardOptions(nullptr);
    EXPECT_EQ(static_cast<const RotaryLithopaneShader*>(companion->shader())->thickness, 40.0f);
}

TEST_F(ViewOptions, TheOptionsRecordFollowsTheActions)
{
    open();
    BoardWin* view = form().activeWin();
    const std::pair<const char*, int> qualities[] = {
        {"Render Medium", 0}, {"Render Best", 1}, {"Render High", 2}, {"Render Low", 3}};
    for (const auto& [name, quality] : qualities) {
        form().viewSettings().controls().renderQuality->setDefaultAction(act(name));
        form().viewSettings().updateBoardOptions(view);
        EXPECT_EQ(view->getOptions().renderQuality, quality) << name;
    }
    form().viewSettings().controls().renderQuality->setDefaultAction(nullptr);
    form().viewSettings().updateBoardOptions(view);
    EXPECT_EQ(view->getOptions().renderQuality, 0);

    for (bool on : {true, false}) {
        for (const char* name : {"Toggle Grid", "Toggle Snap to Grid", "Toggle Snap to Edge", "#centerGrid",
                                 "Toggle Non-Endpoints", "Toggle Constraint Labels", "#autoRender"})
            act(name)->setChecked(on);
        form().viewSettings().updateBoardOptions(view);
        const BoardWin::Options options = view->getOptions();
        EXPECT_EQ(options.viewGrid, on);
        EXPECT_EQ(options.snapGrid, on);
        EXPECT_EQ(options.snapEdge, on);
        EXPECT_EQ(options.centerGrid, on);
        EXPECT_EQ(options.endPointsOnly, on);
        EXPECT_EQ(options.viewLabels, on);
        EXPECT_EQ(options.render, on);
        ASSERT_NE(form().viewSettings().controls().autoRender, nullptr);
        EXPECT_EQ(form().viewSettings().controls().autoRender->isChecked(), on);
    }
}

TEST_F(ViewOptions, ANestedCallLeavesTheViewAlone)
{
    open();
    BoardWin* view = form().activeWin();
    act("Toggle Grid")->setChecked(false);
    form().viewSettings().updateBoardOptions(view);
    ASSERT_FALSE(view->getOptions().viewGrid);

    // The page's auto-render box is set during the call; its signal comes
    // back with another call, which must be dropped.
    QCheckBox* box = form().viewSettings().controls().autoRender;
    ASSERT_NE(box, nullptr);
    {
        const QSignalBlocker quiet(box);
        box->setChecked(!act("#autoRender")->isChecked());
    }
    int nested = 0;
    QObject::connect(box, &QCheckBox::toggled, &form(), [&] {
        ++nested;
        const BoardWin::Options before = view->getOptions();
        const Shader* shader = view->shader();
        act("Toggle Grid")->setChecked(true);
        form().viewSettings().updateBoardOptions(view);
        EXPECT_EQ(view->getOptions().viewGrid, before.viewGrid);
        EXPECT_EQ(view->shader(), shader);
    });
    form().viewSettings().updateBoardOptions(view);
    EXPECT_EQ(nested, 1);
    // The outer call read the actions after that.
    EXPECT_TRUE(view->getOptions().viewGrid);
}

TEST_F(ViewOptions, EachKindOfViewRestoresItsOwnKeys)
{
    TykSettings settings;
    settings.setValue(QStringLiteral("boardwin/SnapInteval"), 0.25);
    settings.setValue(QStringLiteral("boardwin/ViewGrid"), true);
    settings.setValue(QStringLiteral("boardwin/SnapEdge"), false);
    settings.setValue(QStringLiteral("boardwin/profileSnapInteval"), 0.125);
    settings.setValue(QStringLiteral("boardwin/profileViewGrid"), false);
    settings.setValue(QStringLiteral("boardwin/profileSnapEdge"), true);
    settings.setValue(QStringLiteral("boardwin/profileCenterGrid"), true);

    open();
    BoardWin* plain = form().activeWin();
    // A new page restored the plain keys.
    EXPECT_EQ(plain->gridSpacing, 0.25);
    EXPECT_TRUE(act("Toggle Grid")->isChecked());
    EXPECT_FALSE(act("Toggle Snap to Edge")->isChecked());
    EXPECT_TRUE(plain->getOptions().viewGrid);
    EXPECT_EQ(form().viewSettings().controls().snapInterval->text(), QStringLiteral("0.25"));

    // The profile editor's view, as the editor makes it.
    auto* area = new ViewArea(form().documentTabs().tabWidget());
    auto* profile = new ProfileEditWin(area);
    area->setChild(profile, profile);
    form().documentTabs().tabWidget()->addTab(area, QStringLiteral("Profile"));
    form().documentTabs().registerView(area, area, nullptr);
    form().documentTabs().tabWidget()->setCurrentWidget(area);
    ASSERT_EQ(form().activeWin(), profile);
    // A key that is missing keeps the action's state.
    act("Toggle Constraint Labels")->setChecked(false);
    form().viewSettings().setBoardWinOptions();
    EXPECT_EQ(profile->gridSpacing, 0.125);
    EXPECT_FALSE(act("Toggle Grid")->isChecked());
    EXPECT_TRUE(act("Toggle Snap to Edge")->isChecked());
    EXPECT_TRUE(act("#centerGrid")->isChecked());
    EXPECT_TRUE(form().viewSettings().controls().centerGrid->isChecked());
    EXPECT_FALSE(act("Toggle Constraint Labels")->isChecked());
    EXPECT_TRUE(profile->getOptions().snapEdge);
}

TEST_F(ViewOptions, TheProfileEditorSwapsTheShapeButton)
{
    EXPECT_TRUE(form().tools().buttons().polygonEntry->isVisible());
    EXPECT_FALSE(form().tools().buttons().profileEntry->isVisible());
    form().viewSettings().setProfileEditToolMode(true);
    EXPECT_FALSE(form().tools().buttons().polygonEntry->isVisible());
    EXPECT_TRUE(form().tools().buttons().profileEntry->isVisible());
    form().viewSettings().setProfileEditToolMode(false);
    EXPECT_TRUE(form().tools().buttons().polygonEntry->isVisible());
    EXPECT_FALSE(form().tools().buttons().profileEntry->isVisible());
}

} // namespace viewoptionstests
