/*
 * Lends the document view's place to a small profile board, sizes that board from the region
 * carving and turns the drawing into a surface on OK. The constructor takes the document view
 * over; prepareBoard then loads the profile kept in the region's surface or starts a new one. Both
 * ways lead to createBoard, which the direction and rail controls call again when the measured
 * width may change. OK builds the surface from the controls, the view's centre and the drawn
 * carvings, while Cancel skips that; both end in close and handBack. The flags closing and
 * returned keep those last steps from running twice.
 */
#include "shapes/dialogs/ProfileEditWidget.h"

#include "shapes/dialogs/ProfileEditWin.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Fio.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "editor/EditorHost.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ToolsController.h"
#include "paths/SmPath.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// The fit buttons' pictures: the profile's span (a bar) between two marks.
QIcon fitIcon(int left, int right)
{
    // left and right are pixel columns on the 24-pixel picture, whose marks at 2, 12 and 22 stand
    // for left edge, centre and right edge. Passing 2 and 12 therefore fills the left half.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::darkGray, 2));
    for (int x : {2, 12, 22})
        p.drawLine(x, 3, x, 21);
    p.fillRect(QRect(QPoint(left, 10), QPoint(right, 14)), QColor(40, 110, 200));
    return QIcon(pixmap);
}

// The smooth path of the carving's outline (its first raster path for a path carving).
std::unique_ptr<SmPath> regionPath(Carving* c)
{
    // Null comes back for a null carving alone. A path carving without a path gives an empty
    // SmPath instead, so createBoard can use the region's path without testing the pointer.
    if (!c)
        return nullptr;
    if (c->carvingType() == Carving::PathCarving) {
        const PathList list = c->paths();
        if (list.isEmpty() || !list[0])
            return std::make_unique<SmPath>();
        return std::make_unique<SmPath>(*list[0]);
    }
    return std::make_unique<SmPath>(*c, true);
}

// The path's samples in order, read once evaluate has succeeded. A null path or a failed evaluate
// gives an empty list, which the rail code takes as a distance of 0.
QList<QPointF> samplePoints(SmPath* path)
{
    QList<QPointF> points;
    if (!path || !path->evaluate(1.0))
        return points;
    for (long i = 0; i < path->sampleCount(); ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        points.append(QPointF(x, y));
    }
    return points;
}

using ComboDefaults = QList<QPair<QPointer<ComboToolButton>, QPointer<QAction>>>;

// The window's part of the editor's close: its tool mode, the document view
// active again, the actions and the tools the combined buttons showed.
void restoreWindow(MainForm* w, BoardWin* docView, const ComboDefaults& defaults)
{
    w->viewSettings().setProfileEditToolMode(false);
    w->documentTabs().setActiveWin(docView);
    w->tools().setTool(0);
    w->updateActions();
    // Runs after updateActions, because a tool goes back on its button only if its action is
    // enabled by then. Both pointers are guarded, so a button or action deleted meanwhile is
    // skipped.
    for (const auto& [button, tool] : defaults)
        if (button && tool && tool->isEnabled())
            button->setDefaultAction(tool);
}

} // namespace

