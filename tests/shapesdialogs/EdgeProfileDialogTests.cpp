// The Edge Profile dialog on its own (units, defaults, the Bead & Cove inset,
// Remove Profile, loading a surface, the cross-section) and through the main
// window's Edge Profile command with its undo step.
#include "DialogRun.h"
#include "MainFormFixture.h"
#include "ShapeWindowTest.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "generators/PictureCarving.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/OperationsController.h"
#include "shapes/EdgeProfileSurface.h"
#include "shapes/ShapeSurfaces.h"
#include "shapes/dialogs/EdgeProfileDialog.h"
#include "shapes/dialogs/EdgeProfilePreview.h"
#include "shapes/dialogs/ShapesDialogs.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace edgedialog {

using P = PictureCarving;

// The dialog hands back a raw surface that the caller owns, so it goes straight into a smart
// pointer. The cast is tested before ownership moves: with another surface type, made still
// deletes the object on return and the caller gets null. Only after a successful cast is made
// released, so the same object never has two owners.
std::unique_ptr<EdgeProfileSurface> surfaceOf(const EdgeProfileDialog& d)
{
    std::unique_ptr<Surface> made(d.makeSurface());
    auto* e = dynamic_cast<EdgeProfileSurface*>(made.get());
    if (!e)
        return nullptr;
    made.release();
    return std::unique_ptr<EdgeProfileSurface>(e);
}

// Selects by the item's stored data, not by row, so the tests don't depend on the order of the
// list. The data is compared as an int. For a profile the list lacks, findData gives -1, which
// clears the selection.
void choose(EdgeProfileDialog& d, P::Profile p)
{
    d.profileBox->setCurrentIndex(d.profileBox->findData(int(p)));
}

TEST(EdgeProfileDialog, AMetricDialogShowsCentimetresAndAnswersInInches)
{
    EdgeProfileDialog d(nullptr, true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edge Profile"));
    bool cm = false;
    for (QLabel* l : d.findChildren<QLabel*>())
        cm = cm || l->text() == QStringLiteral("cm");
    EXPECT_TRUE(cm);
    // The limits are inch values shown in centimetres: 0.0762 / 2.54 = 0.03 in, 10.16 / 2.54 = 4
    // in, and the starting value 0.635 / 2.54 = 0.25 in.
    EXPECT_NEAR(d.depthBox->minimum(), 0.0762, 1e-9);
    EXPECT_NEAR(d.depthBox->maximum(), 10.16, 1e-9);
    EXPECT_NEAR(d.depthBox->value(), 0.635, 1e-9);
    // One step is a sixteenth of an inch in either unit: 2.54 / 16 = 0.15875 here, and 0.0625 in
    // the inch dialog below.
    EXPECT_NEAR(d.depthBox->singleStep(), 0.15875, 1e-12);
    EXPECT_EQ(d.depthBox->text(), QStringLiteral("0.635")) << "three decimals shown";
    d.widthBox->setValue(0.9525);
    // Only the text is rounded. The surface made below must have a width of 0.9525 / 2.54 = 0.375
    // within 1e-9, whereas the rounded 0.953 would give about 0.3752, so the box has to hold more
    // decimals than it shows.
    EXPECT_EQ(d.widthBox->text(), QStringLiteral("0.953"));
    EXPECT_NEAR(d.widthBox->maximum(), 6 * 2.54, 1e-9);
    EXPECT_NEAR(d.depthIn(), 0.25, 1e-9);
    d.depthBox->setValue(1.27);
    EXPECT_NEAR(d.depthIn(), 0.5, 1e-9);
    const auto s = surfaceOf(d);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->depth, 0.5, 1e-9);
    EXPECT_NEAR(s->width, 0.375, 1e-9);
    // The clear value is left alone in this test, so this checks that the default comes out in
    // inches although the dialog works in centimetres.
    EXPECT_NEAR(s->clear, 0.25, 1e-9);

    EdgeProfileDialog inches(nullptr, false);
    bool in = false;
    for (QLabel* l : inches.findChildren<QLabel*>())
        in = in || l->text() == QStringLiteral("in");
    EXPECT_TRUE(in);
    EXPECT_NEAR(inches.depthBox->singleStep(), 0.0625, 1e-12);
}

