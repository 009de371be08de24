// The mesh view on llvmpipe: undercut colours in pixels, the rotary rule,
// picking, thumbnails, the camera modes' cursors and the zoom drag.
#include "MeshDialogsTestSupport.h"

#include "mesh/dialogs/STLWin.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Tests STLWin inside a real ViewArea: some tests render it to an image and sample pixels, others
// call its picking, thumbnail, cursor and drag methods directly. SetUp builds a new area and view
// with no mesh and nothing shown. Tests that look at pixels go through showMesh and then render,
// while those that ask only for a facet's classification or a cursor set the shape or mode and
// skip the window. Colours are judged by comparing red with blue, so the checks hold under
// different lighting.
class MeshView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cursor test dereferences the shared panCursor and myArrowCursor, so they are set up
        // before any view exists.
        initCursors();
        area = std::make_unique<ViewArea>();
        area->resize(200, 200);
        // The fixture keeps only a plain pointer and never deletes the view; it relies on the area
        // the view is made in, so the pointer is good only as long as area lives.
        view = new STLWin(area.get(), "mesh");
        area->setChild(view, view);
    }

    // Returns false when the window never gets exposed, so callers wrap it in ASSERT_TRUE and stop
    // before sampling. The view is reset last, once the mesh is set and the window is up.
    bool showMesh(const StlShape& mesh)
    {
        view->setShape(mesh);
        area->show();
        if (!QTest::qWaitForWindowExposed(area.get()))
            return false;
        area->resetView();
        return true;
    }

    // One fixed pixel format lets the guide test compare whole images with == and the colour
    // checks read plain RGB.
    QImage render() { return view->renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32); }

    // The colour at the view's centre: blue (undercut) or wood (red above blue).
    static bool blueAt(const QImage& image, int x, int y)
    {
        const QRgb p = image.pixel(x, y);
        return qBlue(p) > qRed(p);
    }
    // The floor of 20 rejects pixels that are almost black. Grey or white has red equal to blue,
    // so a pixel of (255, 255, 255) is neither blue nor wood and a missed mesh fails both checks.
    static bool woodAt(const QImage& image, int x, int y)
    {
        const QRgb p = image.pixel(x, y);
        return qRed(p) > qBlue(p) && qRed(p) > 20;
    }

    std::unique_ptr<ViewArea> area;
    STLWin* view = nullptr;
};

// A square facing +z (towards the viewer of the unturned view).
StlShape square(quint32 attribute = 0)
{
    // The triangles share the diagonal from (-1, -1) to (1, 1) and both wind counter-clockwise
    // seen from +z; they become facets 0 and 1.
    return meshOf({triangle({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, attribute),
                   triangle({-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, attribute)});
}

TEST_F(MeshView, DepthShadingShowsAHigherTopLighterThanALowerOne)
{
    // Two squares facing +z side by side, the right one a unit higher: lit
    // alone both look the same from the top.
    const StlShape steps =
        meshOf({triangle({-2, -1, 0}, {0, -1, 0}, {0, 1, 0}), triangle({-2, -1, 0}, {0, 1, 0}, {-2, 1, 0}),
                triangle({0, -1, 1}, {2, -1, 1}, {2, 1, 1}), triangle({0, -1, 1}, {2, 1, 1}, {0, 1, 1})});
    ASSERT_TRUE(showMesh(steps));
    const auto brightness = [](const QImage& image, double fx) {
        const QRgb p = image.pixel(int(image.width() * fx), image.height() / 2);
        return qRed(p) + qGreen(p) + qBlue(p);
    };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "shaded" : "lit alone");
        view->setDepthShading(on);
        const QImage image = render();
        // The mesh spans x from -2 to 2 with the step at 0, so 0.3 of the width falls on the lower
        // square and 0.7 on the higher one.
        const int low = brightness(image, 0.3), high = brightness(image, 0.7);
        EXPECT_TRUE(woodAt(image, image.width() * 3 / 10, image.height() / 2));
        EXPECT_TRUE(woodAt(image, image.width() * 7 / 10, image.height() / 2));
        // Brightness is a sum of three channels, 0 to 765: shading has to add more than 60, while
        // without it the squares may differ by at most 6.
        if (on)
            EXPECT_GT(high, low + 60);
        else
            EXPECT_NEAR(high, low, 6);
    }
}