ProfileEditWidget::ProfileEditWidget(Surface::Type t, QList<Carving*> list, QWidget* parent, const char* name,
                                     Qt::WindowFlags flags)
    : QWidget(parent, flags), type(t), carvings(std::move(list))
{
    setupUi(this);
    if (name)
        setObjectName(QLatin1String(name));
    // Needs setupUi first, since it writes to the angle field and the radio buttons. prepareBoard
    // replaces the 90 when the region already has an extrude surface.
    setDirection(90);
    fitToBoardPushButton->setIcon(fitIcon(2, 22));
    fitToGuidelinesPushButton->setIcon(fitIcon(2, 22));
    fitLeftToCenterPushButton->setIcon(fitIcon(2, 12));
    fitCenterToRightPushButton->setIcon(fitIcon(12, 22));

    view = new ProfileEditWin(profileEditView, "profileEditWin");

    // The panel is shared by all surface types; controls that have no meaning for the current one
    // are hidden here, and their slots rely on that instead of testing the type.
    const bool extrude = type == Surface::TypeExtrude, revolve = type == Surface::TypeRevolve;
    const bool twoRail = type == Surface::TypeSweepRail;
    if (extrude)
        fitToBoardPushButton->hide();
    if (revolve) {
        fitToGuidelinesPushButton->hide();
        fitLeftToCenterPushButton->hide();
        fitCenterToRightPushButton->hide();
    }
    if (!twoRail) {
        reverseRailCheckBox->hide();
        scaleZCheckBox->hide();
        referenceGroupBox->hide();
        railSpanGroupBox->hide();
    }
    if (!extrude)
        angleGroupBox->hide();

    profileEditView->setChild(view, view);
    profileEditView->showMaximized();

    // Either pointer may be null from here on: without a window there is no document view, and
    // each later step tests for both.
    MainForm* w = EditWin2d::hostingWindow();
    docView = w ? w->activeWin() : nullptr;
    if (w)
        w->tools().setTool(0);
    // Set before prepareBoard runs, because that can already change the carvings: createBoard
    // links the two rails as sweep mates.
    if (docView && docView->board())
        if (Undo* history = docView->board()->undoHistory())
            history->checkPoint(QStringLiteral("ProfileEdit"));
    if (auto* editor = qobject_cast<BoardEditor*>(docView.data()))
        editor->setSurrogate(view);
    if (docView)
        docView->setReadOnly(true);
    if (parent)
        connect(view, &BoardWin::shownChanged, parent, &QWidget::setVisible);
    // The editor's board shows no wood: the texture group's mark says so,
    // given through its rule.
    if (w)
        w->commands().markOption("No Texture", true);

    // Has to follow the creation of the view and the lookup of docView: createBoard writes the
    // extents into the first and draws its guides on the second.
    prepareBoard();

    // The buttons' tools are noted before updateComboButtons and the tool mode run, so that
    // restoreWindow has the earlier choice to put back.
    if (w) {
        for (ComboToolButton* b : w->findChildren<ComboToolButton*>())
            comboDefaults.append({b, b->defaultAction()});
        w->updateComboButtons();
        w->viewSettings().setProfileEditToolMode(true);
    }
}

ProfileEditWidget::~ProfileEditWidget()
{
    // Only the editor's own objects go here: no window work, no render and
    // no wait for one (an event loop nested in a destructor can delete the
    // dock that is deleting this panel). OK, Cancel and the dock's close hand
    // back before; taken down without them (its window closing, the dock
    // deleted), the window's part runs as a queued step of the window's own.
    if (!returned) {
        Board* home = docView ? docView->board() : nullptr;
        // The carvings set dirty below are read by any render still running:
        // it is cancelled and joined first (no event loop).
        if (home)
            home->settleRendersForEdit();
        if (docView) {
            docView->setReadOnly(false);
            docView->clearGuideCurves();
        }
        // The carvings are plain pointers, so they are touched here only while the document's
        // board can still be reached.
        if (home)
            for (Carving* c : std::as_const(carvings))
                c->setDirty();
        if (MainForm* w = EditWin2d::hostingWindow()) {
            QPointer<MainForm> window(w);
            QPointer<BoardWin> doc(docView);
            // Copied by value, as this panel is gone when the queued step runs. The window is the
            // call's context object, so Qt drops the step if the window is destroyed first.
            const ComboDefaults defaults = comboDefaults;
            QMetaObject::invokeMethod(
                w,
                [window, doc, defaults] {
                    if (!window)
                        return;
                    restoreWindow(window, doc, defaults);
                    if (doc)
                        if (Board* board = doc->board())
                            board->renderInBackground(true);
                },
                Qt::QueuedConnection);
        }
    }
    // The document view's stand-in goes with its profile board (the view's
    // pointer to it is guarded).
    if (view) {
        // The board must let go of its view before the view is deleted, or it would keep a
        // dangling pointer.
        if (Board* b = view->board())
            b->setView(nullptr);
        delete view;
        view = nullptr;
    }
}

