// The orientation picker: its face turns, the plane matrix of each face, the
// nearest quarter turn, picking a face on llvmpipe (and the 0.02 border that
// falls through), the wheel that does not zoom, and the drag that the linked
// model view follows.
#include "slicer/OrientationWin.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/OrientationWidget.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using TykMath::Quaternion;

constexpr double H = 0.70710678118654757; // sin 45 degrees = cos 45 degrees

TEST(FacePicker, TheSixFaceTurns)
{
    struct Row {
        int face;
        double w, x, y, z;
    };
    const Row rows[] = {{0, 1, 0, 0, 0},  {1, H, H, 0, 0}, {2, H, 0, H, 0}, {4, H, -H, 0, 0},
                        {5, H, 0, -H, 0}, {6, 1, 0, 0, 0}, {-1, 1, 0, 0, 0}};
    for (const Row& r : rows) {
        const Quaternion q = OrientationWin::calcFaceQuat(r.face);
        EXPECT_NEAR(q.w, r.w, 1e-15) << r.face;
        EXPECT_NEAR(q.x, r.x, 1e-15) << r.face;
        EXPECT_NEAR(q.y, r.y, 1e-15) << r.face;
        EXPECT_NEAR(q.z, r.z, 1e-15) << r.face;
    }
    // Face 3 is half a turn about y: its w is cos 90 degrees as the machine computes it.
    const Quaternion q3 = OrientationWin::calcFaceQuat(3);
    EXPECT_EQ(q3.w, std::cos(std::numbers::pi / 2.0));
    EXPECT_NE(q3.w, 0.0);
    EXPECT_EQ(q3.y, 1.0);
}

TEST(FacePicker, EachFacePlaneLiesOnItsFaceOfTheCube)
{
    // Worked by hand: face f's frame is the identity frame at z 0.5 turned by
    // Q(f) (right-handed), its local y negated. Columns: x axis, y axis, origin.
    struct Row {
        int face;
        double x[3], y[3], origin[3];
    };
    const Row rows[] = {
        {0, {1, 0, 0}, {0, -1, 0}, {0, 0, 0.5}},
        {1, {1, 0, 0}, {0, 0, -1}, {0, -0.5, 0}}, // 90 degrees about x: +y goes to +z, +z to -y
        {2, {0, 0, -1}, {0, -1, 0}, {0.5, 0, 0}}, // 90 degrees about y: +x goes to -z, +z to +x
        {3, {-1, 0, 0}, {0, -1, 0}, {0, 0, -0.5}},
        {4, {1, 0, 0}, {0, 0, 1}, {0, 0.5, 0}},
        {5, {0, 0, 1}, {0, -1, 0}, {-0.5, 0, 0}},
    };
    for (const Row& r : rows) {
        double m[16];
        OrientationWin::calcFaceMatrix(m, r.face, Quaternion(1, 0, 0, 0));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i], r.x[i], 1e-12) << "face " << r.face << " x axis " << i;
            EXPECT_NEAR(m[4 + i], r.y[i], 1e-12) << "face " << r.face << " y axis " << i;
            EXPECT_NEAR(m[12 + i], r.origin[i], 1e-12) << "face " << r.face << " origin " << i;
        }
        EXPECT_NEAR(m[15], 1.0, 1e-12);
    }
    // A further turn acts after the face's own: face 0 turned a quarter about z.
    double m[16];
    OrientationWin::calcFaceMatrix(m, 0, Quaternion::rotationDegrees(90, 0, 0, 1));
    EXPECT_NEAR(m[0], 0, 1e-12);
    EXPECT_NEAR(m[1], 1, 1e-12);
    EXPECT_NEAR(m[14], 0.5, 1e-12);
}