TEST(EdgeProfileDialog, ANewDialogHasTheDefaultsAndNoRemoveButton)
{
    EdgeProfileDialog d(nullptr, false);
    // isVisible() is false for every child of a window that is not shown, so without show() the
    // checks on the remove button would pass whatever the dialog did.
    d.show();
    EXPECT_EQ(d.profileBox->currentData().toInt(), int(P::Cove));
    EXPECT_EQ(d.profileBox->count(), 7);
    EXPECT_EQ(d.profileBox->itemText(4), QStringLiteral("Roman Ogee"));
    EXPECT_EQ(d.side, 0);
    EXPECT_TRUE(d.sideButtons[0]->isChecked());
    EXPECT_FALSE(d.removeButton->isVisible());
    const auto s = surfaceOf(d);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->profile, int(P::Cove));
    EXPECT_EQ(s->clear, 0.25) << "the dialog's own default, not the surface's";
    EXPECT_EQ(s->inset, 0);
    EXPECT_TRUE(s->regionChanged);
    EXPECT_FALSE(s->regionCarving());
    d.setSurface(static_cast<const Surface*>(nullptr));
    EXPECT_FALSE(d.removeButton->isVisible()) << "null changes nothing";
}

TEST(EdgeProfileDialog, BeadAndCoveFillsInAnInsetUnlessTheUserChangedIt)
{
    EdgeProfileDialog d(nullptr, false);
    choose(d, P::BeadAndCove);
    // The inset is filled in when the profile changes, not when the surface is made, so the user
    // sees it in the box at once.
    EXPECT_DOUBLE_EQ(d.insetBox->value(), 0.1);
    choose(d, P::Ogee);
    EXPECT_DOUBLE_EQ(d.insetBox->value(), 0) << "leaving it takes the automatic inset back";

    choose(d, P::BeadAndCove);
    // Typing a value turns the automatic inset into the user's own. The next change of profile
    // must then leave 0.2 alone, where the untouched 0.1 went back to 0 above.
    d.insetBox->setValue(0.2);
    choose(d, P::Bevel);
    EXPECT_DOUBLE_EQ(d.insetBox->value(), 0.2) << "the user's inset stays";

    EdgeProfileDialog metric(nullptr, true);
    choose(metric, P::BeadAndCove);
    // The automatic inset is converted to the dialog's unit: 0.1 in * 2.54 = 0.254 cm.
    EXPECT_NEAR(metric.insetBox->value(), 0.254, 1e-9);
}

TEST(EdgeProfileDialog, SidesSetTheHelpAndTheCheckedButton)
{
    EdgeProfileDialog d(nullptr, false);
    d.show();
    QTest::mouseClick(d.sideButtons[1], Qt::LeftButton);
    EXPECT_EQ(d.side, 1);
    EXPECT_TRUE(d.sideButtons[1]->isChecked());
    EXPECT_FALSE(d.sideButtons[0]->isChecked());
    EXPECT_TRUE(d.helpLabel->text().startsWith(QStringLiteral("The profile runs out from the line")));
    // Going back to the first side proves that the help text follows the click in both directions,
    // rather than changing once and staying.
    QTest::mouseClick(d.sideButtons[0], Qt::LeftButton);
    EXPECT_EQ(d.side, 0);
    EXPECT_TRUE(d.helpLabel->text().startsWith(QStringLiteral("The profile runs in from the line")));
    EXPECT_EQ(d.sideButtons[1]->text(), QStringLiteral("Outside the Line"));
}

TEST(EdgeProfileDialog, RemoveProfileAcceptsWithTheFlag)
{
    EdgeProfileDialog d(nullptr, false);
    EdgeProfileSurface s;
    d.setSurface(&s);
    // The dialog is not shown yet, so isVisible() would be false here. isVisibleTo() asks whether
    // the button would appear once its dialog does.
    EXPECT_TRUE(d.removeButton->isVisibleTo(&d));
    // The handler has to be in place before exec(), which doesn't return until the dialog is
    // closed.
    onNextModal<EdgeProfileDialog>([](EdgeProfileDialog* shown) { shown->removeButton->click(); });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // Removing ends with the same Accepted result as OK, so a caller must ask removeChosen() to
    // tell the two apart.
    EXPECT_TRUE(d.removeChosen());
}