void ProfileEditWidget::handBack()
{
    if (returned)
        return;
    // Set before the signal and the window work, so that a call coming back in from one of them
    // returns at once and the destructor later skips its own hand-back.
    returned = true;
    emit handingBack();
    Board* home = docView ? docView->board() : nullptr;
    // Whatever started it, a render still reading the carvings set dirty
    // below ends first.
    if (home)
        home->settleRendersForEdit();
    MainForm* w = EditWin2d::hostingWindow();
    // Counterpart of setBoardWinOptions in prepareBoard; it runs before restoreWindow makes the
    // document view the active one again.
    if (w)
        w->viewSettings().saveBoardWinOptions();
    if (auto* editor = qobject_cast<BoardEditor*>(docView.data()))
        editor->setSurrogate(nullptr);
    // Writable before the window refreshes its actions, or a Cancel would
    // leave every drawing tool disabled.
    if (docView) {
        docView->setReadOnly(false);
        docView->clearGuideCurves();
    }
    if (w)
        restoreWindow(w, docView, comboDefaults);
    for (Carving* c : std::as_const(carvings))
        c->setDirty();
    // Asked for from the event loop, once this step and the close that called
    // it have returned: no render and no wait for one on their stack.
    if (home)
        home->renderLater(true);
}

// Setting the text and the radio buttons from code emits neither editingFinished nor
// buttonClicked, so this does not loop back through the angle slots. The field shows six
// significant digits, while _direction keeps the full value.
void ProfileEditWidget::setDirection(double degrees)
{
    _direction = degrees;
    angleLineEdit->setText(QString::number(degrees, 'g', 6));
    if (degrees == 0)
        horizontalRadio->setChecked(true);
    else if (degrees == 90)
        verticalRadio->setChecked(true);
    else
        angleRadio->setChecked(true);
}

double ProfileEditWidget::directionOf(const QString& text)
{
    bool ok = false;
    double a = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(a))
        return 0;
    // Takes off whole half turns, since a direction and its opposite count as the same: 270
    // becomes 90, and -190 becomes -10, which the next step lifts to 170.
    if (std::fabs(a) >= 180)
        a -= std::trunc(a / 180) * 180;
    if (a < 0)
        a += 180;
    // Adding 180 to a tiny negative angle can round to exactly 180, which is outside the range and
    // means 0.
    return a >= 180 ? 0 : a;
}

// Slightly less than half the box: a span of 101 gives (101 - 1) * 0.5 - 1 = 49. Spans below 7,
// zero included, end at 1, and the sign does not matter.
int ProfileEditWidget::revolveExtent(double span)
{
    return std::max(1, int((std::fabs(span) - 1) * 0.5 - 1));
}

qint64 ProfileEditWidget::railSpanSquared(const QList<QPointF>& p, const QList<QPointF>& q, bool reversed)
{
    const qsizetype a = p.size(), b = q.size();
    if (a == 0 || b == 0)
        return 0;
    const qsizetype n = std::max(a, b);
    // Stretches the shorter list over the longer one. With 10 and 5 samples r is 2, so p advances
    // with i while q uses i / 2, and i = 9 pairs p[9] with q[4].
    const double r = double(a) / double(b);
    qint64 best = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const long pi = std::min<long>(long(std::min(1.0, r) * double(i)), long(a - 1));
        long qi = long(double(i) / std::max(1.0, r));
        // Counts back from q's last sample: with 10 and 5 samples, i = 0 gives 4 and i = 1 gives
        // 3.5, cut to 3. At i = 9 the value is -0.5; the cut and the clamp keep the index in the
        // list.
        if (reversed)
            qi = long(double(b - 1) - double(i) / std::max(1.0, r));
        qi = std::clamp<long>(qi, 0, long(b - 1));
        const double dx = p[pi].x() - q[qi].x(), dy = p[pi].y() - q[qi].y();
        const double d2 = dx * dx + dy * dy;
        // The result drops the fraction of the largest square. A distance of 50000 already squares
        // to 2500000000, more than a 32-bit int holds.
        if (d2 > double(best))
            best = qint64(d2);
    }
    return best;
}

