// The puff dialog on its own (units, angle, the Bevel slider, loading a
// surface, the surface it hands out) and the routes to it: the board's Puff
// step with its undo, and the editor's text raster styles.
#include "DialogRun.h"
#include "MainFormFixture.h"
#include "ShapeWindowTest.h"

#include "board/BoardCarvingInfo.h"
#include "board/BoardEditorLauncher.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "editor/PuffSurfaces.h"
#include "shapes/PuffSurface.h"
#include "shapes/ShapeSurfaces.h"
#include "shapes/dialogs/PuffDialog.h"
#include "shapes/dialogs/PuffRoutes.h"
#include "shapes/dialogs/ShapesDialogs.h"
#include "bits/BitManager.h"
#include "editor/BoardEditor.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/OperationsController.h"
#include "widgets/ViewArea.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <QTest>

#include <cmath>
#include <numbers>

namespace puffdialog {

// Drives the puff dialog on its own and then through the callers that show it, checking both what
// the dialog reports and what ends up on the carvings. Tests of the dialog alone load a surface or
// work the widgets and read the result back. Tests of the board step queue a handler with
// onNextModal, call puffStep, then compare surface, region and cut depth; the handler has to be
// queued first, because the step blocks in the modal dialog. The board and its undo history are
// shared by the fixture's helpers, while the closing test runs the same dialog from a main window.
class PuffDialogTest : public ::testing::Test {
protected:
    PuffDialogTest() : board(makeBoard(100, 96))
    {
        // The destructor clears the board editor launcher and the PuffSurfaces instance again, so
        // the installs have to run for each test rather than once.
        ShapeSurfaces::install();
        PuffRoutes::install();
        board->setUndo(&history);
    }
    ~PuffDialogTest() override
    {
        BoardEditorLauncher::clear();
        PuffSurfaces::setInstance(nullptr);
        board.reset();
    }
    // Always 100 by 50 units, with four corners given and the last side left to the auto close.
    // puffStep names no carving, so the tests that use it rely on the selection made here.
    Carving* rectangle(double x, double y, bool select = true)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, y), QPointF(x + 100, y), QPointF(x + 100, y + 50), QPointF(x, y + 50)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        if (select)
            c->setSelected(true, false);
        return c;
    }
    bool puffStep()
    {
        // The checkpoint has to come before the change, since this is the state that history.undo
        // goes back to.
        history.checkPoint(QStringLiteral("Edit Carving"));
        CarvingInfo info;
        info.surface.set = true;
        info.surface.value = Surface::TypePuff;
        return BoardCarving::setCarvingInfo(board.get(), &info);
    }
    // Declared before the board, which is given a pointer to it: members are destroyed in reverse
    // order, so the history outlives the board.
    Undo history{50};
    std::unique_ptr<Board> board;
};