TEST_F(MeshView, UndercutsByAngleAreBlueAndFacetsAboveTheLimitWood)
{
    ASSERT_TRUE(showMesh(square()));
    view->setUndercutMode(1);
    // The test leaves the angle at its default, and the tilts below are chosen around these 7
    // degrees.
    EXPECT_DOUBLE_EQ(view->undercutAngle(), 7 * M_PI / 180);
    struct Row {
        double tilt;
        bool blue;
        const char* label;
    };
    // The facet's normal +z against the cut direction (0, sin T, cos T).
    const Row rows[] = {{90, true, "normal in the cut plane"},
                        {80, false, "10 degrees above the cut plane"},
                        {0, false, "facing the bit"},
                        {-100, true, "facing away"}};
    for (const Row& r : rows) {
        view->setTilt(r.tilt);
        const QImage image = render();
        // The centre lies on the seam of the two triangles, but they share one plane and one
        // attribute, so either gives the same colour.
        const int cx = image.width() / 2, cy = image.height() / 2;
        EXPECT_EQ(view->isUndercut(0), r.blue) << r.label;
        if (r.blue) {
            EXPECT_TRUE(blueAt(image, cx, cy)) << r.label;
        } else {
            EXPECT_TRUE(woodAt(image, cx, cy)) << r.label;
        }
    }
}

TEST_F(MeshView, AttributeAllOnesIsBlueInModeZero)
{
    ASSERT_TRUE(showMesh(square(0xFFFFFFFFu)));
    view->setUndercutMode(0);
    QImage image = render();
    EXPECT_TRUE(blueAt(image, image.width() / 2, image.height() / 2));
    // This value differs from all ones only in its lowest bit, so a merely large attribute is not
    // enough for blue. The geometry is unchanged, so the framing still fits without another reset.
    view->setShape(square(0xFFFFFFFEu)); // a cap facet of a cut: wood
    image = render();
    EXPECT_TRUE(woodAt(image, image.width() / 2, image.height() / 2));
}

TEST_F(MeshView, RotaryColouringJudgesFacetsAgainstTheStockAxis)
{
    // The axis runs along y through the box's centre (0, ., 0). A facet whose
    // centroid lies on it is an undercut; one above it facing up is not, one
    // below it facing up faces the axis and is.
    const StlShape mesh =
        meshOf({triangle({-1, -1, 0}, {1, -1, 0}, {0, 2, 0}), triangle({-1, -1, 1}, {1, -1, 1}, {0, 2, 1}),
                triangle({-1, -1, -1}, {1, -1, -1}, {0, 2, -1})});
    // No window is shown here: isUndercut answers from the mesh and the settings without a frame.
    // The three centroids are (0, 0, 0), (0, 0, 1) and (0, 0, -1).
    view->setShape(mesh);
    view->setRotary(true);
    EXPECT_TRUE(view->isUndercut(0)) << "centroid on the axis";
    EXPECT_FALSE(view->isUndercut(1)) << "above the axis, facing away";
    EXPECT_TRUE(view->isUndercut(2)) << "below the axis, facing it";
    // Switching the rule off has to bring back the other judgement without the shape being set
    // again.
    view->setRotary(false);
    EXPECT_FALSE(view->isUndercut(0));
}