void ProfileEditWidget::prepareBoard()
{
    // The order of the list matters: the first carving receives the surface and the second is the
    // other rail. An empty list leaves region null, and then no board is made.
    region = carvings.value(0);
    if (carvings.size() >= 2)
        rail = carvings.at(1);
    bool read = false;
    const Surface* current = region ? region->surface.get() : nullptr;
    const bool sweeps = type == Surface::TypeSweepCorner || type == Surface::TypeSweepRound;
    // A stored profile is reused only for the same surface type, except that corner and round
    // sweeps share theirs, so a user can switch between those two and keep the drawing.
    const bool compatible =
        current && (current->type == type ||
                    (sweeps && (current->type == Surface::TypeSweepCorner || current->type == Surface::TypeSweepRound)));
    if (compatible) {
        if (type == Surface::TypeExtrude) {
            if (const auto* s = dynamic_cast<const ExtrudeSurface*>(current)) {
                setDirection(s->_angle);
                read = loadBoardData(s->profileData);
            }
        } else if (type == Surface::TypeRevolve) {
            if (dynamic_cast<const RevolveSurface*>(current))
                read = loadBoardData(current->profileData);
        } else if (sweeps) {
            if (dynamic_cast<const SweepSurface*>(current))
                read = loadBoardData(current->profileData);
        } else if (const auto* s = dynamic_cast<const SweepRailSurface*>(current)) {
            // The reverse box and the span buttons are set before the blob loads, because
            // loadBoardData ends in createBoard, which measures the rails with them. Ticking the
            // box can itself run createBoard through its slot, so the view may already have a
            // board when the stored one arrives.
            reverseRailCheckBox->setChecked(s->_reverseRail);
            (s->_railSpan == 2 ? endRadio : s->_railSpan == 1 ? startRadio : normalRadio)->setChecked(true);
            read = loadBoardData(s->profileData);
            // Comes before the reference buttons: a change of this box runs a slot that selects
            // the bottom reference, which would overwrite a stored top reference.
            scaleZCheckBox->setChecked(s->_scaleZ);
            (s->_referenceTop ? topRadioButton : bottomRadioButton)->setChecked(true);
            // Keeps two choices from clashing: a reference can be picked only with scaled Z and
            // the normal span, and a start or end span only with the bottom reference.
            referenceGroupBox->setEnabled(scaleZCheckBox->isChecked() && s->_railSpan == 0);
            railSpanGroupBox->setEnabled(!s->_referenceTop);
        }
    }
    // Covers a region with no surface, a surface of another type and a blob that failed to load.
    if (!read && region)
        createBoard();
    if (MainForm* w = EditWin2d::hostingWindow()) {
        w->updateActions();
        w->viewSettings().setBoardWinOptions();
    }
}

bool ProfileEditWidget::loadBoardData(const TykPtrToConst<QByteArray>& blob)
{
    const QByteArray bytes = blob ? *blob : QByteArray();
    // QBuffer needs an array it may modify, so it gets a copy, and the original bytes stay as they
    // were for the dump below.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    Board* board = bytes.isEmpty() ? nullptr : Board::load(&fio);
    // A board can come back together with an error text; it then counts as failed and is deleted
    // below rather than shown half read.
    if (board && fio.errorText.isEmpty()) {
        board->editorBoard = true;
        if (view->board())
            view->board()->setView(nullptr);
        view->setBoard(board);
        // The carving may have changed since the profile was stored, so the loaded board is
        // resized to the present geometry.
        createBoard();
        return true;
    }
    delete board;
    const QString error = fio.errorText.isEmpty() ? QStringLiteral("empty profile") : fio.errorText;
    // Bytes from a project file: kept for a report, in the user's own folder
    // under a name of their own, readable by the user alone.
    dumpPath.clear();
    QDir().mkpath(TykSettings::appDataDir());
    QTemporaryFile dump(QDir(TykSettings::appDataDir()).filePath(QStringLiteral("profile_blob_fail-XXXXXX.bin")));
    // The file has to outlive this object, which would otherwise delete it on leaving the
    // function. If it cannot be opened, dumpPath stays empty.
    dump.setAutoRemove(false);
    if (dump.open()) {
        dump.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dump.write(bytes);
        dumpPath = dump.fileName();
        dump.close();
    }
    qDebug("ProfileEditWidget::loadBoardData: profile board (%d bytes) failed to load: %s -- saved to %s, "
           "starting a new profile board",
           int(bytes.size()), qPrintable(error), qPrintable(dumpPath));
    return false;
}