TEST(EdgeProfileDialog, ALoadedSurfaceFillsTheBoxes)
{
    EdgeProfileDialog d(nullptr, true);
    EdgeProfileSurface s;
    s.profile = P::BeadAndCove;
    s.side = 1;
    // Surface values are in inches whatever the dialog shows: this 0.5 appears as 1.27 cm, and the
    // inset of 0.3 as 0.762 cm.
    s.depth = 0.5;
    s.width = 1;
    s.clear = 0.125;
    s.inset = 0.3;
    d.setSurface(&s);
    EXPECT_EQ(d.profile, int(P::BeadAndCove));
    EXPECT_EQ(d.side, 1);
    EXPECT_NEAR(d.depthBox->value(), 1.27, 1e-9);
    // Loading a Bead & Cove surface also selects that profile, whose automatic inset would be
    // 0.254 cm. The surface's value must win over it.
    EXPECT_NEAR(d.insetBox->value(), 0.762, 1e-9) << "the surface's own inset prevails";
    // Makes a new surface from the loaded boxes to check the whole way round, from inches to
    // centimetres and back, without drift.
    const auto back = surfaceOf(d);
    EXPECT_NEAR(back->width, 1, 1e-9);
    EXPECT_NEAR(back->clear, 0.125, 1e-9);
    EXPECT_EQ(back->side, 1);

    // Inset Bead is not offered: the box moves to its first entry, Bevel.
    EdgeProfileDialog other(nullptr, false);
    EdgeProfileSurface inset;
    inset.profile = P::InsetBead;
    other.setSurface(&inset);
    // The profile field and the list have to agree after the fallback, otherwise the dialog would
    // show one profile and make another.
    EXPECT_EQ(other.profile, int(P::Bevel));
    EXPECT_EQ(other.profileBox->currentIndex(), 0);
}

// ---- The cross-section ----

QImage grabbed(EdgeProfilePreview::Values v)
{
    // The preview asks for its values through a callback, and the lambda holds its own copy of
    // them. The size is fixed because the tests below read pixels at positions worked out for 300
    // by 160; grab() renders the widget without showing it.
    EdgeProfilePreview preview([v] { return v; });
    preview.resize(300, 160);
    return preview.grab().toImage();
}

// Red alone is enough to tell a fully drawn column from a faded one. The background, with red at
// 18, is far below the limit.
bool bright(QRgb c)
{
    return qRed(c) > 120;
}

TEST(EdgeProfilePreview, AtDepthZeroOnlyBackgroundAndCaption)
{
    EdgeProfilePreview::Values v;
    v.depth = 0;
    v.width = 0.375;
    const QImage image = grabbed(v);
    const QColor background(18, 16, 15);
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The caption may touch x 8 to 207 and y 4 to 19, a box of 200 by 16 pixels. Its
            // smoothed text has many colours, so the box is left out of the count instead of being
            // compared by colour.
            const bool inCaption = x >= 8 && x <= 207 && y >= 4 && y <= 19;
            if (c != background.rgb() && !inCaption)
                ++other;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(image.pixel(150, 100), background.rgb());
    // The first count ignores the caption box, so it would also pass with no caption at all. This
    // one looks inside the box for at least one drawn pixel.
    int caption = 0;
    for (int x = 8; x < 100; ++x)
        for (int y = 4; y < 20; ++y)
            caption += image.pixel(x, y) != background.rgb();
    EXPECT_GT(caption, 0) << "the caption is drawn";
}

TEST(EdgeProfilePreview, TheBandLiesOnTheSideOfTheLine)
{
    EdgeProfilePreview::Values v;
    v.profile = P::Cove;
    v.depth = 0.25;
    v.width = 0.375;
    v.clear = 0;
    // Near the block's bottom: a worked column at full strength, an
    // unworked one faded.
    const int W = 300, H = 160;
    // Repeats the preview's fit, so it has to change along with the drawing. Across: 260 / 0.9 =
    // 288.9; down: 114 / 0.375 = 304; the smaller one holds. The block's bottom is then at 30 +
    // 0.375 * 288.9 = 138.3, and yb is 138 - 3 = 135. The band is about 108 pixels wide, so a
    // point 15 pixels from the line at x = 150 lies well within it.
    const double scale = std::min((W - 40) / (2 * 0.375 + 0.4 * 0.375), (H - 46) / (1.5 * 0.25));
    const int yb = int(30 + 1.5 * 0.25 * scale) - 3;
    const int xl = W / 2;
    const QImage inside = grabbed(v);
    EXPECT_TRUE(bright(inside.pixel(xl - 15, yb)));
    EXPECT_FALSE(bright(inside.pixel(xl + 15, yb)));
    // Only the side changes, so the same two points must swap their brightness.
    v.side = 1;
    const QImage outside = grabbed(v);
    EXPECT_FALSE(bright(outside.pixel(xl - 15, yb)));
    EXPECT_TRUE(bright(outside.pixel(xl + 15, yb)));
    // The dashed line in blue.
    bool blue = false;
    // Looks at several rows and two columns, because a single pixel could fall in a gap between
    // dashes or just beside the line. The rows end above y = 30, where the block begins.
    for (int y = 22; y < 30; ++y)
        for (int x = xl - 1; x <= xl; ++x) {
            const QRgb c = outside.pixel(x, y);
            blue = blue || qBlue(c) > qRed(c) + 40;
        }
    EXPECT_TRUE(blue);
}

