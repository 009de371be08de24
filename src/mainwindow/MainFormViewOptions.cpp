// How the window's view actions and the board's surface look reach a board
// view and its companion (the read-only wrapped view of a turned board), the
// grid and snapping options each kind of view keeps in the settings, and the
// drawing tool bar's profile-shape mode for the profile editor.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/TykSettings.h"
#include "mainwindow/ComboToolButton.h"
#include "views/BoardWin.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

#include <numbers>

namespace {

// Set for the length of one updateBoardOptions call; signals raised while
// the options are applied come back to it and are dropped.
bool optionsBusy = false;

// The greatest cut depth on the board's first face (0 when none is deeper).
double deepestCut(Board* board)
{
    Dim deepest = 0;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* carving = static_cast<Carving*>(node);
        const Cut* cut = carving->currentCut ? carving->currentCut : carving->defaultCut;
        if (!cut)
            continue;
        if (!cut->depth.isEqual(deepest) && cut->depth > deepest)
            deepest = cut->depth;
    }
    return deepest;
}

} // namespace

BoardWin::Options MainForm::viewOptionsFromActions() const
{
    auto checked = [this](const char* name) {
        const QAction* found = action(QString::fromUtf8(name));
        return found && found->isChecked();
    };
    BoardWin::Options options;
    options.texture = checked("Board Texture");
    options.perspective = checked("Toggle Perspective");
    options.render = checked("#autoRender");
    options.viewLines = checked("Toggle Construction Lines");
    options.viewGrid = checked("Toggle Grid");
    options.viewControlPoints = checked("Toggle Control Points");
    options.endPointsOnly = checked("Toggle Non-Endpoints");
    options.snapGrid = checked("Toggle Snap to Grid");
    options.centerGrid = checked("#centerGrid");
    options.snapEdge = checked("Toggle Snap to Edge");
    options.viewLabels = checked("Toggle Constraint Labels");
    options.renderQuality = 0;
    if (const QAction* quality = m_renderQualityButton ? m_renderQualityButton->defaultAction() : nullptr) {
        const QString key = m_commands->keyOf(quality);
        if (key == QLatin1String("Render Low"))
            options.renderQuality = 3;
        else if (key == QLatin1String("Render High"))
            options.renderQuality = 2;
        else if (key == QLatin1String("Render Best"))
            options.renderQuality = 1;
    }
    return options;
}

void MainForm::updateBoardOptions(BoardWin* view)
{
    // The marks being set from a view's options are that view's already:
    // written back half-way they would overwrite the options of the page
    // in front with the last page's.
    if (optionsBusy || (m_commands && m_commands->refreshing()))
        return;
    if (!view)
        view = activeWin();
    if (!view)
        return;
    BoardWin* companion = m_documentTabs->companionOf(view);
    optionsBusy = true;

    const QAction* boardTexture = action(QStringLiteral("Board Texture"));
    const QAction* lithophane = action(QStringLiteral("Lithopane Texture"));
    const bool textureOn = boardTexture && boardTexture->isChecked();
    Board* board = view->board();
    // The toolbar's units are the board's in front, whichever came last.
    if (board)
        setUnitLabels(board);

    // A shader program belongs to the view's own GL context, which exists
    // only once the view was first shown; until then the view gets none (the
    // calls made after it is shown give it its look).
    auto glReady = [](const BoardWin* target) { return target && target->isValid(); };

    if (lithophane && lithophane->isChecked()) {
        if (!glReady(view)) {
            // Nothing to configure yet.
        } else if (board) {
            const double thickness = board->faceDepthUnits(0);
            view->configureLithopaneShader(thickness);
            if (glReady(companion)) {
                const double depth = 2 * deepestCut(board);
                companion->configureRotaryLithopaneShader(depth > 0 ? depth : thickness,
                                                          board->faceWidthUnits(0) / (2 * std::numbers::pi));
            }
        } else {
            view->configureLithopaneShader(0);
        }
    } else if (!board) {
        view->disableShader();
        if (companion)
            companion->disableShader();
    } else {
        const QString surface = TykSettings::texturePath(board->surfaceTexture);
        const QString core = TykSettings::texturePath(board->coreTexture);
        const double skin = board->upm * board->skinDepth;
        if (textureOn && !core.isEmpty() && surface != core && skin >= 1 && GLWin::s_glVersion >= 2.1f) {
            if (glReady(companion)) {
                companion->configureRotaryLaminateShader(surface, core, board->faceWidthUnits(0) / (2 * std::numbers::pi),
                                                         skin, 0);
            }
            if (glReady(view))
                view->configureLaminateShader(surface, core, skin, 0);
        } else {
            view->disableShader();
            if (companion)
                companion->disableShader();
            if (textureOn && !surface.isEmpty()) {
                const QPixmap image(surface);
                view->setTexturePixmap(image);
                if (companion)
                    companion->setTexturePixmap(image);
            }
        }
    }

    if (m_setup.autoRender) {
        const QAction* autoRender = action(QStringLiteral("#autoRender"));
        m_setup.autoRender->setChecked(autoRender && autoRender->isChecked());
    }

    const BoardWin::Options options = viewOptionsFromActions();
    view->setOptions(options);
    if (companion) {
        companion->setOptions(options);
        view->update(false);
        companion->update(false);
    } else {
        view->update(false);
    }
    optionsBusy = false;
}

