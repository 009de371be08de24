// How the active board is looked at: its faces, the pointer size, the light,
// perspective and render settings, the wood textures, the grid and snapping,
// the view options carried between the window's actions and the board views,
// and the restyling of the window's bars, fields and scroll bars for the
// light or dark theme.
#include "mainwindow/ViewSettingsController.h"

#include "board/Board.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/TykSettings.h"
#include "editor/CarvListWin.h"
#include "geometry/Quaternion.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/NewDialog.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonPage.h"
#include "text/TextDialog.h"
#include "views/BoardWin.h"
#include "views/GLWin.h"
#include "widgets/Cursors.h"
#include "widgets/FieldWidth.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <numbers>

using TykMath::Quaternion;

namespace {

// The OpenGL version from which the views can show the lithophane texture.
constexpr float LithophaneTextureGl = 2.1f;

// The light positions in the order of GLWin's numbers.
const char* const lightPositions[] = {"Top Left",    "Top Center",  "Top Right",     "Center Right",
                                      "Center Left", "Bottom Left", "Bottom Center", "Bottom Right"};

// The greatest cut depth on the board's first face (0 when none is deeper).
double deepestCut(Board* board)
{
    // Walks the carvings under the first root list and keeps the greatest depth found. With cuts
    // of 0.1, 0.25 and 0.2 the result goes 0, 0.1, 0.25 and stays there.
    Dim deepest = 0;
    // The CarvingsOnly filter is what makes the unchecked static_cast in the loop valid; with
    // another filter the nodes would need a type test first.
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* carving = static_cast<Carving*>(node);
        // A carving's current cut wins over its default one. A carving with neither adds nothing
        // to the result.
        const Cut* cut = carving->currentCut ? carving->currentCut : carving->defaultCut;
        if (!cut)
            continue;
        // The isEqual test comes first so that a depth counted as equal to the deepest so far does
        // not replace it.
        if (!cut->depth.isEqual(deepest) && cut->depth > deepest)
            deepest = cut->depth;
    }
    return deepest;
}

// The Board Setup page's group layout: a grid on a holder, as its other
// groups have it.
QGridLayout* viewGroupGrid(RibbonGroup* group, QWidget** holder)
{
    *holder = new QWidget(group);
    // Passing the holder to the constructor installs the grid as the holder's layout, so the
    // caller adds controls to the grid but hands the holder to the ribbon group once it is filled.
    auto* grid = new QGridLayout(*holder);
    grid->setContentsMargins(5, 2, 5, 0);
    grid->setAlignment(Qt::AlignCenter);
    return grid;
}

// A vertical slider has its greatest value at the top, which is why the callers put the label High
// in the top row and Low in the bottom one. Both ends of the range can be chosen: 0 to 4 gives
// five levels.
QSlider* levelSlider(QWidget* parent, int low, int high)
{
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setFixedSize(15, 50);
    slider->setTickInterval(1);
    slider->setRange(low, high);
    return slider;
}

} // namespace

// No control is built here. The pointers in m_controls are filled by addViewGroups and
// addFaceButtons, which is why many of the methods below test a control before they use it.
ViewSettingsController::ViewSettingsController(MainFormShell& window, CommandRegistry& commands, Peers peers)
    : m_window(window)
    , m_commands(commands)
    , m_peers(std::move(peers))
{
}

// Reads a command's check mark by its key. A key the registry does not know reads as unchecked
// instead of failing, so a misspelt key shows up as an option that is always off.
bool ViewSettingsController::checked(const char* key) const
{
    const QAction* found = m_commands.action(QString::fromUtf8(key));
    return found && found->isChecked();
}

// ---- The Board Setup page's view groups ----