TEST_F(PuffDialogTest, MetricShowsCentimetres)
{
    PuffDialog d(nullptr, true, "Puffing", true);
    EXPECT_EQ(d.heightUnitLabel->text(), QStringLiteral("cm"));
    // The default height is 0.5 in, and 0.5 x 2.54 = 1.27 cm. By the same factor the validator's
    // top of 12.7 cm is 5 in.
    EXPECT_EQ(d.heightEdit->text(), QStringLiteral("1.27"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Puffing"));
    const auto* v = qobject_cast<const QDoubleValidator*>(d.heightEdit->validator());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->bottom(), 0);
    EXPECT_EQ(v->top(), 12.7);
    PuffSurface half;
    d.setSurface(TykPtrToConst<Surface>(new PuffSurface(half)));
    EXPECT_EQ(d.heightEdit->text(), QStringLiteral("1.27"));
    d.heightEdit->setText(QStringLiteral("2.54"));
    // The field is in centimetres but heightInches always answers in inches: 2.54 / 2.54 = 1.
    EXPECT_FLOAT_EQ(d.heightInches(), 1.0f);
    PuffDialog inches(nullptr, false, "Puffing", true);
    EXPECT_EQ(inches.heightUnitLabel->text(), QStringLiteral("in"));
    EXPECT_EQ(inches.heightEdit->text(), QStringLiteral("0.5"));
    // setText goes around the validator, which is how a text that is no number can get into the
    // field. It must read as zero.
    inches.heightEdit->setText(QStringLiteral("x"));
    EXPECT_EQ(inches.heightInches(), 0.0f);
}

TEST_F(PuffDialogTest, AngleInDegreesAndRadians)
{
    PuffDialog d(nullptr, false, "Puffing", true);
    EXPECT_EQ(d.checkedId(), PuffSurface::Curve);
    EXPECT_EQ(d.angleSlider->value(), 45);
    PuffSurface s;
    s.mode = PuffSurface::Flat;
    // The surface keeps its angle in radians and the slider works in whole degrees: pi / 4 loads
    // as 45.
    s.angle = std::numbers::pi / 4;
    s.height = 0.25f;
    d.setSurface(TykPtrToConst<Surface>(new PuffSurface(s)));
    EXPECT_EQ(d.angleSlider->value(), 45);
    EXPECT_EQ(d.checkedId(), PuffSurface::Flat);
    EXPECT_EQ(d.heightEdit->text(), QStringLiteral("0.25"));
    d.angleSlider->setValue(30);
    const TykPtr<Surface> made = d.surface(nullptr);
    const auto* puff = dynamic_cast<const PuffSurface*>(made.get());
    ASSERT_TRUE(puff);
    // The angle passes through a float on its way out: 30 x pi / 180 is narrowed and widened
    // again, so an exact comparison needs the same narrowing on the expected side.
    EXPECT_EQ(puff->angle, double(float(30 * std::numbers::pi / 180)));
    EXPECT_EQ(puff->mode, PuffSurface::Flat);
    // 0.25 has an exact binary form, so the trip through the text field can be compared without a
    // tolerance.
    EXPECT_EQ(puff->height, 0.25f);
    EXPECT_TRUE(puff->regionChanged);
}

TEST_F(PuffDialogTest, BevelDisablesTheAngle)
{
    PuffDialog d(nullptr, false, "Puffing", true);
    EXPECT_TRUE(d.angleSlider->isEnabled());
    QTest::mouseClick(d.bevelButton, Qt::LeftButton);
    EXPECT_EQ(d.checkedId(), PuffSurface::Bevel);
    EXPECT_FALSE(d.angleSlider->isEnabled());
    EXPECT_FALSE(d.shallowAnglePixmapLabel->isEnabled());
    EXPECT_FALSE(d.steepAnglePixmapLabel->isEnabled());
    // Choosing another mode must give the angle back, which shows that the slider follows the
    // checked mode and is not switched off for good.
    QTest::mouseClick(d.bubbleButton, Qt::LeftButton);
    EXPECT_TRUE(d.angleSlider->isEnabled());
    EXPECT_TRUE(d.steepAnglePixmapLabel->isEnabled());
}

TEST_F(PuffDialogTest, ANonPuffSurfaceLeavesTheDefaults)
{
    PuffDialog d(nullptr, false, "Puffing", true);
    // A surface of another type and a null pointer must both be accepted, and neither may disturb
    // Curve, 0.5 in and 45 degrees.
    d.setSurface(TykPtrToConst<Surface>(new Surface(Surface::TypeContour)));
    d.setSurface(TykPtrToConst<Surface>());
    EXPECT_EQ(d.checkedId(), PuffSurface::Curve);
    EXPECT_EQ(d.heightEdit->text(), QStringLiteral("0.5"));
    EXPECT_EQ(d.angleSlider->value(), 45);
    EXPECT_FALSE(d.curvePixmapLabel->pixmap().isNull()) << "the pictures are shipped";
}

TEST_F(PuffDialogTest, CurveToFlatCopiesTheMapAndUndoBringsCurveBack)
{
    Carving* c = rectangle(100, 100);
    ASSERT_TRUE(c->setRegion(true));
    auto* first = new PuffSurface();
    first->setRegion(c->surfaceCarving(), false);
    ASSERT_TRUE(c->setSurface(TykPtr<Surface>(first)));
    // The flag is raised before genSurfacePattern, which builds the map. Without a map here the
    // later check that the step carries it over would have nothing to compare.
    first->regionChanged = true;
    c->genSurfacePattern();
    ASSERT_TRUE(first->hasMap());

    onNextModal<PuffDialog>([](PuffDialog* d) {
        d->flatButton->click();
        d->accept();
    });
    ASSERT_TRUE(puffStep());
    // Fetched again after each step, because the step can put a new object on the carving and an
    // earlier pointer then no longer describes it.
    auto* now = dynamic_cast<PuffSurface*>(c->surface.get());
    ASSERT_TRUE(now);
    EXPECT_NE(now, first) << "a new object: the old one stays as the undo step holds it";
    EXPECT_EQ(now->mode, PuffSurface::Flat);
    EXPECT_EQ(first->mode, PuffSurface::Curve);
    ASSERT_TRUE(now->hasMap());
    // The equal key shows that Flat took over the map made for Curve. The change to Bubble further
    // down is the contrast: there the new surface has none.
    EXPECT_EQ(now->mapKey, first->mapKey);
    EXPECT_NEAR(double(c->currentCut->depth), 50, 0.01) << "0.5 in at 100 units per inch";

    ASSERT_TRUE(history.undo(nullptr, false));
    auto* back = dynamic_cast<PuffSurface*>(c->surface.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mode, PuffSurface::Curve);

    // The undo has put Curve back, so this second step starts from the same mode as the first and
    // differs only in its target.
    onNextModal<PuffDialog>([](PuffDialog* d) {
        d->bubbleButton->click();
        d->accept();
    });
    ASSERT_TRUE(puffStep());
    auto* bubble = dynamic_cast<PuffSurface*>(c->surface.get());
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->mode, PuffSurface::Bubble);
    EXPECT_FALSE(bubble->hasMap()) << "Curve to Bubble starts without a map";
}