void MainForm::setBoardWinOptions()
{
    BoardWin* view = activeWin();
    auto checked = [this](const char* name) {
        const QAction* found = action(QString::fromUtf8(name));
        return found && found->isChecked();
    };
    const QString key = QStringLiteral("boardwin/") + boardWinOptionsPrefix(view);
    TykSettings settings;
    auto read = [&](const char* name, const QVariant& fallback) {
        return settings.value(key + QLatin1String(name), fallback);
    };

    const double snap = read("SnapInteval", view ? view->gridSpacing : 0.5).toDouble();
    // The options in the order they are kept, each with the action it sets.
    const std::pair<const char*, const char*> flags[] = {
        {"ViewGrid", "Toggle Grid"},
        {"ViewControlPoints", "Toggle Control Points"},
        {"CenterGrid", "#centerGrid"},
        {"SnapGrid", "Toggle Snap to Grid"},
        {"SnapEdge", "Toggle Snap to Edge"},
        {"ViewLines", "Toggle Construction Lines"},
        {"ViewLabels", "Toggle Constraint Labels"},
    };
    bool values[std::size(flags)] = {};
    for (size_t i = 0; i < std::size(flags); ++i)
        values[i] = read(flags[i].first, checked(flags[i].second)).toBool();

    if (view) {
        if (m_setup.snapInterval)
            m_setup.snapInterval->setText(QString::number(snap, 'g', 3));
        view->gridSpacing = snap;
    }
    for (size_t i = 0; i < std::size(flags); ++i)
        markOption(flags[i].second, values[i]);
    if (m_setup.centerGrid)
        m_setup.centerGrid->setCheckState(values[2] ? Qt::Checked : Qt::Unchecked);
    updateBoardOptions(nullptr);
}

void MainForm::setProfileEditToolMode(bool on)
{
    if (m_profileEntry)
        m_profileEntry->setVisible(on);
    if (m_polygonEntry)
        m_polygonEntry->setVisible(!on);
}

void MainForm::chooseBoardTexture(const Board* board)
{
    QAction* lithophaneTexture = action(QStringLiteral("Lithopane Texture"));
    if (!lithophaneTexture || !lithophaneTexture->isVisible())
        return;
    if (board->lithophane && GLWin::s_glVersion >= 2.1f)
        markOption("Lithopane Texture", true);
    else if (lithophaneTexture->isChecked())
        markOption("Board Texture", true);
}
