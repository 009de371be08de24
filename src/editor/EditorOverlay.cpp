// The context toolbar's place over the selection, after every paint.
#include "editor/BoardEditor.h"
#include "editor/ContextToolbar.h"
#include "editor/EditorHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace {

// out = a · b, column-major 4 x 4.
void multiply(const double* a, const double* b, double* out)
{
    // Entry (r, c) of a column-major matrix lies at index c * 4 + r, so row 1 of column 3 is
    // out[13]. out is written while a and b are still being read, so it must not share storage
    // with either.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

} // namespace

bool BoardEditor::projectToView(Dim x, Dim y, QPoint* out)
{
    // Works on projectBoard and projectFace, which the caller sets beforehand; with no
    // projectBoard it falls back to the current board. A face out of range is refused before a
    // matrix is built for it.
    Board* b = projectBoard ? projectBoard : board();
    if (!b || projectFace < 0 || projectFace >= Board::FaceCount)
        return false;
    // The view's own model-view (what the draw leaves) times the face's.
    double face[16], mv[16];
    calcFaceMatrix(face, b, projectFace, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
    multiply(m_modelview, face, mv);
    double wx = 0, wy = 0, wz = 0;
    if (gluProject(double(x), double(y), 0, mv, m_projection, m_viewport, &wx, &wy, &wz) != GL_TRUE)
        return false;
    // gluProject counts y upward from the bottom of the window, Qt downward from the top, hence
    // the flip: in a viewport 600 high, wy = 450 becomes 150. A null out merely asks whether the
    // point can be projected.
    if (out)
        *out = QPoint(int(wx + 0.5), int(m_viewport[3] - wy + 0.5));
    return true;
}

void BoardEditor::quickDepth()
{
    if (EditorHost* h = EditorHost::instance())
        h->focusCarvingDepth();
}

void BoardEditor::updateOverlayWidgets()
{
    EditorHost* host = EditorHost::instance();
    // Built on the first call and parented to the editor, which then owns it. The lambdas look the
    // host up at click time, since there may be none.
    if (!contextToolbar) {
        contextToolbar = new ContextToolbar(this);
        contextToolbar->hide();
        connect(contextToolbar, &ContextToolbar::depthClicked, this, &BoardEditor::quickDepth);
        connect(contextToolbar, &ContextToolbar::selectInGroupClicked, this, &BoardEditor::selectAllInGroup);
        connect(contextToolbar, &ContextToolbar::editCutoutClicked, this, [] {
            if (EditorHost* h = EditorHost::instance())
                h->editCutout();
        });
        connect(contextToolbar, &ContextToolbar::editArrayClicked, this, [] {
            if (EditorHost* h = EditorHost::instance())
                h->editCopyArray();
        });
        connect(contextToolbar, &ContextToolbar::moreClicked, this, &BoardEditor::quickMore);
    }
    // contextToolbarShown mirrors the widget's state, so paints with nothing to show don't call
    // hide() again and again.
    const auto hideToolbar = [this] {
        if (contextToolbarShown) {
            contextToolbar->hide();
            contextToolbarShown = false;
        }
    };

    Board* shown = board();
    const int face = selFaceIndex;
    Board* holder = selBoard ? selBoard : shown;
    // The order of the tests matters: shown is checked before it is dereferenced, and face and
    // holder before numSelected(face) uses them.
    const bool wanted = !isReadOnly() && !newFigure && !attachPending && !pendingAttachment.carving &&
                        inMainWindow() && currentTool() == BoardTool::PointerTool && shown &&
                        !shown->previewsTrajectory() && face >= 0 && face < Board::FaceCount && holder &&
                        holder->numSelected(face) > 0 && !groupBox.carvings.isEmpty();
    if (!wanted) {
        hideToolbar();
        return;
    }
    const int n = holder->numSelected(face);

    // projectToView reads these two members, so they must be set before the calls below.
    projectBoard = holder;
    projectFace = face;
    const Dim xm = (double(groupBox.left) + double(groupBox.right)) / 2;
    QPoint p0, p1;
    if (!projectToView(xm, groupBox.top, &p0) || !projectToView(xm, groupBox.bottom, &p1)) {
        hideToolbar();
        return;
    }
    const int xc = (p0.x() + p1.x()) / 2;
    // A turned view can put the box's bottom edge above its top edge on screen, so the two are
    // sorted after projection.
    const int top = std::min(p0.y(), p1.y()), bottom = std::max(p0.y(), p1.y());

    bool hasGroup = false, isCutout = false, isArray = false;
    {
        CarvingNodeIterator it(holder->rootList(face),
                               CarvingNodeIterator::GroupsOnly | CarvingNodeIterator::SelectedOnly);
        hasGroup = it.toFirst() != nullptr;
    }
    // Cutout and array are looked at for a single selected carving; with several selected both
    // flags stay false. A linked copy also counts as an array when its source has array
    // parameters.
    if (n == 1) {
        CarvingNodeIterator it(holder->rootList(face),
                               CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            isCutout = isCutout || c->cutOut;
            const Carving* master = c->mirrorType() == Carving::LinkedCopy ? c->mirrorSource() : nullptr;
            isArray = isArray || c->arrayParams || (master && master->arrayParams);
        }
    }
    const bool depthEditable = host && host->carvingDepthEditable();
    const int config[5] = {n != 1, depthEditable, hasGroup, isCutout, isArray};
    // toolbarConfig holds the last configuration applied. While it matches, a paint just refreshes
    // the enabled states instead of configuring the toolbar again.
    if (std::equal(config, config + 5, toolbarConfig)) {
        contextToolbar->refreshEnabled();
    } else {
        contextToolbar->configure(n != 1, depthEditable, hasGroup, isCutout, isArray,
                                  host ? host->groupAction() : nullptr, host ? host->duplicateAction() : nullptr,
                                  host ? host->deleteAction() : nullptr);
        std::copy(config, config + 5, toolbarConfig);
    }

    const QSize size = contextToolbar->sizeHint();
    const QPoint offset = contextToolbar->dragOffset;
    int x = xc - size.width() / 2 + offset.x();
    int y = top - size.height() + offset.y() - 12;
    // With no room above, the toolbar goes below the box: height 40, top 30 and bottom 100 give y
    // = -22, so it moves to 112. Once the user has dragged it, the offset is kept and the clamp
    // below alone limits it.
    if (offset.isNull() && y < 4)
        y = bottom + 12;
    // The outer max wins if the view is smaller than the toolbar, so its left and top edges stay
    // in view.
    x = std::max(4, std::min(x, width() - size.width() - 4));
    y = std::max(4, std::min(y, height() - size.height() - 4));
    const QRect geometry(x, y, size.width(), size.height());
    // This runs after every paint, so the geometry is set just when it differs, which avoids
    // needless layout and repaint work.
    if (geometry != toolbarGeometry) {
        contextToolbar->setGeometry(geometry);
        toolbarGeometry = geometry;
    }
    if (!contextToolbarShown) {
        contextToolbar->show();
        contextToolbar->raise();
        contextToolbarShown = true;
    }
}
