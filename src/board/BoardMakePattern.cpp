// Make pattern: the first selected group is rendered alone into its face,
// the heights it left are cut out with a margin of one cell and offered to
// the pattern library. The face keeps the group's relief until the next
// render rebuilds it.
#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "patterns/Pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

BoardCarving::GroupRenderer BoardCarving::groupRenderer;

namespace {

// The face's first selected group, looking at faces 0 to 5 in order.
CarvingGroup* firstSelectedGroup(const Board& board, int* face)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board.rootList(f), CarvingNodeIterator::GroupsOnly | CarvingNodeIterator::SelectedOnly);
        if (CarvingNode* n = it.toFirst()) {
            *face = f;
            return static_cast<CarvingGroup*>(n);
        }
    }
    return nullptr;
}

// The columns and rows the group covers, in board units (inclusive).
QRect groupExtent(CarvingGroup* group)
{
    const QList<Carving*> leaves = group->leafCarvings();
    if (leaves.isEmpty())
        return QRect();
    Dim x, y, w, h;
    Carving::dimensions(leaves, &x, &y, &w, &h);
    const int x0 = int(std::floor(double(x)));
    const int y0 = int(std::floor(double(y)));
    const int x1 = int(std::ceil(double(x) + double(w))) - 1;
    const int y1 = int(std::ceil(double(y) + double(h))) - 1;
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

} // namespace

QRect BoardCarving::patternWindow(const Board& board, int face, const QRect& extent)
{
    const int W = board.faceWidthUnits(face);
    const int H = board.faceHeightUnits(face);
    const int x0 = std::max(extent.left(), 0);
    const int x1 = extent.right() + 1 < W ? extent.right() : W - 2;
    const int y0 = std::max(extent.top(), 0);
    const int y1 = extent.bottom() + 1 < H ? extent.bottom() : H - 2;
    if (x1 - x0 + 1 < 2 || y1 - y0 + 1 < 2)
        return QRect();
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QRect BoardCarving::renderedBounds(const Board& board, int face)
{
    const FaceGrid& grid = board.grids[face];
    const int W = board.faceWidthUnits(face);
    const int H = board.faceHeightUnits(face);
    const int s = board.resolutionShift;
    if (grid.isEmpty())
        return QRect();
    auto counts = [&](int x, int y) {
        const float v = grid.z[qsizetype(y >> s) * grid.columns() + (x >> s)];
        return v != 0.0f; // NaN counts too
    };
    int top = -1, bottom = -1, left = W, right = -1;
    const int step = 1 << s;
    for (int y = 0; y < H; y += step) {
        for (int x = 0; x < W; x += step) {
            if (!counts(x, y))
                continue;
            if (top < 0)
                top = y;
            bottom = y + step - 1;
            left = std::min(left, x);
            right = std::max(right, x + step - 1);
        }
    }
    if (top < 0)
        return QRect(); // nothing rendered: no window at all
    top = std::max(top - 1, 0);
    bottom = std::min(bottom + 1, H - 1);
    left = std::max(left - 1, 0);
    right = std::min(right + 1, W - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool BoardCarving::makePattern(Board* board)
{
    board->cancelTasks();

    int face = 0;
    CarvingGroup* group = firstSelectedGroup(*board, &face);
    if (!group)
        return false;
    if (patternWindow(*board, face, groupExtent(group)).isNull())
        return false;

    FaceGrid& grid = board->grids[face];
    if (grid.isEmpty())
        return false;
    const qsizetype cells = qsizetype(grid.columns()) * grid.rows();
    std::memset(grid.z.get(), 0, sizeof(float) * size_t(cells));
    std::memset(grid.owner.get(), 0, sizeof(quint16) * size_t(cells));

    if (groupRenderer)
        groupRenderer(board, face, group);

    // A group that left no height on the face makes no pattern.
    const QRect window = renderedBounds(*board, face);
    if (window.isNull())
        return false;
    const Pattern cut(board->faceSource(), face, window.left(), window.top(), window.right() - window.left(),
                      window.bottom() - window.top(), true);
    auto pattern = std::make_unique<Pattern>(cut.trim());
    if (BoardEditorLauncher::savePattern && BoardEditorLauncher::savePattern(pattern.get()))
        pattern.release(); // the library keeps it
    return true;
}