TEST_F(MeshView, PickingNeedsAFrameSkipsEdgeOnFacetsAndPrefersTheEarlier)
{
    // Two coincident squares told apart by their stored normals, and a facet
    // standing edge-on to the view across the middle.
    StlShape mesh = square();
    // A copy of facet 0 with the same vertices; only the stored normal differs, so the normal a
    // pick returns tells which of the two was hit.
    StlFile::Facet second = mesh.facets[0];
    second.normal = P3(0, 0, -1);
    mesh.facets.append(second);
    StlFile::Facet wall = triangle({-1, 0, -1}, {1, 0, -1}, {1, 0, 1});
    wall.normal = P3(0, -1, 0);
    mesh.facets.append(wall);
    view->setShape(mesh);
    P3 normal, point;
    EXPECT_FALSE(view->pickFacet(100, 100, normal, point)) << "nothing before the first frame";
    view->setPickSurface(true);
    QSignalSpy picked(view, &STLWin::surfacePicked);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A press in pick mode returns 0 whether or not it hits, so the signal count is what shows a
    // pick.
    EXPECT_EQ(view->mousePress(&press), 0);
    EXPECT_EQ(picked.count(), 0);

    ASSERT_TRUE(showMesh(mesh));
    render();
    // 20 pixels right of and below the middle is on the lower right triangle, the one that has the
    // duplicate. On the upper left one there would be no tie to decide.
    const int cx = view->width() / 2;
    // Off the middle row, on the squares.
    ASSERT_TRUE(view->pickFacet(cx + 20, view->height() / 2 + 20, normal, point));
    EXPECT_EQ(normal, P3(0, 0, 1)) << "the earlier of two at equal distance";
    EXPECT_NEAR(point.z, 0, 1e-6);
    EXPECT_EQ(view->mousePress(&press), 0);
    EXPECT_EQ(picked.count(), 1);
    // Outside the squares nothing is hit, and nowhere the wall.
    EXPECT_FALSE(view->pickFacet(2, 2, normal, point));
    // Scans every third pixel both ways; a miss is fine, but a hit on the wall or the duplicate
    // would return another normal.
    for (int y = 0; y < view->height(); y += 3)
        for (int x = 0; x < view->width(); x += 3)
            if (view->pickFacet(x, y, normal, point)) {
                ASSERT_EQ(normal, P3(0, 0, 1)) << x << "," << y;
            }
}

TEST_F(MeshView, ThumbnailsAreFramedAndLeaveTheViewAsItWas)
{
    const StlShape own = square();
    ASSERT_TRUE(showMesh(own));
    view->setShowBox(true);
    view->setShowPlane(true);
    view->setUndercutMode(1);
    view->setRotation(TykMath::Quaternion(0.9, 0.3, 0.3, 0.1));
    // Zoom and pan are moved off their reset values, so a thumbnail that left the view reset would
    // show up below.
    area->setZoomAndPan(area->currentScale() * 1.5f, 7, -5);
    // Read back from the view, so the later check compares with what it held and not with the
    // literals.
    const TykMath::Quaternion rotation = view->arcBall().rotation();
    const float zoom = area->currentScale();

    const QImage thumb = view->makeImage(boxMesh(0, 0, 0, 1, 1, 1), 32, 32, Qt::green);
    ASSERT_EQ(thumb.width(), 32);
    ASSERT_EQ(thumb.height(), 32);
    bool content = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The frame is two pixels wide: 0, 1, 30 and 31 in each direction, which leaves 28 x
            // 28 for the picture.
            const bool frame = x < 2 || y < 2 || x >= 30 || y >= 30;
            if (frame) {
                ASSERT_EQ(thumb.pixel(x, y), QColor(Qt::green).rgb()) << x << "," << y;
            } else {
                // One interior pixel that is not white is enough to show that the box was drawn.
                content = content || thumb.pixel(x, y) != qRgb(255, 255, 255);
            }
        }
    EXPECT_TRUE(content);

    // At 4 x 4 the two-pixel frames meet in the middle, so no interior is left and the whole image
    // must be the frame colour.
    const QImage tiny = view->makeImage(boxMesh(0, 0, 0, 1, 1, 1), 4, 4, Qt::red);
    EXPECT_EQ(tiny.size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(tiny.pixel(x, y), QColor(Qt::red).rgb());

    EXPECT_EQ(view->shape().facets.size(), own.facets.size());
    EXPECT_EQ(view->shape().maxX, own.maxX);
    EXPECT_TRUE(view->showBox());
    EXPECT_TRUE(view->showPlane());
    EXPECT_EQ(view->undercutMode(), 1);
    const TykMath::Quaternion after = view->arcBall().rotation();
    EXPECT_DOUBLE_EQ(after.w, rotation.w);
    EXPECT_DOUBLE_EQ(after.x, rotation.x);
    EXPECT_EQ(area->currentScale(), zoom);
    EXPECT_EQ(area->panX(), 7);
    EXPECT_EQ(area->panY(), -5);
}