TEST_F(PuffDialogTest, TheStepGivesEachCarvingItsOwnSurfaceAndDepth)
{
    Carving* a = rectangle(100, 100);
    Carving* b = rectangle(300, 100);
    onNextModal<PuffDialog>([](PuffDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Puffing"));
        d->heightEdit->setText(QStringLiteral("0.25"));
        d->accept();
    });
    ASSERT_TRUE(puffStep());
    ASSERT_TRUE(a->surface && b->surface);
    // Each carving needs an object of its own, otherwise a later change to one puff would show on
    // the other.
    EXPECT_NE(a->surface.get(), b->surface.get());
    EXPECT_EQ(a->surface->type, Surface::TypePuff);
    EXPECT_TRUE(a->region);
    // 0.25 in x 100 units per inch = 25 units. The tolerance is for the float depth.
    EXPECT_NEAR(double(a->currentCut->depth), 25, 0.01);
    EXPECT_NEAR(double(b->currentCut->depth), 25, 0.01);

    // None takes the puff off.
    onNextModal<PuffDialog>([](PuffDialog* d) {
        EXPECT_EQ(d->heightEdit->text(), QStringLiteral("0.25")) << "loaded from the shared settings";
        d->noneButton->click();
        d->accept();
    });
    ASSERT_TRUE(puffStep());
    EXPECT_FALSE(a->region);
    // Either outcome counts as removed: no surface at all, or one of another type.
    EXPECT_FALSE(a->surface && a->surface->type == Surface::TypePuff);

    // Cancel changes nothing.
    onNextModal<PuffDialog>([](PuffDialog* d) { d->reject(); });
    // The result is left unchecked, as only the state of the carving matters here. A handler is
    // still needed, or the modal dialog would wait for an answer.
    puffStep();
    EXPECT_FALSE(a->surface && a->surface->type == Surface::TypePuff);
}