void ViewSettingsController::addViewGroups(RibbonPage* page)
{
    // Builds four groups on the page. The sliders and check boxes get their starting state before
    // their change signals are connected, so building the page does not itself call the slots that
    // write to the views.
    Controls& c = m_controls;
    CommandRegistry& commands = m_commands;
    QWidget* holder = nullptr;

    RibbonGroup* lighting = page->addGroup(tr("Lighting"));
    {
        QGridLayout* grid = viewGroupGrid(lighting, &holder);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        // Around the empty centre as they are seen, not in GLWin's order.
        static const char* const positions[] = {"Top Left",    "Top Center",  "Top Right",     "Center Left",
                                                "Center Right", "Bottom Left", "Bottom Center", "Bottom Right"};
        for (int i = 0; i < 8; ++i) {
            // Maps the eight buttons onto a grid of three by three, skipping cell 4. Index 3 stays
            // cell 3, which is row 1, column 0; index 4 becomes cell 5, which is row 1, column 2;
            // index 7 becomes cell 8, the bottom right corner.
            const int cell = i < 4 ? i : i + 1; // the centre stays empty
            auto* button = new QToolButton(holder);
            button->setAutoRaise(true);
            button->setDefaultAction(m_commands.action(QLatin1String(positions[i])));
            grid->addWidget(button, cell / 3, cell % 3);
        }
        grid->addWidget(new QLabel(tr("Ambient Level"), holder), 0, 3, 1, 4);
        c.ambient = levelSlider(holder, 0, 4);
        c.ambient->setObjectName(QStringLiteral("Ambient Level"));
        // The middle of the range 0 to 4, and the same level restoreSettings falls back to when
        // none is stored.
        c.ambient->setValue(2);
        grid->addWidget(c.ambient, 1, 3, 3, 1);
        grid->addWidget(new QLabel(tr("High"), holder), 1, 4, Qt::AlignTop);
        grid->addWidget(new QLabel(tr("Low"), holder), 3, 4, Qt::AlignBottom);
        lighting->addWidget(holder, true);
        QActionGroup* lights = commands.group(CommandRegistry::Group::Lighting);
        connect(lights, &QActionGroup::triggered, this, &ViewSettingsController::updateLightingPos);
        commands.grouped(lights);
        connect(c.ambient, &QSlider::valueChanged, this, &ViewSettingsController::ambientLevelChanged);
    }

    RibbonGroup* gridSettings = page->addGroup(tr("Grid Settings"));
    {
        QGridLayout* grid = viewGroupGrid(gridSettings, &holder);
        grid->addWidget(new QLabel(tr("Interval"), holder), 0, 0);
        c.snapInterval = new QLineEdit(holder);
        // As wide as the widest value the page's size entries show.
        FieldWidth::fit(c.snapInterval, QLatin1String(BoardEntry::widestNumber), true);
        // setGridControls finds this field and the check box below by their object names, so a
        // name changed here must be changed there too.
        c.snapInterval->setObjectName(QStringLiteral("snapIntervalLineEdit"));
        grid->addWidget(c.snapInterval, 0, 1);
        c.centerGrid = new QCheckBox(tr("Center Grid"), holder);
        c.centerGrid->setObjectName(QStringLiteral("snapCenterGridCheckBox"));
        grid->addWidget(c.centerGrid, 1, 0, 1, 2);
        gridSettings->addWidget(holder, true);
        QAction* centre = m_commands.action(QStringLiteral("#centerGrid"));
        if (centre) {
            c.centerGrid->setChecked(centre->isChecked());
            // The box and the action are tied both ways: this line carries the action's mark to
            // the box, and snapCenterGridCheckBox_stateChanged carries the box's state back. The
            // round ends because setChecked emits nothing when the state is already the one asked
            // for.
            connect(centre, &QAction::toggled, c.centerGrid, &QCheckBox::setChecked);
        }
        connect(c.snapInterval, &QLineEdit::textChanged, this,
                &ViewSettingsController::snapIntervalLineEdit_textChanged);
        connect(c.centerGrid, &QCheckBox::stateChanged, this,
                &ViewSettingsController::snapCenterGridCheckBox_stateChanged);
    }

    RibbonGroup* render = page->addGroup(tr("Render Settings"));
    {
        QGridLayout* grid = viewGroupGrid(render, &holder);
        QActionGroup* qualities = commands.group(CommandRegistry::Group::Quality);
        auto* quality = new ComboToolButton(qualities, holder);
        quality->setObjectName(QStringLiteral("renderQualityButton"));
        quality->setIconSize(QSize(40, 40));
        quality->setIcon(ActionIcons::icon(QStringLiteral(":/Render Quality")));
        // The button's default action is the record of the chosen quality: viewOptionsFromActions
        // reads it from there and not from a check mark in the group.
        quality->setDefaultAction(m_commands.action(QStringLiteral("Render Best")));
        c.renderQuality = quality;
        grid->addWidget(quality, 0, 0);
        c.autoRender = new QCheckBox(tr("Auto Re-Render"), holder);
        QAction* auto_ = m_commands.action(QStringLiteral("#autoRender"));
        c.autoRender->setChecked(auto_->isChecked());
        grid->addWidget(c.autoRender, 1, 0);
        render->addWidget(holder, true);
        connect(quality, &QToolButton::triggered, this, [this] { updateBoardOptions(nullptr); });
        commands.grouped(qualities);
        connect(c.autoRender, &QCheckBox::toggled, this, &ViewSettingsController::autoRender);
        // The action can also be switched from outside this page, so its mark is carried back to
        // the box. The box's own signal then reaches autoRender, which finds the mark already
        // right.
        connect(auto_, &QAction::toggled, c.autoRender, &QCheckBox::setChecked);
        connect(auto_, &QAction::toggled, this, [this] { updateBoardOptions(nullptr); });
    }

    RibbonGroup* perspective = page->addGroup(tr("Perspective"));
    {
        QGridLayout* grid = viewGroupGrid(perspective, &holder);
        c.perspective = levelSlider(holder, 1, 5);
        c.perspective->setObjectName(QStringLiteral("Perspective"));
        // The middle of the range 1 to 5, matching the fallback in restoreSettings. It is set
        // before the signal is connected below, so GLWin's level is not touched by building the
        // page.
        c.perspective->setValue(3);
        grid->addWidget(c.perspective, 0, 0, 4, 1);
        grid->addWidget(new QLabel(tr("High"), holder), 0, 1, Qt::AlignTop);
        grid->addWidget(new QLabel(tr("Low"), holder), 3, 1, Qt::AlignBottom);
        auto* toggle = new QToolButton(holder);
        QAction* use = m_commands.action(QStringLiteral("Toggle Perspective"));
        toggle->setDefaultAction(use);
        toggle->setIconSize(QSize(40, 40));
        grid->addWidget(toggle, 0, 2, 4, 1, Qt::AlignVCenter);
        perspective->addWidget(holder, true);
        connect(c.perspective, &QSlider::valueChanged, this, &ViewSettingsController::perspectiveLevelChanged);
        connect(use, &QAction::triggered, this, [this] { updateBoardOptions(nullptr); });
        commands.handled(use);
    }
}

// ---- Saved settings ----