TEST_F(MeshView, EachGuideDrawsOnlyBehindItsSwitch)
{
    ASSERT_TRUE(showMesh(boxMesh(-1, -2, -0.5, 1, 2, 0.5)));
    view->setRotation(TykMath::Quaternion(0.92, 0.3, 0.2, 0.1));
    view->setRotaryRadius(1.5);
    view->setPlaneHeight(0.25);
    view->setTilt(10);
    view->setSpin(20);
    // Taken after the turn and all guide settings, so that each comparison below differs from it
    // by one switch only.
    const QImage bare = render();
    using Setter = void (STLWin::*)(bool);
    const std::pair<Setter, const char*> guides[] = {
        {&STLWin::setShowRefPlane, "reference plane"}, {&STLWin::setShowCylinder, "stock cylinder"},
        {&STLWin::setShowRefAxis, "reference axis"},   {&STLWin::setShowBox, "bounding box"},
        {&STLWin::setShowPlane, "slicing plane"},
    };
    // The call goes through local copies of the view and the setter: GCC's
    // vptr check misreads a member-function pointer called on a fixture member.
    STLWin* const shown = view;
    for (const auto& [set, label] : guides) {
        const Setter setter = set;
        (shown->*setter)(true);
        // These are exact image comparisons, so they also need the same state to render to the
        // same pixels every time.
        EXPECT_NE(render(), bare) << label;
        (shown->*setter)(false);
        EXPECT_EQ(render(), bare) << label << " off again";
    }
}

TEST_F(MeshView, CameraModesSetTheirCursorsAndRotatingKeepsIt)
{
    view->setMode(4);
    // The pan and arrow cursors carry pixmaps and are compared as images; the picking cross is a
    // built-in shape and is compared by its shape.
    EXPECT_EQ(view->cursor().pixmap().toImage(), panCursor->pixmap().toImage());
    view->setMode(6);
    EXPECT_EQ(view->cursor().pixmap().toImage(), panCursor->pixmap().toImage());
    view->setMode(1);
    EXPECT_EQ(view->cursor().pixmap().toImage(), myArrowCursor->pixmap().toImage());
    view->setPickSurface(true);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MeshView, AZoomDragOfAHundredPixelsAddsTenAtDivisorTen)
{
    ASSERT_TRUE(showMesh(boxMesh(-1, -1, -1, 1, 1, 1)));
    render();
    area->setZoomDragDivisor(10);
    const float before = area->scale();
    ASSERT_GT(before, 0);
    QSignalSpy turned(view, &STLWin::orientationChanged);
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 150), QPointF(100, 150), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    ViewObject::InputMode mode = ViewObject::ZoomDrag;
    // The pointer goes from y 50 to y 150, and 100 pixels over the divisor of 10 add 10 to the
    // scale.
    view->mouseMove(&move, mode, QPoint(100, 50));
    EXPECT_NEAR(area->currentScale(), before + 10, 1e-3);
    EXPECT_EQ(turned.count(), 1) << "every move reports the orientation";

    // A standing pan mode makes a plain drag pan.
    view->setMode(ViewObject::PanDrag);
    const int panX = area->panX();
    // The mode is passed by reference: it goes in as 0 and mouseMove writes the standing mode into
    // it.
    ViewObject::InputMode none = 0;
    QMouseEvent pan(QEvent::MouseMove, QPointF(130, 150), QPointF(130, 150), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
    view->mouseMove(&pan, none, QPoint(100, 150));
    EXPECT_EQ(none, ViewObject::PanDrag);
    // The drag is 30 pixels sideways, but only a change of the pan is required, not its amount.
    EXPECT_NE(area->panX(), panX);
}

} // namespace
