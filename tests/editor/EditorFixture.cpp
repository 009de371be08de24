/*
 * Supplies the view, boards and outlines that the editor tests work on. TestEditor draws through
 * BoardEditor and then adds its own pick spheres, so that points, centres and tab markers can be
 * hit by the mouse. Its showAt must succeed before pixelAt is used, because it renders a pass and
 * measures from it the origin and step that pixelAt inverts. The free functions build objects with
 * new and keep no pointer to them.
 */
#include "EditorFixture.h"

#include "carving/CarvingNodeIterator.h"
#include "constraints/CenterPt.h"
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cmath>

bool TestEditor::drawBoard(Board* board, int boardIndex, int sx, int sy, bool interruptible, float tx, float ty,
                           float tz, const TykMath::Quaternion& rotation)
{
    const bool done = BoardEditor::drawBoard(board, boardIndex, sx, sy, interruptible, tx, ty, tz, rotation);
    double m[16];
    // One matrix for face 0 serves all the spheres below, so nothing on another face is made
    // pickable here.
    calcFaceMatrix(m, board, 0, tx, ty, tz, rotation);
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        for (Vertex* v : static_cast<Carving*>(n)->vertices()) {
            if (v->vertexType == Vertex::OutlinePoint || v->vertexType == Vertex::ConstructionPoint)
                pickSphere(4, float(v->x()), float(v->y()), 0, BoardPick::PickVertex, v, m);
            if (v->centerPt)
                pickSphere(4, float(v->centerPt->x), float(v->centerPt->y), 0, BoardPick::PickCenter, v, m);
        }
        // The holding-tab markers the tab editor shows on selected carvings.
        auto* c = static_cast<Carving*>(n);
        // A tab has no object of its own to point to, so its index is carried in the pointer
        // value.
        if (currentTool() == BoardTool::EditTabsTool && c->selected && c->placedTabs)
            for (int i = 0; i < c->placedTabs->size(); ++i)
                pickSphere(5, float(c->placedTabs->at(i).x), float(c->placedTabs->at(i).y), 0, BoardPick::PickTab,
                           reinterpret_cast<void*>(intptr_t(i)), m);
    }
    return done;
}

bool TestEditor::showAt(int w, int h)
{
    Options o = getOptions();
    // Without perspective the mapping from pixels to board is linear, so two samples are enough to
    // describe it.
    o.perspective = false;
    setOptions(o);
    resize(w, h);
    show();
    if (!QTest::qWaitForWindowExposed(this))
        return false;
    QElapsedTimer t;
    t.start();
    // The view can take its new size some time after the window is exposed, so events are
    // processed for up to five seconds.
    while (viewWidth() != w && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    if (viewWidth() != w || viewHeight() != h)
        return false;
    pass();
    // Two points 100 pixels apart give the step. If x is 768 at pixel 320 and 1008 at pixel 420,
    // the step is 2.4 and the origin 768 - 2.4 * 320 = 0; pixelAt then puts x = 300 at pixel 125.
    const BoardPixel a = mapCoord(w / 2, h / 2, board(), 0);
    const BoardPixel b = mapCoord(w / 2 + 100, h / 2 + 100, board(), 0);
    stepX = (b.x - a.x) / 100;
    stepY = (b.y - a.y) / 100;
    originX = a.x - stepX * (w / 2);
    originY = a.y - stepY * (h / 2);
    return true;
}

void TestEditor::pass()
{
    setGoodStepSize(1);
    renderPixmap(0, 0);
}

QPoint TestEditor::pixelAt(double x, double y) const
{
    return {int(std::lround((x - originX) / stepX)), int(std::lround((y - originY) / stepY))};
}

Board* makeBoard(int width, int height, int upm)
{
    auto* board = new Board(upm, width, height, 96, Board::Inches, QStringLiteral("Plank"), false, false, false, false);
    board->fullResPreview = 1;
    return board;
}

Carving* makeOutline(Board* board, const QList<QPointF>& points, bool closed)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (const QPointF& p : points)
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    if (closed)
        c->setAutoClose(true);
    return c;
}

QList<Vertex*> outlinePoints(const Carving* carving)
{
    return pointsOfType(carving, Vertex::OutlinePoint);
}

QList<Vertex*> pointsOfType(const Carving* carving, Vertex::Type type)
{
    QList<Vertex*> out;
    for (Vertex* v : carving->vertices())
        if (v->vertexType == type)
            out.append(v);
    return out;
}

Carving* drawFigure(BoardEditor& view, Board* board, BoardTool::Tool tool, QPointF from, QPointF to,
                    Vertex** result)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    BoardPixel a, b;
    a.x = from.x();
    a.y = from.y();
    b.x = to.x();
    b.y = to.y();
    Vertex* made = view.makeCarving(c, &a, &b, tool, false);
    if (result)
        *result = made;
    return c;
}

SplineData* rectangleOutline(double w, double h)
{
    auto* data = new SplineData;
    // The first corner is repeated at the end, so the fourth pass, which reads corners 3 and 4,
    // closes the rectangle.
    const TykMath::Point3d corners[5] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        FontGenerator::makeSpline(data, corners + i, 2);
    return data;
}