void ViewSettingsController::restoreSettings(TykSettings& settings)
{
    // The levels live in static members of GLWin, so they are shared by the views and can be
    // restored before a view exists. The controls are brought into line afterwards, if they have
    // been built.
    GLWin::_ambientLight = settings.value(QStringLiteral("/state/view/ambient"), 2).toInt();
    GLWin::_lightPos = settings.value(QStringLiteral("/state/view/pos"), 0).toInt();
    GLWin::_perspectiveLevel = settings.value(QStringLiteral("/state/view/perspective"), 3).toInt();
    // The slider holds its value within its range. If a stored level of 9 meets the slider at its
    // initial 2, the slider stops at 4, and its change signal makes ambientLevelChanged put 4 into
    // GLWin as well.
    if (m_controls.ambient)
        m_controls.ambient->setValue(GLWin::_ambientLight);
    if (m_controls.perspective)
        m_controls.perspective->setValue(GLWin::_perspectiveLevel);
    m_commands.markOption("Toggle Perspective",
                       settings.value(QStringLiteral("/state/view/use_perspective"), true).toBool(), false);
    m_commands.markOption("#autoRender", settings.value(QStringLiteral("/state/view/autorender"), true).toBool(), false);

    // In the order of the views' render quality numbers.
    static const char* const qualities[] = {"Render Medium", "Render Best", "Render High", "Render Low"};
    // The stored number is an index into the table above, so the table's order must agree with the
    // numbers in viewOptionsFromActions and showViewChoices. A number outside 0 to 3 leaves the
    // button on the action it already has.
    const int quality = settings.value(QStringLiteral("/state/view/renderquality"), 1).toInt();
    if (quality >= 0 && quality <= 3 && m_controls.renderQuality)
        m_controls.renderQuality->setDefaultAction(m_commands.action(QLatin1String(qualities[quality])));

    // The yes or no setting serves as the fallback for the three-way one. If textureMode is
    // missing and useTexture is false, the mode becomes 0; if both are missing it becomes 1, the
    // board texture.
    const int textureDefault = settings.value(QStringLiteral("/settings/useTexture"), true).toBool() ? 1 : 0;
    const int texture = settings.value(QStringLiteral("/settings/textureMode"), textureDefault).toInt();
    // Any number other than 1 or 2 ends up as no texture, so an unexpected stored value still
    // marks one of the three choices.
    const char* chosen = texture == 2 ? "Lithopane Texture" : texture == 1 ? "Board Texture" : "No Texture";
    m_commands.markOption(chosen, true, false);
}

// The counterpart of restoreSettings, using the same keys and numbers. A key or number changed in
// one has to be changed in the other, or the stored choice is lost at the next start.
void ViewSettingsController::recordSettings(TykSettings& settings)
{
    int texture = 0;
    if (checked("Lithopane Texture"))
        texture = 2;
    else if (checked("Board Texture"))
        texture = 1;
    settings.setValue(QStringLiteral("/settings/textureMode"), texture);
    // True for the plain board texture alone. With the lithophane texture chosen, textureMode
    // holds 2 while this holds false.
    settings.setValue(QStringLiteral("/settings/useTexture"), checked("Board Texture"));
    settings.setValue(QStringLiteral("/state/view/pos"), GLWin::_lightPos);
    settings.setValue(QStringLiteral("/state/view/ambient"), GLWin::_ambientLight);
    settings.setValue(QStringLiteral("/state/view/perspective"), GLWin::_perspectiveLevel);
    settings.setValue(QStringLiteral("/state/view/use_perspective"), checked("Toggle Perspective"));
    settings.setValue(QStringLiteral("/state/view/autorender"), checked("#autoRender"));
    // The quality is taken from the view in front. With no view open nothing is written, and the
    // number stored earlier stays.
    if (BoardWin* view = m_window.activeView())
        settings.setValue(QStringLiteral("/state/view/renderquality"), view->getOptions().renderQuality);
    saveBoardWinOptions();
}

// Chooses the part of the settings key that keeps the editors apart: snapping to the grid is
// stored under "boardwin/profileSnapGrid" for the profile editor and under "boardwin/SnapGrid" for
// an ordinary board view or for no view. The class is matched by its name as a string, so renaming
// one of these classes breaks the match without a compile error.
QString ViewSettingsController::boardWinOptionsPrefix(const BoardWin* view)
{
    // The editors of the shape tools keep their own grid and snapping.
    if (!view)
        return QString();
    if (view->inherits("ProfileEditWin"))
        return QStringLiteral("profile");
    if (view->inherits("EnvelopeEditWin"))
        return QStringLiteral("envelope");
    if (view->inherits("PatternTrajectoryWin"))
        return QStringLiteral("trajectory");
    return QString();
}

// Stores the grid spacing of the view in front and the marks of the actions, under that view's
// prefix. The marks must therefore still belong to this view when it is called; after another
// view's marks have been set they would be stored under the wrong prefix.
void ViewSettingsController::saveBoardWinOptions()
{
    BoardWin* view = m_window.activeView();
    // With no view open there is no spacing to ask for, so 0.5 is stored, the same number
    // setBoardWinOptions falls back to without a view.
    const double snapInterval = view ? view->gridSpacing : 0.5;
    const bool viewGrid = checked("Toggle Grid");
    const bool controlPoints = checked("Toggle Control Points");
    const bool centerGrid = checked("#centerGrid");
    const bool snapGrid = checked("Toggle Snap to Grid");
    const bool snapEdge = checked("Toggle Snap to Edge");
    const bool lines = checked("Toggle Construction Lines");
    const bool labels = checked("Toggle Constraint Labels");

    const QString key = QStringLiteral("boardwin/") + boardWinOptionsPrefix(view);
    TykSettings settings;
    // The key names have to match those in setBoardWinOptions letter for letter, including the
    // spelling of this one. A name changed on one side would make the reader take its fallback.
    settings.setValue(key + QStringLiteral("SnapInteval"), snapInterval);
    settings.setValue(key + QStringLiteral("ViewGrid"), viewGrid);
    settings.setValue(key + QStringLiteral("ViewControlPoints"), controlPoints);
    settings.setValue(key + QStringLiteral("CenterGrid"), centerGrid);
    settings.setValue(key + QStringLiteral("SnapGrid"), snapGrid);
    settings.setValue(key + QStringLiteral("SnapEdge"), snapEdge);
    settings.setValue(key + QStringLiteral("ViewLines"), lines);
    settings.setValue(key + QStringLiteral("ViewLabels"), labels);
}