// ---- The command ----

class EdgeProfileCommand : public ShapeWindowTest {
protected:
    // Gives 0 for a carving without a surface, so the tests can compare kinds after undo or
    // removal without checking for null first.
    static int kind(const Carving* c) { return c->surface ? int(c->surface->type) : 0; }
};

TEST_F(EdgeProfileCommand, ApplyReopenAndRemoveOnTwoOutlines)
{
    MainForm& form = build();
    openDocument(form);
    Carving* a = outline(100, 100, 256, 128);
    Carving* b = outline(500, 100, 256, 256);
    Undo* history = board->undoHistory();
    ASSERT_TRUE(history);

    // Set up before the command runs, because edgeProfile() returns only after its dialog has
    // closed. The expectations on the open dialog therefore have to be made in here.
    onNextModal<EdgeProfileDialog>([](EdgeProfileDialog* d) {
        EXPECT_FALSE(d->removeButton->isVisible());
        choose(*d, P::Cove);
        d->depthBox->setValue(0.375);
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form.operations().edgeProfile();
    for (Carving* c : {a, b}) {
        ASSERT_EQ(kind(c), int(Surface::TypeEdgeProfile));
        EXPECT_TRUE(c->region);
        // The cut takes over the profile's depth in the board's units: 0.375 in becomes 48, which
        // is 128 to the inch.
        EXPECT_NEAR(double(c->defaultCut->depth), 48, 0.01);
        auto* s = dynamic_cast<EdgeProfileSurface*>(c->surface.get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->profile, int(P::Cove));
        EXPECT_NEAR(s->depth, 0.375, 1e-6);
    }
    // With one surface shared by both, a later change to one outline's profile would also alter
    // the other.
    EXPECT_NE(a->surface.get(), b->surface.get()) << "each gets its own";
    EXPECT_EQ(history->lastCheckPoint(), QStringLiteral("Edge Profile"));
    EXPECT_TRUE(form.commands().action(QStringLiteral("Edge Profile"))->isChecked());

    // One step: one undo takes both back.
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_NE(kind(a), int(Surface::TypeEdgeProfile));
    EXPECT_NE(kind(b), int(Surface::TypeEdgeProfile));
    ASSERT_TRUE(history->redo(nullptr));
    EXPECT_EQ(kind(a), int(Surface::TypeEdgeProfile));
    EXPECT_EQ(kind(b), int(Surface::TypeEdgeProfile));

    // Reopening shows the profile, with Remove Profile.
    a->setSelected(true, false);
    b->setSelected(true, false);
    // The values are copied out because the dialog is closed by the time they are checked.
    // Starting at -1, 0 and false, they also fail the checks if the dialog never opens.
    int shownProfile = -1;
    double shownDepth = 0;
    bool removable = false;
    onNextModal<EdgeProfileDialog>([&](EdgeProfileDialog* d) {
        shownProfile = d->profile;
        shownDepth = d->depthBox->value();
        removable = d->removeButton->isVisible();
        d->removeButton->click();
    });
    form.operations().edgeProfile();
    EXPECT_EQ(shownProfile, int(P::Cove));
    EXPECT_NEAR(shownDepth, 0.375, 1e-9);
    EXPECT_TRUE(removable);
    for (Carving* c : {a, b}) {
        EXPECT_NE(kind(c), int(Surface::TypeEdgeProfile));
        // Applying the profile switched the region flag on, so removing it has to switch the flag
        // off as well as drop the surface.
        EXPECT_FALSE(c->region);
    }
    EXPECT_EQ(history->lastCheckPoint(), QStringLiteral("Remove Edge Profile"));
    EXPECT_FALSE(form.commands().action(QStringLiteral("Edge Profile"))->isChecked());
}

TEST_F(EdgeProfileCommand, NothingQualifyingShowsTheInformationBox)
{
    MainForm& form = build();
    openDocument(form);
    // Two points joined by one line make an open path, which does not qualify even though it is
    // selected.
    auto* open = new Carving(board.get(), 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(200, 40)})
        open->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    open->setSelected(true, false);
    QString text;
    // The text is taken while the box is open. If no box appears, it stays empty and the
    // comparison below fails.
    onNextModal<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    form.operations().edgeProfile();
    EXPECT_EQ(text, QStringLiteral("Select the closed shapes whose edges are to be profiled first."));
    EXPECT_NE(kind(open), int(Surface::TypeEdgeProfile));
}

} // namespace edgedialog