bool ProfileEditWidget::saveBoardData(QByteArray* blob)
{
    Board* board = view ? view->board() : nullptr;
    if (!blob || !board)
        return false;
    // From here on the old content is gone, and a false result can leave part of a board in the
    // blob. With no view, board or blob, nothing is touched.
    blob->clear();
    QBuffer buffer(blob);
    buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    Fio fio(buffer, Fio::Write);
    if (!board->save(&fio) || !fio.errorText.isEmpty()) {
        qDebug("ProfileEditWidget::saveBoardData: profile board save FAILED after %d bytes: %s", int(blob->size()),
               qPrintable(fio.errorText));
        return false;
    }
    return true;
}

bool ProfileEditWidget::createBoard()
{
    if (!view || !region || !region->board())
        return false;
    auto* home = static_cast<Board*>(region->board());
    std::unique_ptr<SmPath> path = regionPath(region);
    const double res = home->profileResolution();
    // Factor from the document board's units to the profile board's. With a resolution of 2000 and
    // 1000 units per measure s is 2, so an extrude 300 wide gets a board 600 wide with its centre
    // at 300.
    const double s = home->upm > 0 ? res / home->upm : 1;
    const int w0 = home->faceWidthUnits(0), h0 = home->faceHeightUnits(0), t = home->faceDepthUnits(0);
    int extent = 1;
    // The guides the document view draws over the region's face, made anew
    // on every pass.
    const auto showGuides = [this](const std::array<const SmCompositeCurve*, 4>& curves) {
        if (!docView)
            return;
        docView->setGuideCurves(region->face(), curves);
        docView->update(true);
    };
    switch (type) {
    case Surface::TypeExtrude: {
        int width = 0, height = 0;
        SmCompositeCurve c1, c2, c3, c4;
        if (std::unique_ptr<SmCurve> joined{path->join(false)}) {
            // Called for the width and the four guide curves it fills in; the returned spline is
            // held just to be freed. If the path does not join, width stays 0 and extent becomes
            // 1.
            std::unique_ptr<nurbs::Spline> base{
                joined->getOrientedWidthAndHeight(_direction, width, height, &c1, &c2, &c3, &c4)};
        }
        showGuides({&c1, &c2, &c3, &c4});
        extent = std::max(1, width);
        view->centre = view->leftExtent = view->rightExtent = extent * s * 0.5;
        view->guideMode = ProfileEditWin::ExtrudeGuides;
        break;
    }
    case Surface::TypeRevolve: {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!path->curves().isEmpty())
            path->curves().first()->getBoundingBox(x0, y0, x1, y1, false);
        extent = revolveExtent(x1 - x0);
        // The axis lies on the board's left edge, and the board covers half of the region's box.
        // The extents are not set, as the fit buttons that read them are hidden for a revolve.
        view->centre = 0;
        view->guideMode = ProfileEditWin::RevolveGuides;
        showGuides({});
        break;
    }
    case Surface::TypeSweepCorner:
    case Surface::TypeSweepRound: {
        int width = w0, height = h0, left = 0, right = 0;
        bool reversed = false;
        SmCompositeCurve c1, c2;
        if (std::unique_ptr<SmCurve> joined{path->join(false)})
            joined->getBoardDimensions(type == Surface::TypeSweepCorner, width, height, left, right, &c1, &c2,
                                       reversed);
        showGuides({&c1, &c2, nullptr, nullptr});
        // Starts from the diagonal of the document board's face: a face of 300 by 400 gives 500.
        extent = std::max(1, int(std::sqrt(double(w0) * w0 + double(h0) * h0)));
        double c = extent * s * 0.5;
        // A reference stored by an earlier OK takes precedence, so reopening keeps the centre
        // where it was. It is in profile units: 300 with s = 2 gives an extent of 2 * 300 / 2 =
        // 300, hence a board 600 wide with its centre in the middle.
        if (const auto* sweep = dynamic_cast<const SweepSurface*>(region->surface.get()))
            if (sweep->type != Surface::TypeNone && sweep->_reference > 0) {
                c = sweep->_reference;
                extent = std::max(1, int(2 * sweep->_reference / s));
            }
        view->centre = c;
        view->sweepReversed = reversed;
        view->guideMode = ProfileEditWin::SweepGuides;
        view->leftExtent = s * left;
        view->rightExtent = s * right;
        break;
    }
    case Surface::TypeSweepRail: {
        // The editor may have been opened on one rail alone; its sweep mate then supplies the
        // other. If there is none, q stays empty, the distance is 0 and the extent becomes 1.
        if (!rail)
            rail = region->sweepMate;
        std::unique_ptr<SmPath> other = regionPath(rail);
        const QList<QPointF> p = samplePoints(path.get()), q = samplePoints(other.get());
        SmCompositeCurve guideP, guideQ;
        for (const auto& [from, into] : {std::pair{path.get(), &guideP}, std::pair{other.get(), &guideQ}})
            if (from)
                for (const SmCurve* curve : from->curves())
                    if (curve)
                        into->addCurve(curve->getCurve());
        showGuides({&guideP, &guideQ, nullptr, nullptr});
        const bool reversed = reverseRailCheckBox->isChecked();
        double d = 0;
        if (!p.isEmpty() && !q.isEmpty()) {
            if (startRadio->isChecked()) {
                // On reversed rails the start of p faces the end of q, so the opposite sample is
                // measured; the end span below mirrors this.
                const QPointF e = reversed ? q.last() : q.first();
                d = std::hypot(p.first().x() - e.x(), p.first().y() - e.y());
            } else if (endRadio->isChecked()) {
                const QPointF e = reversed ? q.first() : q.last();
                d = std::hypot(p.last().x() - e.x(), p.last().y() - e.y());
            } else {
                d = std::sqrt(double(railSpanSquared(p, q, reversed)));
            }
        }
        extent = std::max(1, int(d));
        view->centre = view->leftExtent = view->rightExtent = extent * s * 0.5;
        view->guideMode = ProfileEditWin::RailGuides;
        // The link is set on both carvings, so that either one leads to the other.
        if (rail) {
            rail->setSweepMate(region);
            region->setSweepMate(rail);
        }
        break;
    }
    default: break;
    }
    view->profileRef = view->centre;
    view->profileOffset1 = view->leftExtent;
    view->profileOffset2 = view->rightExtent;
    view->profileSnap = true;

    const int upm = std::max(1, int(res));
    // A board side is never less than one unit, however small the scaled extent or depth comes
    // out.
    const int width = std::max(1, int(extent * s)), depth = std::max(1, int(t * s));
    auto placeCentre = [this](Board* b) {
        const int c = int(view->centre);
        b->anchorPoint(Board::AnchorBottomMiddle, 0)->set(c, 0, nullptr);
        b->anchorPoint(Board::AnchorTopMiddle, 0)->set(c, b->faceHeightUnits(0), nullptr);
    };
    Board* board = view->board();
    if (!board) {
        board = new Board(upm, width, depth, depth, home->isMetric() ? Board::Metric : Board::Inches, QString(),
                          false, false, false, false);
        board->editorBoard = true;
        view->setBoard(board);
        if (type != Surface::TypeRevolve)
            placeCentre(board);
    } else {
        // A board that is already there is resized rather than replaced, so the carvings drawn on
        // it stay while the user changes the direction or the rails.
        board->resize(board->isMetric() ? Board::Metric : Board::Inches, upm, width, depth, depth, false);
        view->update(false);
    }
    // Sweeps get their centre anchors again after each resize. A revolve's are never moved, as its
    // centre is the left edge.
    if (type == Surface::TypeSweepCorner || type == Surface::TypeSweepRound)
        placeCentre(board);
    profileEditView->childResize(nullptr);
    return true;
}