// Brings back what saveBoardWinOptions stored for this kind of view: first the spacing, then the
// marks, and last one call that sends them to the view.
void ViewSettingsController::setBoardWinOptions()
{
    BoardWin* view = m_window.activeView();
    const QString key = QStringLiteral("boardwin/") + boardWinOptionsPrefix(view);
    TykSettings settings;
    auto read = [&](const char* name, const QVariant& fallback) {
        return settings.value(key + QLatin1String(name), fallback);
    };

    // A missing setting falls back to the spacing the view already has, so a kind of view that was
    // never saved keeps its own.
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
    // All the flags are read before any mark is changed. The fallback for a missing setting is the
    // action's present mark, which should be the one found on entry.
    for (size_t i = 0; i < std::size(flags); ++i)
        values[i] = read(flags[i].first, checked(flags[i].second)).toBool();

    if (view) {
        if (m_controls.snapInterval)
            m_controls.snapInterval->setText(QString::number(snap, 'g', 3));
        // Assigned after the text on purpose. The field shows three significant digits, and its
        // change signal can store that shortened number in the view: a spacing of 1.0625 is shown
        // as 1.06, and this line puts 1.0625 back.
        view->gridSpacing = snap;
    }
    for (size_t i = 0; i < std::size(flags); ++i)
        m_commands.markOption(flags[i].second, values[i], false);
    // Index 2 is the CenterGrid row of the table above, so a row inserted before it would make the
    // box follow another option.
    if (m_controls.centerGrid)
        m_controls.centerGrid->setCheckState(values[2] ? Qt::Checked : Qt::Unchecked);
    // Sent once the marks are complete, since the options for the view are built from the marks.
    updateBoardOptions(nullptr);
}

// ---- The view options, from the actions to the views ----

BoardWin::Options ViewSettingsController::viewOptionsFromActions() const
{
    // Builds the full set of options from the marks alone, without asking a view, so whoever calls
    // setOptions with the result replaces the view's earlier choices.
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
    // The button does not exist until the Board Setup page is built. Without it, or with an action
    // that matches none of the three names below, the quality stays 0, which stands for Render
    // Medium.
    const QToolButton* button = m_controls.renderQuality;
    if (const QAction* quality = button ? button->defaultAction() : nullptr) {
        const QString key = m_commands.keyOf(quality);
        if (key == QLatin1String("Render Low"))
            options.renderQuality = 3;
        else if (key == QLatin1String("Render High"))
            options.renderQuality = 2;
        else if (key == QLatin1String("Render Best"))
            options.renderQuality = 1;
    }
    return options;
}

