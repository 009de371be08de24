// The holding tabs of a cut-out: the anchor list with its undoable edits, the
// initial spread along the cut path, and moving and scaling with the carving.
#include "carving/Cut.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CutHistory.h"

#include "core/UndoEv.h"
#include "paths/SmPath.h"

#include <QDebug>

#include <cmath>

using TykMath::Point2d;

namespace {

// Keeps a cut-out's holding tabs as a list of points that is made on first use, so a null list and
// an empty one both count as no tabs. The edits that can be undone record their event first, while
// the old value is still in the list, and change the list afterwards. initTabs replaces the list
// with points spread evenly along the carving's path. translateTabs and scaleTabs carry the points
// and, while it is valid, the anchor frame along with the carving.
QList<Point2d>& anchorsOf(Cut* cut)
{
    if (!cut->tabAnchors)
        cut->tabAnchors = new QList<Point2d>();
    return *cut->tabAnchors;
}

} // namespace

int Cut::tabCount() const
{
    return tabAnchors ? int(tabAnchors->size()) : 0;
}

Point2d Cut::tabAnchor(int i) const
{
    return i >= 0 && i < tabCount() ? tabAnchors->at(i) : Point2d{};
}

void Cut::addTab(const Point2d& p, bool withEvent)
{
    if (withEvent)
        CutHistory::record(this, new UndoEv1<Point2d>(this, AddTabEvent, p));
    anchorsOf(this).append(p);
}

void Cut::insertTab(int i, const Point2d& p, bool withEvent)
{
    // An index equal to the count is accepted and appends, so the deletion of the last tab can be
    // undone too.
    if (i < 0 || i > tabCount())
        return;
    (void)withEvent; // only the undo of a deletion inserts, and it records nothing
    anchorsOf(this).insert(i, p);
}

int Cut::delTab(int i, bool withEvent)
{
    if (!tabAnchors || i < 0 || i >= tabCount())
        return tabCount();
    // Must run before removeAt, since the event takes the deleted point from the list.
    if (withEvent)
        CutHistory::record(this, new UndoEv2<int, Point2d>(this, DeleteTabEvent, i, tabAnchors->at(i)));
    tabAnchors->removeAt(i);
    return tabCount();
}

void Cut::moveTab(int i, const Point2d& p, bool withEvent)
{
    if (i < 0 || i >= tabCount())
        return;
    // The event holds the new point first and the old one second.
    if (withEvent)
        CutHistory::record(this, new UndoEv3<int, Point2d, Point2d>(this, MoveTabEvent, i, p, tabAnchors->at(i)));
    (*tabAnchors)[i] = p;
}

void Cut::setTabAnchors(const QList<Point2d>& anchors, bool withEvent)
{
    // The old list is copied only when there is a history to record it in.
    if (withEvent && CutHistory::of(this)) {
        const QList<Point2d> old = tabAnchors ? *tabAnchors : QList<Point2d>();
        CutHistory::record(this, new UndoEv2<QList<Point2d>, QList<Point2d>>(this, TabListEvent, anchors, old));
    }
    anchorsOf(this) = anchors;
    // The frame belonged to the previous anchors; while it is invalid, moving and scaling leave it
    // alone.
    anchorFrameValid = false;
}

void Cut::clearTabs()
{
    if (tabAnchors)
        tabAnchors->clear();
}

void Cut::initTabs()
{
    SmPath* path = carving ? carving->getSmPath() : nullptr;
    if (!path) {
        qDebug("Failed to initTabs for Carving: %s, SmPath returned NULL",
               carving ? qPrintable(carving->name) : "(none)");
        return;
    }
    // Cleared only once a path is at hand, so a failed call keeps the present tabs.
    clearTabs();
    CarvingBoard* board = carving->board();
    const double upm = board ? board->unitsPerInch() : 128.0;
    const double length = path->length() / upm;
    // tabSpacing counts tabs per 12 inches: 4 gives a spacing of 3 inches, and a 31 inch path then
    // gets floor(10.33) = 10 tabs. Zero makes the whole path one spacing.
    const double spacing = tabSpacing ? 12.0 / tabSpacing : length;
    // A path of no length gives no spacing: the minimum count stands, and
    // no 0 / 0 is taken.
    int n = minimumTabs;
    if (spacing > 0) {
        const double whole = std::floor(length / spacing);
        if (whole > minimumTabs)
            n = whole > 100000 ? 100000 : int(whole);
    }
    if (n == 0)
        n = 1;
    QList<Point2d>& anchors = anchorsOf(this);
    for (int i = 0; i < n; ++i) {
        Point2d p;
        // Each tab sits in the middle of its share of the path: 4 tabs fall at 0.125, 0.375, 0.625
        // and 0.875, so none lands on the start point. A fraction that yields no point is skipped.
        if (pointAtPolylineFraction(path, (i + 0.5) / n, p))
            anchors.append(p);
    }
    carving->updateCarving(0);
}

void Cut::translateTabs(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    if (tabAnchors)
        for (Point2d& p : *tabAnchors) {
            p.x += dx;
            p.y += dy;
        }
    // Only the first two frame values take the shift, whereas scaleTabs multiplies them all.
    if (anchorFrameValid) {
        anchorFrame[0] += dx;
        anchorFrame[1] += dy;
    }
}

void Cut::scaleTabs(double s)
{
    if (tabAnchors)
        for (Point2d& p : *tabAnchors) {
            p.x *= s;
            p.y *= s;
        }
    if (anchorFrameValid)
        for (double& v : anchorFrame)
            v *= s;
}