QList<Carving*> ProfileEditWidget::profileCarvings() const
{
    QList<Carving*> out;
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return out;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        if (n->type == CarvingNode::CarvingNodeType)
            out.append(static_cast<Carving*>(n));
    return out;
}

QList<Carving*> ProfileEditWidget::getProfiles()
{
    // Unlike profileCarvings, this marks the carvings as profile sources, so it belongs to OK; the
    // fit buttons use the unmarked list.
    profiles = profileCarvings();
    for (Carving* c : std::as_const(profiles))
        c->profileSource = true;
    return profiles;
}

void ProfileEditWidget::rerender()
{
    if (Board* board = view ? view->board() : nullptr)
        board->render(false, true);
    if (view)
        view->update(false);
}

void ProfileEditWidget::on_fitButtonGroup_buttonClicked(QAbstractButton* button)
{
    if (!view || !view->board())
        return;
    // The whole face width is the range for the fit-to-board button. With the centre and both
    // extents at 300, the guidelines give 0 to 600, the left half 0 to 300 and the right half 300
    // to 600.
    double x0 = 0, x1 = view->board()->faceWidthUnits(0);
    const double c = view->centre;
    if (button == fitToGuidelinesPushButton) {
        x0 = c - view->leftExtent;
        x1 = c + view->rightExtent;
    } else if (button == fitLeftToCenterPushButton) {
        x0 = c - view->leftExtent;
        x1 = c;
    } else if (button == fitCenterToRightPushButton) {
        x0 = c;
        x1 = c + view->rightExtent;
    }
    for (Carving* carving : profileCarvings())
        carving->fitVertices(x0, x1);
    rerender();
}