// Sends the marks, textures and shaders to a view and to its companion, if it has one. Passing
// null means the view in front. Many slots here end with this call, so it has to withstand being
// reached again through signals it causes itself.
void ViewSettingsController::updateBoardOptions(BoardWin* view)
{
    // The marks being set from a view's options are that view's already:
    // written back half-way they would overwrite the options of the page
    // in front with the last page's.
    if (m_optionsBusy || m_commands.refreshing())
        return;
    if (!view)
        view = m_window.activeView();
    if (!view)
        return;
    BoardWin* companion = m_peers.companion(view);
    // Set only after the early returns, so that none of them can leave it on. The code from here
    // to the end has no return; one added there would have to clear the flag, or later calls would
    // do nothing.
    m_optionsBusy = true;

    const bool textureOn = checked("Board Texture");
    Board* board = view->board();
    // The toolbar's units are the board's in front, whichever came last.
    if (board)
        m_peers.setUnitLabels(board);

    // A shader program belongs to the view's own GL context, which exists
    // only once the view was first shown; until then the view gets none (the
    // calls made after it is shown give it its look).
    auto glReady = [](const BoardWin* target) { return target && target->isValid(); };

    // One of three looks is set up: the lithophane shader, no shader because there is no board, or
    // the board's wood, either laminated or as a plain picture.
    if (checked("Lithopane Texture")) {
        if (!glReady(view)) {
            // Nothing to configure yet.
        } else if (board) {
            const double thickness = board->faceDepthUnits(0);
            view->configureLithopaneShader(thickness);
            if (glReady(companion)) {
                // The companion gets twice the deepest cut as its depth. A board with no cut on
                // its first face would give 0, so the whole thickness is used instead.
                const double depth = 2 * deepestCut(board);
                // The face's width is taken as the circumference of a cylinder, so dividing by two
                // pi gives the radius: a width of 628 units gives about 100.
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
        // The skin's thickness in board units: 200 units per measure unit and a skin of 0.125 give
        // 25.
        const double skin = board->upm * board->skinDepth;
        // The laminate look needs a core picture that differs from the surface and a skin at least
        // one board unit thick. With 200 units per measure unit, a skin of 0.004 is 0.8 units, so
        // the board falls back to the plain surface picture.
        if (textureOn && !core.isEmpty() && surface != core && skin >= 1 && GLWin::s_glVersion >= 2.1f) {
            if (glReady(companion)) {
                companion->configureRotaryLaminateShader(surface, core, board->faceWidthUnits(0) / (2 * std::numbers::pi),
                                                         skin, 0);
            }
            if (glReady(view))
                view->configureLaminateShader(surface, core, skin, 0);
        } else {
            // A shader left from an earlier look is switched off before the plain picture is set.
            // With textures off or no surface picture, switching it off is all that happens here.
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

    // This can fire the box's toggled signal, which leads through autoRender back to
    // updateBoardOptions. The busy flag makes that inner call return at once.
    if (m_controls.autoRender)
        m_controls.autoRender->setChecked(checked("#autoRender"));

    // Built once and given to both views, so the view and its companion show the same grid,
    // quality and perspective.
    const BoardWin::Options options = viewOptionsFromActions();
    view->setOptions(options);
    if (companion) {
        companion->setOptions(options);
        view->update(false);
        companion->update(false);
    } else {
        view->update(false);
    }
    m_optionsBusy = false;
}

// ---- The view options, from a view to the controls ----

void ViewSettingsController::setGridControls()
{
    // The opposite direction to updateBoardOptions: the view's own options are shown in the grid
    // controls, for instance when another view comes to the front.
    BoardWin* view = m_window.activeView();
    if (!view)
        return;
    // A copy taken before any control is touched, because changing the box or the field below runs
    // slots that can send options to the view.
    const BoardWin::Options options = view->getOptions();
    // The grid's marks show the view's options, by their rules; nothing is
    // written back to the view while they are set.
    m_commands.refresh(CommandRegistry::Grid, m_commands.context(view));
    RibbonMainWindow* window = m_window.ribbon();
    // Looked up by object name in the whole window. If the page has not been built the search
    // gives null and the step is skipped.
    if (auto* centre = window->findChild<QCheckBox*>(QStringLiteral("snapCenterGridCheckBox")))
        centre->setCheckState(options.centerGrid ? Qt::Checked : Qt::Unchecked);
    if (auto* interval = window->findChild<QLineEdit*>(QStringLiteral("snapIntervalLineEdit")))
        interval->setText(QString::number(view->gridSpacing, 'g', 3));
}

void ViewSettingsController::showViewFinish(BoardWin* view)
{
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The board's finish is a plain number, so it is held between 0 and HighGloss before the cast;
    // a larger number shows as high gloss.
    view->setSurfaceProperties(GLWin::Finish(qBound(0, board->finish, int(GLWin::HighGloss))));
    board->setFullResPreview(false, true);
    updateBoardOptions(nullptr);
    // updateBoardOptions(nullptr) works on the view in front, which need not be the one passed in,
    // so the passed view is redrawn here as well.
    view->update(false);
}

// Picks the texture mark that suits the board without sending it to a view. When the lithophane
// action is absent or hidden, the marks are left alone.
void ViewSettingsController::chooseBoardTexture(const Board* board)
{
    QAction* lithophaneTexture = m_commands.action(QStringLiteral("Lithopane Texture"));
    if (!lithophaneTexture || !lithophaneTexture->isVisible())
        return;
    if (board->lithophane && GLWin::s_glVersion >= LithophaneTextureGl)
        m_commands.markOption("Lithopane Texture", true, false);
    else if (lithophaneTexture->isChecked())
        m_commands.markOption("Board Texture", true, false);
}

void ViewSettingsController::showLithophaneTexture()
{
    QAction* texture = m_commands.action(QStringLiteral("Lithopane Texture"));
    // The same conditions as in chooseBoardTexture: the OpenGL version must be high enough and the
    // action must exist and be visible, otherwise the present texture stays.
    if (GLWin::s_glVersion < LithophaneTextureGl || !texture || !texture->isVisible())
        return;
    m_commands.markOption("Lithopane Texture", true, true);
    updateBoardOptions(nullptr);
}

void ViewSettingsController::setProfileEditToolMode(bool on)
{
    // The context is worked out for the view in front and just its profile editing field is
    // replaced, so the remaining rules of the mode are judged as usual.
    CommandRegistry::Context mode = m_commands.context(m_window.activeView());
    mode.profileEditing = on;
    m_commands.refresh(CommandRegistry::Mode, mode);
}

// ---- Faces ----

void ViewSettingsController::showFace(const Quaternion& rotation, int face)
{
    // Turns the view, records the face and tells the carving list, in that order. The list is
    // optional: if its panel is missing the cast gives null and the view alone changes.
    BoardWin* view = m_window.activeView();
    if (!view)
        return;
    view->setFaceQuat(rotation);
    view->selFaceIndex = face;
    if (auto* list = qobject_cast<CarvListWin*>(m_window.panel(QLatin1String(SideDockController::CarvListWinKey))))
        list->setFace(view->board(), face);
}

// Starts from the quaternion that turns nothing. A null action, or the plain Front Face, therefore
// shows the front upright, while the CW and CCW choices add a quarter turn about the z axis.
void ViewSettingsController::frontFaceSelected(QAction* chosen)
{
    Quaternion rotation(1, 0, 0, 0);
    if (chosen && chosen == m_commands.action(QStringLiteral("Front Face CW")))
        rotation = rotation * Quaternion::rotationDegrees(-90, 0, 0, 1);
    else if (chosen && chosen == m_commands.action(QStringLiteral("Front Face CCW")))
        rotation = rotation * Quaternion::rotationDegrees(90, 0, 0, 1);
    showFace(rotation, 0);
}

// The same scheme for face number 3. The quarter turns have the opposite signs to those of the
// front, because turning the board over reverses the sense in which a turn about its z axis is
// seen.
void ViewSettingsController::rearFaceSelected(QAction* chosen)
{
    // The rear face is the front turned over about the board's length.
    Quaternion rotation = Quaternion::rotationDegrees(180, 1, 0, 0);
    if (chosen && chosen == m_commands.action(QStringLiteral("Rear Face CW")))
        rotation = rotation * Quaternion::rotationDegrees(90, 0, 0, 1);
    else if (chosen && chosen == m_commands.action(QStringLiteral("Rear Face CCW")))
        rotation = rotation * Quaternion::rotationDegrees(-90, 0, 0, 1);
    else if (chosen && chosen == m_commands.action(QStringLiteral("Rear Face 180")))
        rotation = rotation * Quaternion::rotationDegrees(180, 0, 0, 1);
    showFace(rotation, 3);
}

void ViewSettingsController::squareBoard()
{
    if (BoardWin* view = m_window.activeView())
        view->squareBoard();
}

// Records the face number in the view and nothing else; unlike showFace it neither turns the view
// nor tells the carving list.
void ViewSettingsController::setCurrentFace(int face)
{
    if (BoardWin* view = m_window.activeView())
        view->selFaceIndex = face;
}

// Together with showFace's callers these give the numbering: 0 front, 1 top, 2 left, 3 rear, 4
// bottom, 5 right.
void ViewSettingsController::leftFace() { setCurrentFace(2); }
void ViewSettingsController::rightFace() { setCurrentFace(5); }
void ViewSettingsController::topFace() { setCurrentFace(1); }
void ViewSettingsController::bottomFace() { setCurrentFace(4); }
// A three-quarter view: a number outside the six faces.
void ViewSettingsController::isoFront() { setCurrentFace(6); }

// ---- Pointer size, light and view levels ----

void ViewSettingsController::setMainCursors(QWidget* widget, const QCursor* cursor)
{
    setWidgetCursors(widget, cursor);
}

void ViewSettingsController::cursorSizeChanged(int index)
{
    RibbonMainWindow* window = m_window.ribbon();
    auto* sizes = window->findChild<QComboBox*>(QStringLiteral("cursorSizeComboBox"));
    if (!sizes)
        return;
    // An entry without a number, or an index of -1, gives 0 here and is then treated as 100
    // percent.
    int percent = sizes->itemData(index).toInt();
    if (percent < 1)
        percent = 100;
    TykSettings().setValue(QStringLiteral("/state/view/cursorScale"), percent);
    // The scale is set first, the cursors are reloaded next, and myArrowCursor is read last, so
    // the window is given the pointer as it stands after the reload. A choice of 150 passes 1.5.
    setCursorScale(percent / 100.0);
    reloadCursors();
    setMainCursors(window, myArrowCursor);
    for (QWidget* widget : window->findChildren<QWidget*>())
        widget->update();
}

void ViewSettingsController::perspectiveLevelChanged(int level)
{
    // A static level shared by the views; just the one in front is asked to redraw at once.
    GLWin::_perspectiveLevel = level;
    if (BoardWin* view = m_window.activeView())
        view->update(false);
}

void ViewSettingsController::ambientLevelChanged(int level)
{
    GLWin::_ambientLight = level;
    if (BoardWin* view = m_window.activeView())
        view->update(false);
}

void ViewSettingsController::updateLightingPos(QAction* position)
{
    // The index in lightPositions is GLWin's number for the light, so the action is searched for
    // in that table and not by its place on the page. Center Right is number 3 here although it is
    // the fifth button built. No match, or a null action, stores -1.
    int chosen = -1;
    for (int p = 0; p < int(std::size(lightPositions)); ++p)
        if (position && position == m_commands.action(QLatin1String(lightPositions[p])))
            chosen = p;
    GLWin::_lightPos = chosen;
    if (BoardWin* view = m_window.activeView())
        view->update(false);
    // An empty record read from the controls: the selection is shown again
    // under the new light.
    CarvingInfo info;
    m_window.sendSelectionRecord(&info, true);
}

// ---- Textures ----
// How the board looks, not what it is: no undo step and no modified mark.

void ViewSettingsController::surfaceTextureChanged(QAction* chosen)
{
    BoardWin* view = m_window.activeView();
    if (!view || !view->board() || !chosen)
        return;
    // The action's data holds the name of the texture, which updateBoardOptions turns into a path
    // with TykSettings::texturePath. Setting it before that call is what makes the new wood
    // appear.
    view->board()->surfaceTexture = chosen->data().toString();
    updateBoardOptions(nullptr);
}

void ViewSettingsController::coreTextureChanged(QAction* chosen)
{
    BoardWin* view = m_window.activeView();
    if (!view || !view->board() || !chosen)
        return;
    view->board()->coreTexture = chosen->data().toString();
    updateBoardOptions(nullptr);
}

// ---- Grid and rendering ----

bool ViewSettingsController::acceptsSnapInterval(const Board* board, double interval)
{
    // Besides the missing board, this keeps a zero or negative scale away from the two divisions
    // below.
    if (!board || board->upm <= 0)
        return false;
    // At least one board unit, at most the board's smaller side in whole
    // measure units: a grid must have at least one cell across the board.
    const int smaller = std::min(board->faceWidthUnits(0), board->faceHeightUnits(0));
    // With 128 units per measure unit and a smaller side of 1000 units, intervals from 0.0078125
    // up to 7 are accepted, both ends included. A board whose smaller side is under one measure
    // unit gets an upper limit of 0.
    return interval >= 1.0f / float(board->upm) && interval <= double(smaller / board->upm);
}

void ViewSettingsController::snapIntervalLineEdit_textChanged(const QString& text)
{
    BoardWin* view = m_window.activeView();
    if (!view || !view->board())
        return;
    bool number = false;
    double interval = text.toDouble(&number);
    if (!number)
        interval = 0;
    // This runs at each change of the text. While "0.25" is typed, "0" is turned down and the old
    // spacing stays; "0.2" is taken for a moment if it is in range, and then 0.25. The text itself
    // is left as typed.
    if (acceptsSnapInterval(view->board(), interval))
        view->gridSpacing = interval;
    updateBoardOptions(nullptr);
}

void ViewSettingsController::snapCenterGridCheckBox_stateChanged(int state)
{
    if (!m_window.activeView())
        return;
    // The mark has to be set before the next call, which reads the centred grid from the action
    // and not from the box.
    m_commands.markOption("#centerGrid", state == Qt::Checked, false);
    updateBoardOptions(nullptr);
}

// The check mark of "Toggle Auto-Render" follows the page's box; the guard
// stops the action's own toggled signal from coming back here.
void ViewSettingsController::autoRender(bool on)
{
    if (m_autoRendering)
        return;
    m_autoRendering = true;
    // When the change came from the action itself the mark already agrees and is left alone; the
    // views are still brought up to date below.
    if (checked("#autoRender") != on)
        m_commands.markOption("#autoRender", on, false);
    updateBoardOptions(nullptr);
    m_autoRendering = false;
}

void ViewSettingsController::setFullResPreview(bool on)
{
    qDebug("MainForm::setFullResPreview: set = %d", int(on));
    // The command's mark is what the board is asked for; a preview the
    // memory guard declines takes it back.
    m_commands.markOption("Preview Full Res", on, false);
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    qDebug("setFullResPreview: %d", int(on));
    // The mark and the board already agree, so the work of switching and the question below are
    // both skipped.
    if (bool(board->fullResPreview) == on)
        return;
    // The question is asked only when the preview is being switched on. If it is declined, the
    // mark goes back to off and the board has not been touched.
    if (on && !m_peers.confirmFullResPreview(board)) {
        m_commands.markOption("Preview Full Res", false, false);
        return;
    }
    // Override cursors are stacked by Qt, so each set needs its restore. A return added between
    // the two would leave the waiting pointer on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    board->setFullResPreview(on, true);
    view->update(false);
    QApplication::restoreOverrideCursor();
}

// ---- Theme ----

ViewSettingsController::ThemeColours ViewSettingsController::themeColours(int mode)
{
    // Any mode other than Dark gets the light colours. The strings are matched to the fields by
    // position, so they must stay in the order in which ThemeColours declares its members.
    const bool dark = mode == HbTheme::Dark;
    return dark ? ThemeColours{"#3A3A3A", "#4A4A4A", "#454545", "#252626", "#5D5D5C", "#6E6E6C"}
                : ThemeColours{"#C2D8F0", "#D6E4F5", "#C2D8F0", "#E2EDF7", "#94B3CF", "#7FA0C0"};
}

void ViewSettingsController::refreshThemeAction(QAction* themeAction)
{
    if (!themeAction)
        return;
    const bool dark = HbTheme::currentMode() == HbTheme::Dark;
    // The picture shows the mode in use, while the tool tip names the mode a click leads to.
    themeAction->setIcon(ActionIcons::icon(dark ? QStringLiteral(":/Theme Dark") : QStringLiteral(":/Theme Light")));
    themeAction->setToolTip(dark ? tr("Switch to Light Mode") : tr("Switch to Dark Mode"));
}

void ViewSettingsController::applyTheme()
{
    // The font samples are drawn in the theme's colours.
    if (auto* text = qobject_cast<TextDialog*>(m_window.panel(QLatin1String(SideDockController::TextDialogKey))))
        text->refreshFontIcons();
    // Sent before the test for the bars, so listeners hear of the theme even when the window has
    // no bars to style yet.
    emit themeApplied();
    const ThemedParts parts = m_peers.themedParts();
    if (parts.bars.isEmpty() || !parts.bars.first())
        return;

    const int mode = HbTheme::currentMode();
    const ThemeColours colours = themeColours(mode);
    const QString outline = HbTheme::outlineColor();
    const QString fieldBg = HbTheme::fieldBg();
    const QString fieldText = HbTheme::fieldText();

    // Already filled in with its colours, so it can be joined to other sheets afterwards. The arg
    // calls below apply to their own literals, and each piece numbers its placeholders from %1
    // again.
    const QString buttons =
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 2px; }"
                       "QToolButton:hover { background:%1; border:none; border-radius:3px; }"
                       "QToolButton:checked, QToolButton:pressed {  background:%2; border:none; border-radius:3px; }")
            .arg(QLatin1String(colours.hover), QLatin1String(colours.checked));
    const QString toolbar = QStringLiteral("QToolBar { background:%1; border:none; }QMenu { font-size: 13pt; }")
                                .arg(QLatin1String(colours.toolbar)) +
                            buttons;
    for (QToolBar* bar : parts.bars) {
        if (bar)
            bar->setStyleSheet(toolbar);
    }
    // The large ribbon buttons take the tool bar's style; every smaller one
    // is a button with a menu.
    for (QToolButton* button : m_window.ribbon()->findChildren<QToolButton*>()) {
        // The icon size alone tells the large buttons from the small ones, so a ribbon button
        // given another icon size gets the compact style.
        if (button->iconSize() != QSize(ComboToolButton::largeIconSide, ComboToolButton::largeIconSide))
            button->setStyleSheet(ComboToolButton::compactStyleSheet(mode));
    }
    // Styled after the loop over the bars. Setting a style sheet replaces the earlier one, so the
    // input bar's own border and field colours hold even if it is also among those bars.
    if (parts.inputBar) {
        parts.inputBar->setStyleSheet(
            QStringLiteral("QToolBar { spacing: 5px; background:%1; border:1px solid %2; border-radius:3px; }"
                           "QMenu { font-size: 13px; }")
                .arg(QLatin1String(colours.toolbar), outline) +
            buttons +
            QStringLiteral("QLineEdit, QComboBox, QAbstractSpinBox {  background:%1; color:%2; border:1px solid %3;  "
                           "border-radius:2px; padding:1px 2px; }")
                .arg(fieldBg, fieldText, outline));
    }
    // One sheet serves the central widget and the dock tabs; Qt passes a style sheet on to child
    // widgets, so the scroll bars inside them follow without being set one by one.
    const QString scrollBars =
        QStringLiteral(
            "QScrollBar:vertical { background:%1; width:14px; margin:0; border:none; }"
            "QScrollBar:horizontal { background:%1; height:14px; margin:0; border:none; }"
            "QScrollBar::handle:vertical { background:%2; min-height:24px;  border-radius:5px; margin:2px; }"
            "QScrollBar::handle:horizontal { background:%2; min-width:24px;  border-radius:5px; margin:2px; }"
            "QScrollBar::handle:hover { background:%3; }"
            "QScrollBar::add-line, QScrollBar::sub-line { width:0; height:0;  background:none; border:none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background:%1; }")
            .arg(QLatin1String(colours.track), QLatin1String(colours.handle), QLatin1String(colours.handleHover));
    if (parts.central)
        parts.central->setStyleSheet(scrollBars);
    if (QTabWidget* tabs = parts.dockTabs) {
        tabs->setStyleSheet(scrollBars);
        // The carving list's tab has a light and a dark picture.
        const int index =
            tabs->indexOf(qobject_cast<QWidget*>(m_window.panel(QLatin1String(SideDockController::CarvListWinKey))));
        // The index is -1 when the carving list is not among the tabs, and then there is no
        // picture to change.
        if (index >= 0)
            tabs->setTabIcon(index, m_peers.carvingListTabIcon());
    }
}

// ---- The layout bar's view buttons ----

void ViewSettingsController::addFaceButtons(QToolBar* bar)
{
    // The texture button has no slot of its own for the choice: the group's actions hold the
    // marks, and updateBoardOptions reads them when one is triggered.
    QActionGroup* textureGroup = m_commands.group(CommandRegistry::Group::Texture);
    m_controls.texture = new ComboToolButton(textureGroup, nullptr);
    m_controls.texture->disableDefaultActions(QIcon());
    connect(textureGroup, &QActionGroup::triggered, this, [this] { updateBoardOptions(nullptr); });
    m_commands.grouped(textureGroup);
    bar->addWidget(m_controls.texture);

    // Makes one face button: an exclusive group of the named actions, connected to the given slot,
    // with a button over it. The group belongs to this controller, while the button has no parent
    // until the tool bar takes it over in addWidget.
    auto faces = [this](std::initializer_list<const char*> names, void (ViewSettingsController::*slot)(QAction*)) {
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        for (QAction* member : m_commands.actions(names))
            group->addAction(member);
        connect(group, &QActionGroup::triggered, this, slot);
        m_commands.grouped(group);
        auto* button = new ComboToolButton(group, nullptr);
        button->enableDefaultActions();
        return button;
    };
    m_controls.front =
        faces({"Front Face", "Front Face CW", "Front Face CCW"}, &ViewSettingsController::frontFaceSelected);
    bar->addWidget(m_controls.front);
    m_controls.rear = faces({"Rear Face", "Rear Face CW", "Rear Face CCW", "Rear Face 180"},
                            &ViewSettingsController::rearFaceSelected);
    bar->addWidget(m_controls.rear);
}

void ViewSettingsController::showViewChoices(const BoardWin* view)
{
    // Makes the buttons agree with the view that is now shown, without sending anything to it.
    if (m_controls.texture) {
        if (QAction* shown = m_commands.group(CommandRegistry::Group::Texture)->checkedAction())
            m_controls.texture->helper(shown);
    }
    if (m_controls.renderQuality && view) {
        // The reverse of the mapping in viewOptionsFromActions, with any other number shown as
        // Render Medium. The button must follow the view, because the next updateBoardOptions
        // takes the quality from the button and would otherwise give this view the previous one's.
        const int quality = view->getOptions().renderQuality;
        const char* name = quality == 1   ? "Render Best"
                           : quality == 2 ? "Render High"
                           : quality == 3 ? "Render Low"
                                          : "Render Medium";
        if (QAction* act = m_commands.action(QString::fromUtf8(name)))
            m_controls.renderQuality->setDefaultAction(act);
    }
}

void ViewSettingsController::enableViewButtons(bool plain, bool notSubEditor)
{
    // The rear face and texture buttons follow one condition, the front face and render quality
    // buttons the other. A button that has not been built yet is null and is passed over.
    for (QWidget* button : {static_cast<QWidget*>(m_controls.rear), static_cast<QWidget*>(m_controls.texture)})
        if (button)
            button->setEnabled(plain);
    for (QWidget* button : {static_cast<QWidget*>(m_controls.front), static_cast<QWidget*>(m_controls.renderQuality)})
        if (button)
            button->setEnabled(notSubEditor);
}
