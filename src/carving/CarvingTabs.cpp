// Tab carvings: the small raised reliefs that hold a cut-out piece in the
// board, with their profile, size and depth, and the optimisation level of a
// mirror family.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/Cut.h"

#include "core/UndoEv.h"

#include <cmath>
#include <vector>

namespace {

using CarvingMeasure::sameLength;

} // namespace

// False without a pattern body, and for a pattern carving whose body is in raster mode.
bool Carving::isTextRelief() const
{
    return _carvingType == PatternCarving && pattern.body && pattern.body->renderMode != Pattern::Raster;
}

// Works from any member of the family, since it starts at the master and goes through its
// siblings.
void Carving::setAllDirty()
{
    Carving* root = familyMaster();
    root->setDirty();
    for (const Sibling& s : root->siblings())
        of(s)->setDirty();
}

bool Carving::placeTab(Dim width, Dim height, Dim depth, TabProfile profile)
{
    // Ties each field to its new value and event code, so that one loop compares, records and
    // writes all three.
    struct Value {
        double* field;
        double to;
        int code;
    } const values[] = {
        {&tabWidth, width, TabWidthEvent},
        {&tabHeight, height, TabHeightEvent},
        {&tabDepth, depth, TabDepthEvent},
    };
    for (const Value& v : values) {
        if (sameLength(*v.field, v.to))
            continue;
        // The event has to be made before the write below, because it reads the old value from the
        // field.
        recordEvent(new UndoEv2<int, int>(this, v.code, static_cast<int>(v.to), static_cast<int>(*v.field)));
        *v.field = v.to;
        setDirty();
    }
    if (_tabProfile != profile) {
        recordEvent(new UndoEv2<int, int>(this, TabProfileEvent, profile, _tabProfile));
        _tabProfile = profile;
        setDirty();
    }
    // The result tells whether the optimisation level could be set, not whether a size or the
    // profile changed.
    return setOptLevel(100);
}

// Builds the relief from the first two vertices: their distance gives the columns, the tab width
// the rows, and their direction the turn.
void Carving::updateTab()
{
    const int rows = static_cast<int>(tabWidth);
    // With fewer than two vertices the length is 0, so the test below returns before _vertices[1]
    // is read again.
    const double length = _vertices.size() >= 2
                              ? std::hypot(_vertices[1]->x() - _vertices[0]->x(), _vertices[1]->y() - _vertices[0]->y())
                              : 0.0;
    const int columns = static_cast<int>(length);
    // No profile, or a tab under one unit each way: no relief at all, rather
    // than a pattern without rows or columns.
    if (_tabProfile <= TabNone || rows < 1 || columns < 1 || !(length < 1e7) || rows > 1e7) {
        pattern = Pattern();
        mergeType = MergeNone;
        return;
    }
    // Without a board the depth serves as its own limit, and only the height can be cut down to
    // it.
    const double thickness = _board ? _board->faceDepth(_face) : tabDepth;
    // The order leaves height <= depth <= thickness. With thickness 96, depth 40 and height 120,
    // the height drops to 96 and then lifts the depth to 96.
    if (!sameLength(tabDepth, thickness) && tabDepth > thickness)
        tabDepth = thickness;
    if (!sameLength(tabHeight, thickness) && tabHeight > thickness)
        tabHeight = thickness;
    if (!sameLength(tabDepth, tabHeight) && tabHeight > tabDepth)
        tabDepth = tabHeight;

    const double height = tabHeight;
    // One value per row, repeated over all columns: the profile varies across the tab and stays
    // constant along it.
    const QList<float> values = tabRowValues(_tabProfile, rows, height);
    std::vector<float> grid(static_cast<size_t>(rows) * columns);
    for (int i = 0; i < rows; ++i)
        std::fill_n(grid.begin() + static_cast<std::ptrdiff_t>(i) * columns, columns, values[i]);
    Pattern tab(QStringLiteral("Tab"), columns, rows, grid.data(), std::max(1, static_cast<int>(height)), 0, 0, 0, 0);
    if (_board)
        tab.setRise(static_cast<float>(height / _board->unitsPerInch()));
    // The negative divisor turns the sign round: an edge running from (0, 0) to (10, 10) gives
    // -45. The cast below drops fractions of a degree.
    const double turn =
        std::atan2(_vertices[1]->y() - _vertices[0]->y(), _vertices[1]->x() - _vertices[0]->x()) * 180 / -M_PI;
    pattern = tab.rotate(static_cast<int>(turn));

    // Derived values: the update runs on the render thread and records no
    // events.
    if (currentCut)
        currentCut->setDerivedDepth(tabDepth);
    feather = 0;
    mergeType = MergeTab;
    // Unrecorded, this also skips setDirty(), which has no place in an update pass.
    applyOptLevel(100, false);
}

QList<float> Carving::tabRowValues(int profile, int rows, double height)
{
    QList<float> out;
    // For 8 rows and height 4, h is 4: the round profile starts at 1 and reaches 3 in row 3, the
    // wedge goes from 1 to 4. With a single row h is 0 and the formulas give NaN or minus
    // infinity, which the negated test below turns into 0. Other profiles keep the flat value 1.
    const int h = rows / 2;
    for (int i = 0; i < rows; ++i) {
        double value = 1;
        if (profile == TabRound) {
            const double m = i + 0.5 - h;
            value = std::trunc(std::trunc(std::sqrt(double(h) * h - m * m)) + height - h);
        } else if (profile == TabWedge) {
            value = std::trunc(height - std::trunc(std::fabs((i - h + 0.5) / h) * height));
        }
        // The last row of an odd width lies beyond the half width.
        if (!(value >= 0))
            value = 0;
        out.append(static_cast<float>(value));
    }
    return out;
}

// Accepts a depth between the tab height and the board's thickness, both within tolerance;
// otherwise it returns false and changes nothing.
bool Carving::setUserTabDepth(Dim depth)
{
    const double thickness = _board ? _board->faceDepth(_face) : depth.value();
    if (!sameLength(depth, thickness) && depth > thickness)
        return false;
    if (!sameLength(depth, tabHeight) && depth < tabHeight)
        return false;
    tabDepth = depth;
    setDirty();
    return true;
}

bool Carving::setOptLevel(int level)
{
    return applyOptLevel(level, true);
}

bool Carving::applyOptLevel(int level, bool record)
{
    Carving* root = familyMaster();
    const bool text = root->isTextRelief();
    // Judged on the master alone, then applied to the whole family.
    const bool qualifies = (root->_carvingType == PatternCarving && !text) || root->region ||
                           (root->decorated && !text) || root->trajectory || root->_tabProfile >= TabWedge;
    if (!qualifies || level < 0 || level > 100)
        return false;
    auto set = [&](Carving* c) {
        if (c->optLevel == level)
            return;
        // The event holds the difference, not the new level: going from 40 to 100 records 60.
        if (record)
            c->recordEvent(new UndoEv1<int>(c, OptLevelEvent, level - c->optLevel));
        c->optLevel = level;
        if (record)
            c->setDirty();
    };
    set(root);
    for (const Sibling& s : root->siblings())
        set(of(s));
    return true;
}