void ProfileEditWidget::on_clearButton_clicked(bool)
{
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // Nodes are gathered first and removed afterwards, since removing them during the walk would
    // take them from under the iterator. Groups are left in place.
    QList<CarvingNode*> doomed;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::All);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        if (n->type != CarvingNode::GroupNodeType)
            doomed.append(n);
    for (CarvingNode* n : std::as_const(doomed))
        n->remove(true);
    rerender();
}

// Each button only fills in the text and leaves the rest to the field's own slot. The free-angle
// button writes the current direction with two decimals, so 90 stays 90 and nothing is rebuilt,
// while 33.333 becomes 33.33 and is.
void ProfileEditWidget::on_angleButtonGroup_buttonClicked(QAbstractButton* button)
{
    if (button == verticalRadio)
        angleLineEdit->setText(QStringLiteral("90"));
    else if (button == horizontalRadio)
        angleLineEdit->setText(QStringLiteral("0.0"));
    else
        angleLineEdit->setText(QString::number(_direction, 'f', 2));
    on_angleLineEdit_editingFinished();
}

void ProfileEditWidget::on_angleLineEdit_editingFinished()
{
    const double a = directionOf(angleLineEdit->text());
    // The field also reports when it merely loses focus; an unchanged angle must not rebuild the
    // board.
    if (a == _direction)
        return;
    setDirection(a);
    createBoard();
}

void ProfileEditWidget::on_reverseRailCheckBox_stateChanged(int)
{
    // Reversing changes which samples face each other, and with them the distance that sets the
    // board's width.
    createBoard();
}

void ProfileEditWidget::on_railSpanButtonGroup_buttonClicked(QAbstractButton* button)
{
    referenceGroupBox->setEnabled(scaleZCheckBox->isChecked() && button == normalRadio);
    createBoard();
}

void ProfileEditWidget::on_referenceButtonGroup_buttonClicked(QAbstractButton* button)
{
    railSpanGroupBox->setEnabled(button == bottomRadioButton);
}

void ProfileEditWidget::on_scaleZCheckBox_stateChanged(int)
{
    // A change either way falls back to the bottom reference, the one that allows every rail span,
    // so the span box can be enabled without a test.
    bottomRadioButton->setChecked(true);
    railSpanGroupBox->setEnabled(true);
    referenceGroupBox->setEnabled(scaleZCheckBox->isChecked() && normalRadio->isChecked());
}