TEST(FacePicker, SquaringKeepsTheNearestQuarterTurn)
{
    const Quaternion R = Quaternion::rotationDegrees(90, 0, 0, 1);
    for (int face = 0; face < 6; ++face) {
        const Quaternion q = OrientationWin::calcFaceQuat(face);
        // 170 degrees about z from the face: the half turn is nearest.
        const Quaternion near180 = Quaternion::rotationDegrees(170, 0, 0, 1) * q;
        const Quaternion got = OrientationWin::squareModel(face, near180);
        const Quaternion want = R * (R * q);
        EXPECT_NEAR((got - want).magnitude2(), 0.0, 1e-24) << face;
        // The other sign of a turn near the face: the candidate of that sign.
        const Quaternion negated = -(Quaternion::rotationDegrees(10, 0, 0, 1) * q);
        const Quaternion gotNeg = OrientationWin::squareModel(face, negated);
        Quaternion minusQ = q;
        for (int k = 0; k < 4; ++k)
            minusQ = R * minusQ;
        EXPECT_NEAR((gotNeg - minusQ).magnitude2(), 0.0, 1e-24) << face;
        // Already square: unchanged.
        EXPECT_EQ(OrientationWin::squareModel(face, q), q) << face;
    }
    // A tie: from the zero quaternion every candidate is its own length away,
    // and the half turn (-1, 0, 0, ~1e-16) is as far as the identity; the
    // identity, the earlier candidate, stays.
    Quaternion half = OrientationWin::calcFaceQuat(0);
    for (int k = 0; k < 4; ++k)
        half = R * half;
    ASSERT_EQ(half.magnitude2(), 1.0);
    EXPECT_EQ(OrientationWin::squareModel(0, Quaternion(0, 0, 0, 0)).w, 1.0);
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        initCursors();
        widget = std::make_unique<OrientationWidget>(nullptr, "picker");
        widget->resize(200, 200);
        win = widget->orientationWin();
    }

    bool shown()
    {
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()))
            return false;
        widget->resetView();
        win->grabFramebuffer(); // one frame: the pick matrices of the view
        return true;
    }

    // Face 0's plane coordinate u under a widget point, from the last pick.
    bool faceZeroU(double* u)
    {
        for (const GLWin::Hit& h : win->hits()) {
            if (win->pickObjects()[size_t(h.object)].data == nullptr) { // face 0's identifier is 0
                *u = h.point.x;
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<OrientationWidget> widget;
    OrientationWin* win = nullptr;
};

TEST_F(Picker, APickNearTheEdgeFallsThroughAndInsideSelects)
{
    ASSERT_TRUE(shown());
    const int cy = win->height() / 2;
    const int cx = win->width() / 2;
    ASSERT_EQ(win->getSelectedFace(cx, cy), 0) << "the face turned to the viewer";
    // Walk outwards along the face's x axis to points just inside and just
    // outside the 0.48 margin.
    bool sawInside = false, sawBorder = false;
    for (int x = cx; x < win->width(); ++x) {
        const int face = win->getSelectedFace(x, cy);
        double u = 0;
        if (!faceZeroU(&u))
            continue;
        if (u >= 0.46 && u < 0.48) {
            EXPECT_EQ(face, 0) << "u " << u;
            sawInside = true;
        } else if (u >= 0.48 && u < 0.5) {
            // Behind it the back face has the same coordinate: nothing qualifies.
            EXPECT_EQ(face, -1) << "u " << u;
            sawBorder = true;
        }
    }
    EXPECT_TRUE(sawInside);
    EXPECT_TRUE(sawBorder);
    EXPECT_EQ(win->getSelectedFace(0, 0), -1) << "outside the cube";
}

TEST_F(Picker, ADoubleClickSnapsToTheFaceAndAnnouncesIt)
{
    ASSERT_TRUE(shown());
    win->setRotation(Quaternion::rotationDegrees(20, 0, 0, 1));
    win->grabFramebuffer();
    std::vector<Quaternion> sent;
    QObject::connect(win, &OrientationWin::orientationChanged,
                     [&sent](const Quaternion& q) { sent.push_back(q); });
    const QPointF centre(win->width() / 2.0, win->height() / 2.0);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, win->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(win->mouseDblPress(&dbl), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR((sent[0] - Quaternion(1, 0, 0, 0)).magnitude2(), 0.0, 1e-24);
    EXPECT_NEAR((win->arcBall().rotation() - sent[0]).magnitude2(), 0.0, 1e-24);
    // Nothing under the point: nothing happens.
    QMouseEvent off(QEvent::MouseButtonDblClick, QPointF(1, 1), win->mapToGlobal(QPointF(1, 1)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    win->mouseDblPress(&off);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Picker, TheWheelDoesNotZoomAndThereAreNoScrollBars)
{
    ASSERT_TRUE(shown());
    const float before = widget->scale();
    const QPointF at(100, 100);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(win, &wheel);
    EXPECT_EQ(widget->scale(), before);
    EXPECT_FALSE(widget->horizontalBar() && widget->horizontalBar()->isVisible());
    EXPECT_FALSE(widget->verticalBar() && widget->verticalBar()->isVisible());
}

TEST_F(Picker, EveryButtonDragsAndTheLinkedViewFollowsOnce)
{
    ASSERT_TRUE(shown());
    ViewArea modelHost;
    modelHost.resize(200, 200);
    auto* model = new STLWin(&modelHost, "model");
    modelHost.setChild(model, model);
    QObject::connect(win, &OrientationWin::orientationChanged, model, &STLWin::setRotation);
    QObject::connect(model, &STLWin::orientationChanged, win, &OrientationWin::setRotation);
    int fromPicker = 0, fromModel = 0;
    QObject::connect(win, &OrientationWin::orientationChanged, [&fromPicker] { ++fromPicker; });
    QObject::connect(model, &STLWin::orientationChanged, [&fromModel] { ++fromModel; });

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        fromPicker = fromModel = 0;
        const auto event = [&](QEvent::Type type, QPointF p) {
            return QMouseEvent(type, p, win->mapToGlobal(p), button,
                               type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        };
        QMouseEvent press = event(QEvent::MouseButtonPress, QPointF(100, 100));
        widget->childMousePress(&press);
        EXPECT_EQ(widget->inputMode(), 5);
        for (int step = 1; step <= 3; ++step) {
            QMouseEvent move = event(QEvent::MouseMove, QPointF(100 + 10 * step, 100 + 5 * step));
            widget->childMouseMove(&move);
        }
        QMouseEvent release = event(QEvent::MouseButtonRelease, QPointF(130, 115));
        widget->childMouseRelease(&release);
        EXPECT_EQ(fromPicker, 3) << "one orientation per move";
        EXPECT_EQ(fromModel, 0) << "the model view takes it without sending it back";
        EXPECT_EQ(model->arcBall().rotation(), win->arcBall().rotation());
        EXPECT_NE(win->arcBall().rotation(), Quaternion(1, 0, 0, 0));
        win->setRotation(Quaternion(1, 0, 0, 0));
    }
}

} // namespace