TEST_F(PuffDialogTest, TextStylesGiveBevelAndCurve)
{
    PuffSurfaces* puffs = PuffSurfaces::instance();
    ASSERT_TRUE(puffs);
    Carving* c = rectangle(100, 100);
    // The number picks the style: 1 gives Bevel and 2 gives Curve. puffKind is the way back, and
    // also answers 3 for a Bubble and 0 for a surface that is no puff.
    const TykPtr<Surface> bevel = puffs->preparePuff(nullptr, c, 1);
    const auto* b = dynamic_cast<const PuffSurface*>(bevel.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->mode, PuffSurface::Bevel);
    EXPECT_EQ(puffs->puffKind(b), 1);
    const TykPtr<Surface> curve = puffs->preparePuff(nullptr, c, 2);
    EXPECT_EQ(dynamic_cast<const PuffSurface*>(curve.get())->mode, PuffSurface::Curve);
    EXPECT_EQ(puffs->puffKind(curve.get()), 2);

    PuffSurface tall;
    tall.mode = PuffSurface::Bevel;
    tall.height = 0.8f;
    const TykPtr<Surface> rounded = puffs->preparePuff(&tall, c, 2);
    const auto* r = dynamic_cast<const PuffSurface*>(rounded.get());
    ASSERT_TRUE(r);
    // The surface passed in is not changed in place; the new mode comes on another object that
    // takes over its height.
    EXPECT_NE(r, &tall);
    EXPECT_EQ(r->mode, PuffSurface::Curve);
    EXPECT_EQ(r->height, 0.8f) << "the height is kept";
    // 0.8 has no exact float form, so the expected value is the float widened to double; a plain
    // 0.8 would differ.
    EXPECT_EQ(puffs->height(r), double(0.8f));

    PuffSurface bubble;
    bubble.mode = PuffSurface::Bubble;
    bubble.height = 0.8f;
    EXPECT_EQ(puffs->puffKind(&bubble), 3);
    // Unlike the Bevel above, a Bubble does not pass its height on: 0.8 goes in and the default
    // 0.5 comes out.
    const TykPtr<Surface> replaced = puffs->preparePuff(&bubble, c, 2);
    EXPECT_EQ(dynamic_cast<const PuffSurface*>(replaced.get())->height, 0.5f) << "a Bubble is replaced";
    Surface plain(Surface::TypeContour);
    EXPECT_EQ(puffs->puffKind(&plain), 0);
}

// Through the main window: the Puff command, and the double click's editPuff.
class PuffCommand : public ShapeWindowTest {
};

TEST_F(PuffCommand, PuffThenReopenFromTheCarving)
{
    MainForm& form = build();
    // Has to come before outline, which builds its carving on the board made here.
    openDocument(form);
    Carving* a = outline(100, 100, 256, 128);
    Undo* history = board->undoHistory();
    ASSERT_TRUE(history);
    onNextModal<PuffDialog>([](PuffDialog* d) {
        d->flatButton->click();
        d->heightEdit->setText(QStringLiteral("0.375"));
        d->accept();
    });
    form.editCommands().puffing();
    auto* s = dynamic_cast<PuffSurface*>(a->surface.get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, PuffSurface::Flat);
    // This board has 128 units per inch, so 0.375 x 128 = 48.
    EXPECT_NEAR(double(a->currentCut->depth), 48, 0.01);

    // The double click's route loads the dialog from the carving's puff.
    int seenMode = -1;
    QString seenHeight;
    // The handler only records what it saw; the checks follow once editPuff has returned.
    // Capturing by reference works because the handler runs while this function is still waiting
    // in that call.
    onNextModal<PuffDialog>([&](PuffDialog* d) {
        seenMode = d->checkedId();
        seenHeight = d->heightEdit->text();
        d->curveButton->click();
        d->accept();
    });
    // Set by the test itself before editPuff, so that the undo below goes back one step, from
    // Curve to Flat.
    history->checkPoint(QStringLiteral("Puff"));
    EXPECT_TRUE(form.operations().editPuff(board.get(), a, {a}));
    EXPECT_EQ(seenMode, PuffSurface::Flat);
    EXPECT_EQ(seenHeight, QStringLiteral("0.375"));
    auto* now = dynamic_cast<PuffSurface*>(a->surface.get());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->mode, PuffSurface::Curve);
    ASSERT_TRUE(history->undo(nullptr, false));
    auto* back = dynamic_cast<PuffSurface*>(a->surface.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mode, PuffSurface::Flat);
    onNextModal<PuffDialog>([](PuffDialog* d) { d->reject(); });
    // The result tells a change from a cancel: true after the accepted dialog above, false after
    // this rejected one.
    EXPECT_FALSE(form.operations().editPuff(board.get(), a, {a}));
}

} // namespace puffdialog