void ProfileEditWidget::on_buttonOk_clicked(bool)
{
    // The panel lives on until its deferred delete, so a second click or a queued call can still
    // arrive after closing.
    if (closing)
        return;
    // OK may come from a queued call as well as a click: no render reads the
    // region while it takes its surface.
    if (docView && docView->board())
        docView->board()->settleRendersForEdit();
    if (docView) {
        docView->setReadOnly(false);
        docView->clearGuideCurves();
    }
    getProfiles();
    // OK on an empty board takes the surface away: the region gets a plain Surface and stops being
    // a region.
    if (region && profiles.isEmpty()) {
        region->setRegion(false);
        region->setSurface(TykPtr<Surface>(new Surface()));
    } else if (region) {
        auto* home = static_cast<Board*>(region->board());
        const int depth = home ? home->faceDepthUnits(0) : 0;
        ProfileSurface* made = nullptr;
        switch (type) {
        case Surface::TypeExtrude: {
            auto* s = new ExtrudeSurface;
            s->_angle = _direction;
            made = s;
            break;
        }
        case Surface::TypeRevolve: made = new RevolveSurface; break;
        case Surface::TypeSweepCorner:
        case Surface::TypeSweepRound: {
            auto* s = new SweepSurface;
            s->type = type;
            // The centre goes into the surface in profile units; createBoard reads it back as the
            // stored reference.
            s->_reference = view->centre;
            s->_pathReverse = view->sweepReversed;
            s->_sizeFresh = true;
            made = s;
            break;
        }
        default: {
            auto* s = new SweepRailSurface;
            s->_rail = rail;
            s->_reverseRail = reverseRailCheckBox->isChecked();
            // 0 is the normal span, 1 the start and 2 the end, the same coding prepareBoard uses
            // to set the buttons.
            s->_railSpan = startRadio->isChecked() ? 1 : endRadio->isChecked() ? 2 : 0;
            s->_scaleZ = scaleZCheckBox->isChecked();
            s->_referenceTop = topRadioButton->isChecked();
            made = s;
            break;
        }
        }
        auto* bytes = new QByteArray;
        saveBoardData(bytes);
        made->profileData = TykPtrToConst<QByteArray>(bytes);
        made->setRegion(region->surfaceCarving(), true);
        // The surface and its copies own the profile carvings from here on.
        made->takeProfiles(profiles);
        made->_depth = depth;
        const TykPtr<Surface> surface(made);
        if (type == Surface::TypeSweepRail) {
            region->setSurface(surface);
            region->setRegion(true);
            // The pair has one surface, held by the region, so anything the second rail carried is
            // replaced by an empty one.
            if (rail)
                rail->setSurface(TykPtr<Surface>(new Surface()));
            CarvingGroup* parent = region->parent;
            // Two rails chosen together are put into a new group unless they already share one.
            // Two rails without a parent do not count as sharing, so they are grouped as well.
            if (rail && carvings.size() >= 2 && (!parent || parent != rail->parent) && home) {
                Board* shown = nullptr;
                int face = 0;
                // Face 0 is used when the view cannot tell its top face or names one outside 0 to
                // 5.
                if (!docView || !docView->topFace(&shown, &face) || face >= 6 || face < 0)
                    face = 0;
                auto* group = new CarvingGroup(home, face, parent);
                for (qsizetype i = carvings.size() - 1; i >= 0; --i)
                    if (!carvings.at(i)->moveTo(group, nullptr))
                        break;
            }
        } else {
            region->setRegion(true);
            region->setSurface(surface);
        }
    }
    close();
}

void ProfileEditWidget::on_buttonCancel_clicked(bool)
{
    if (closing)
        return;
    close();
}

void ProfileEditWidget::cancelLater()
{
    // The panel is the context object, so the call is dropped if the panel is destroyed first.
    // closing is tested when the call runs, not when it is queued, because an OK may have come in
    // between.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!closing)
                on_buttonCancel_clicked();
        },
        Qt::QueuedConnection);
}

// Hides QWidget::close, which is not virtual, so a close made through a QWidget pointer does not
// come here.
void ProfileEditWidget::close()
{
    closing = true;
    handBack();
    QWidget* dock = parentWidget();
    if (auto* main = qobject_cast<QMainWindow*>(dock ? dock->parentWidget() : nullptr))
        if (auto* d = qobject_cast<QDockWidget*>(dock))
            main->removeDockWidget(d);
    hide();
    // Deferred, because this often runs inside a click of one of the panel's own buttons. The dock
    // may be deleted first and take the panel along; Qt then discards the panel's pending delete.
    deleteLater();
    if (qobject_cast<QDockWidget*>(dock))
        dock->deleteLater();
}
