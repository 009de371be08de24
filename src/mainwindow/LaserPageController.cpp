/*
 * Builds the laser page of the ribbon and carries its edits to the board of the active view and
 * its selected items. Item settings make a round trip: showLaserSettings puts a selection's record
 * into the fields and remembers it, and laserSettingsEdited reads the fields back against that
 * copy and sends a new record only when something differs. Materials live in both the library and
 * the project, and the list box shows the project's own first. Head offsets and scan lag belong to
 * Board as a whole, not to one board. createLaserControls has to run before the fields can be
 * shown or read, and m_laserUiUpdating makes the edit handlers ignore changes made while the code
 * itself fills the fields.
 */
#include "mainwindow/LaserPageController.h"

#include "board/Board.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingNode.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/LaserMaterialLib.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainFormShell.h"
#include "laser/LaserTestGrid.h"
#include "mainwindow/providers/LaserProvider.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonPage.h"
#include "views/BoardWin.h"
#include "widgets/PerMinuteLabel.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr QSize largeLaserIcon(40, 40);

// A field's value, kept when its text still shows the value (so showing
// four decimals never changes a value nobody typed) or does not parse.
float readReal(const QLineEdit* field, float old)
{
    // Example: a stored 0.123456 is shown as 0.1235. Leaving the field untouched returns 0.123456,
    // not the rounded text.
    const QString text = field->text().trimmed();
    if (text == LaserPageController::laserNumber(old))
        return old;
    bool ok = false;
    const float value = text.toFloat(&ok);
    // Words such as "nan" or "inf" can parse as numbers, so a finite value is asked for as well.
    return ok && std::isfinite(value) ? value : old;
}

// Out-of-range numbers are pulled to the nearest limit, while text that is no whole number keeps
// the old value: with limits 0 and 100, "150" gives 100, and "12.5" or an empty field gives `old`.
int readInt(const QLineEdit* field, int old, int low, int high)
{
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? std::clamp(value, low, high) : old;
}

// Line spacing and the resolution the field shows for it.
double dpiOf(float spacing)
{
    // A spacing of 0.01 in shows as 100 dpi. Zero or negative spacing shows as 0, which avoids the
    // division, and readSpacing turns that 0 back into zero spacing.
    return spacing > 0 ? 1.0 / spacing : 0.0;
}

// The inverse of dpiOf. The comparison is made on the dpi text, so a spacing of 0.003, shown as
// 333.3333, stays exactly 0.003 when the field is only passed through.
float readSpacing(const QLineEdit* field, float old)
{
    const QString text = field->text().trimmed();
    if (text == LaserPageController::laserNumber(dpiOf(old)))
        return old;
    bool ok = false;
    const float dpi = text.toFloat(&ok);
    if (!ok || !std::isfinite(dpi))
        return old;
    // Zero and negative resolutions both become a spacing of 0 instead of a division by zero.
    return dpi > 0 ? 1.0f / dpi : 0.0f;
}

// Like readReal, for the head values that Board keeps as doubles. An untouched field returns `old`
// itself, bit for bit, which the equality test in laserHeadOffsetEdited relies on.
double readHead(const QLineEdit* field, double old)
{
    const QString text = field->text().trimmed();
    if (text == LaserPageController::laserNumber(old))
        return old;
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? double(value) : old;
}

QGridLayout* buttonGrid(QWidget* holder)
{
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setSpacing(0);
    return grid;
}

// An unknown command gives a null action, and the button then stays blank instead of failing. With
// an action, the button follows its text, icon and enabled state.
QToolButton* toolButton(QAction* action, QWidget* parent)
{
    auto* button = new RibbonButton(parent);
    button->setIconSize(largeLaserIcon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (action)
        button->setDefaultAction(action);
    return button;
}

// Takes two grid columns, the label in `column` and the edit in the next one. Callers that add
// something behind the edit must use column + 2 or higher.
QLineEdit* field(QGridLayout* grid, QWidget* parent, const QString& label, int row, int column)
{
    grid->addWidget(new QLabel(label, parent), row, column);
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(60);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

// Marks the document modified without an undo step.
void markBoardChanged(Board* board)
{
    // Passes the two undo flags back as they are and sets only the third. A board without a
    // history is left unmarked.
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, true);
}

} // namespace

// Only stores its collaborators. The widgets come later from createLaserControls, which is why
// many methods test the m_laser pointers before using them.
LaserPageController::LaserPageController(MainFormShell& window, CommandRegistry& commands, Peers peers)
    : m_window(window)
    , m_commands(commands)
    , m_peers(std::move(peers))
{
}

// The readers above compare field text with this result to detect an untouched field, so whatever
// fills a real-valued field must format it here too. Another format would make each visit to the
// field look like an edit.
QString LaserPageController::laserNumber(double value)
{
    // The field holds a float: the value as one, to four places.
    return LaserTestGrid::trimmedFixed(double(float(value)), 4);
}

// Adds the groups in the order they appear on the ribbon. The page is remembered because
// applyLaserEditMode later compares it with the ribbon's current page.
void LaserPageController::createLaserControls(RibbonPage* page)
{
    // One group holding its controls in a grid inside a plain container.
    m_page = page;
    // Hands back the group and, through `holder`, an empty container. The caller fills the
    // container and then adds it to the group itself.
    auto group = [page](const char* title, QWidget** holder) {
        RibbonGroup* g = page->addGroup(tr(title));
        *holder = new QWidget(g);
        return g;
    };
    // Groups of buttons over the catalogue's actions, each in row 0.
    auto buttons = [this, &group](const char* title, std::initializer_list<const char*> names, int rowSpan) {
        QWidget* holder = nullptr;
        RibbonGroup* g = group(title, &holder);
        QGridLayout* grid = buttonGrid(holder);
        int column = 0;
        for (const char* name : names)
            grid->addWidget(toolButton(m_commands.action(QLatin1String(name)), holder), 0, column++, rowSpan, 1,
                            Qt::AlignCenter);
        g->addWidget(holder);
    };

    buttons("Fill", {"Laser Fill"}, 2);
    {
        QWidget* holder = nullptr;
        RibbonGroup* g = group("Dither", &holder);
        QGridLayout* grid = buttonGrid(holder);
        // The window keeps the group, as it keeps the actions. The kinds are
        // made unchecked and only a shown record's rule checks one.
        auto* kinds = new QActionGroup(m_window.ribbon());
        kinds->setExclusive(true);
        // Commands missing from the registry are skipped, so the action group never receives a
        // null action.
        for (const char* name : {"Raster", "Floyd-Steinberg", "Atkinson", "Ordered (Bayer)", "Burkes", "Stucki",
                                 "Sierra", "Jarvis", "Halftone"})
            if (QAction* a = m_commands.action(QLatin1String(name)))
                kinds->addAction(a);
        m_laser.dither = new ComboToolButton(kinds, holder);
        m_laser.dither->setObjectName(QStringLiteral("laserDitherButton"));
        m_laser.dither->setIconSize(largeLaserIcon);
        m_laser.dither->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Laser Dither")));
        connect(m_laser.dither, &QToolButton::triggered, this, [this](QAction* chosen) { m_peers.ditherChosen(chosen); });
        m_commands.grouped(kinds);
        grid->addWidget(m_laser.dither, 0, 0, 2, 1, Qt::AlignCenter);
        g->addWidget(holder);
    }
    buttons("Invert", {"Invert Pattern"}, 1);
    buttons("Crop", {"Crop Pattern"}, 1);
    buttons("Layers", {"Slice to Layers", "Layer Slicer", "AI Layer Slicer"}, 2);
    buttons("Etch", {"Etch"}, 2);
    buttons("Cut", {"Laser Cut"}, 2);
    buttons("Vector Group", {"Laser Vector Group"}, 2);
    {
        QWidget* holder = nullptr;
        RibbonGroup* g = group("Material", &holder);
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(4);
        grid->setAlignment(Qt::AlignTop);
        m_laser.materials = new QComboBox(holder);
        m_laser.materials->setObjectName(QStringLiteral("laserMaterialBox"));
        m_laser.materials->setMinimumWidth(160);
        grid->addWidget(m_laser.materials, 0, 0, 1, 2);
        m_laser.addMaterial = new QPushButton(tr("Add Material..."), holder);
        // The importance of the provider is tested again in updateLaserTab, so a provider
        // installed after the page was built still enables the button.
        m_laser.addMaterial->setEnabled(LaserProvider::instance() != nullptr);
        grid->addWidget(m_laser.addMaterial, 1, 0, 1, 2);
        // This signal also fires when code changes the index. updateLaserTab therefore blocks it
        // while refilling the list, and laserAddMaterial uses it on purpose to select the new
        // material.
        connect(m_laser.materials, &QComboBox::currentIndexChanged, this, &LaserPageController::laserMaterialSelected);
        connect(m_laser.addMaterial, &QPushButton::clicked, this, &LaserPageController::laserAddMaterial);
        g->addWidget(holder);
    }
    buttons("Test", {"Material Test", "Use Settings"}, 2);
    {
        QWidget* holder = nullptr;
        RibbonGroup* g = group("Head Offset", &holder);
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setSpacing(4);
        grid->setAlignment(Qt::AlignTop);
        m_laser.beside = field(grid, holder, tr("Beside (in)"), 0, 0);
        m_laser.behind = field(grid, holder, tr("Behind (in)"), 1, 0);
        m_laser.scanLag = field(grid, holder, tr("Scan lag (ms)"), 2, 0);
        m_laser.beside->setToolTip(
            tr("How far the laser sits to the SIDE of the spindle, across the board.\n"
               "Increase it to move the burn further from the spindle's position.\n"
               "Only used when the project also runs the router; a laser-only job\n"
               "sets its origin with the laser itself."));
        m_laser.behind->setToolTip(
            tr("How far the laser sits BEHIND the spindle, along the board.\n"
               "Increase it to move the burn further behind the spindle's position.\n"
               "Only used when the project also runs the router."));
        // Worked example of the formula: a zigzag 0.02 in wide burnt at 5 ips gives 0.02 / 5 x
        // 1000 / 2 = 2 ms. The halving is there because neighbouring rows miss in opposite
        // directions, so the visible width is twice the miss of one row.
        m_laser.scanLag->setToolTip(
            tr("How long after the command the beam actually marks.\n"
               "A raster reverses every row, so this lag lands the burn ahead of\n"
               "where it was asked for, in opposite directions on alternating rows --\n"
               "a herringbone under a dither, lines along the scan in a fill.\n"
               "The miss is lag x speed, so measure it once and it holds at any speed.\n"
               "To measure: burn a solid block, look at the width of the zigzag, and\n"
               "set this to (that width in inches) / (speed in ips) x 1000 / 2.\n"
               "0 turns the correction off."));
        // The signal also comes when Return is pressed without a change, so the handler compares
        // the values before it stores anything.
        for (QLineEdit* edit : {m_laser.beside, m_laser.behind, m_laser.scanLag})
            connect(edit, &QLineEdit::editingFinished, this, &LaserPageController::laserHeadOffsetEdited);
        g->addWidget(holder);
    }
    {
        QWidget* holder = nullptr;
        RibbonGroup* g = group("Settings", &holder);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(4, 2, 4, 2);
        box->setSpacing(2);
        box->setAlignment(Qt::AlignTop);
        box->addWidget(makeLaserSettingsPages(holder));
        g->addWidget(holder);
    }

    // Both calls need the widgets made above. The second one opens the page on the hint, with the
    // settings pages disabled until a selection offers laser settings.
    fillLaserHeadEntries();
    showLaserSettings(nullptr);
}

// The order in which pages are added is a contract with showLaserSettings, which selects them by
// number: 0 the hint, 1 raster, 2 etch, 3 cut. A new page belongs at the end, or the numbers there
// must change too.
QWidget* LaserPageController::makeLaserSettingsPages(QWidget* parent)
{
    m_laser.pages = new QStackedWidget(parent);
    m_laser.pages->setObjectName(QStringLiteral("laserSettingsPages"));

    auto* none = new QWidget;
    auto* noneBox = new QVBoxLayout(none);
    noneBox->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(tr("Select an item to set\nits laser settings."), none);
    hint->setEnabled(false);
    noneBox->addWidget(hint);
    noneBox->addStretch();
    m_laser.pages->addWidget(none);

    // The page is made without a parent, and the stacked widget takes ownership when it is added.
    // Each call points the caller's `grid` at the new page's layout, so a page's fields must be
    // added before the next page is made.
    auto page = [this](QGridLayout** grid) {
        auto* w = new QWidget;
        *grid = new QGridLayout(w);
        (*grid)->setContentsMargins(0, 0, 0, 0);
        (*grid)->setSpacing(4);
        m_laser.pages->addWidget(w);
        return w;
    };
    // The label in column 2 is tied to the edit it stands behind, so the edit has to be made
    // first.
    auto speed = [](QGridLayout* grid, QWidget* w, const QString& label, int row) {
        QLineEdit* edit = field(grid, w, label, row, 0);
        grid->addWidget(makePerMinuteLabel(edit, false), row, 2);
        return edit;
    };

    QGridLayout* grid = nullptr;
    QWidget* raster = page(&grid);
    m_laser.rasterPower = field(grid, raster, tr("Power (%)"), 0, 0);
    m_laser.rasterSpeed = speed(grid, raster, tr("Speed (ips)"), 1);
    m_laser.resolution = field(grid, raster, tr("Resolution (dpi)"), 2, 0);
    m_laser.rasterPasses = field(grid, raster, tr("Passes"), 0, 4);
    m_laser.focusDepth = field(grid, raster, tr("Focus depth (in)"), 1, 4);
    m_laser.overscan = field(grid, raster, tr("Overscan (in)"), 2, 4);
    // The left fields use columns 0 to 2 and the right ones start at 4, so the empty column 3
    // serves as the gap between them.
    grid->setColumnMinimumWidth(3, 12);

    QWidget* etch = page(&grid);
    m_laser.etchPower = field(grid, etch, tr("Power (%)"), 0, 0);
    m_laser.etchSpeed = speed(grid, etch, tr("Speed (ips)"), 1);

    QWidget* cut = page(&grid);
    m_laser.cutPower = field(grid, cut, tr("Power (%)"), 0, 0);
    m_laser.cutSpeed = speed(grid, cut, tr("Speed (ips)"), 1);
    m_laser.cutPasses = field(grid, cut, tr("Passes"), 2, 0);

    // One handler serves every field on the three pages, because it reads all of them at each edit
    // whichever one changed.
    for (QLineEdit* edit : {m_laser.etchPower, m_laser.etchSpeed, m_laser.cutPower, m_laser.cutSpeed,
                            m_laser.cutPasses, m_laser.rasterPower, m_laser.rasterSpeed, m_laser.resolution,
                            m_laser.rasterPasses, m_laser.focusDepth, m_laser.overscan})
        connect(edit, &QLineEdit::editingFinished, this, &LaserPageController::laserSettingsEdited);
    m_laser.pages->setCurrentIndex(0);
    return m_laser.pages;
}

// Looked up at each call and not cached, since the active view can change between commands. Null
// without an active view, or when the view has no board, so callers must test it.
Board* LaserPageController::laserBoard() const
{
    BoardWin* view = m_window.activeView();
    return view ? view->board() : nullptr;
}

void LaserPageController::fillLaserHeadEntries()
{
    if (!m_laser.beside || !m_laser.behind)
        return;
    // The earlier state is put back at the end instead of false, so a call made during another
    // update does not end that update's protection early.
    const bool was = m_laserUiUpdating;
    m_laserUiUpdating = true;
    // The names cross the axes: "beside" is the Y offset and "behind" is the X offset.
    // laserHeadOffsetEdited reads them back with the same pairing.
    m_laser.beside->setText(laserNumber(Board::laserHeadYOffset()));
    m_laser.behind->setText(laserNumber(Board::laserHeadXOffset()));
    if (m_laser.scanLag)
        m_laser.scanLag->setText(laserNumber(Board::laserScanLag()));
    m_laserUiUpdating = was;
}

// Refreshes the page for a board. A board without a material first receives the last used one from
// the library, so that the list built afterwards can already show it as the project's. Without a
// board the list keeps its old entries.
void LaserPageController::updateLaserTab(Board* board)
{
    fillLaserHeadEntries();
    if (m_laser.addMaterial)
        m_laser.addMaterial->setEnabled(LaserProvider::instance() != nullptr);
    if (!board || !m_laser.materials)
        return;
    const QList<LaserMaterial> library = LaserMaterialLib::all();
    if (board->laserMaterial().name.isEmpty()) {
        // Only a default: the project is not marked modified for it.
        const QString last = LaserMaterialLib::lastUsedName();
        if (!last.isEmpty()) {
            for (const LaserMaterial& m : library) {
                // Names are compared without regard to case, and the first match wins. When the
                // remembered name is no longer in the library, the board stays without a material.
                if (m.name.compare(last, Qt::CaseInsensitive) != 0)
                    continue;
                LaserMaterial copy = m;
                // The flag is set on a copy, so the library's own entry is not marked as belonging
                // to a project.
                copy.project = true;
                board->setLaserMaterial(copy);
                board->updateLaserBits();
                break;
            }
        }
    }

    QComboBox* list = m_laser.materials;
    // Clearing and refilling would otherwise run laserMaterialSelected, which gives the board a
    // material and marks the document modified merely for showing the page.
    const bool blocked = list->blockSignals(true);
    list->clear();
    // The item data tells the sources apart: -1 is the project's material, and 0 and up is a
    // position in the library. currentLaserMaterial decodes it.
    if (!board->laserMaterial().name.isEmpty())
        list->addItem(board->laserMaterial().name + tr(" (Project)"), -1);
    for (int i = 0; i < library.size(); ++i)
        list->addItem(library[i].name, i);
    // The first row is the project's material when it has one, otherwise the first of the library.
    list->setCurrentIndex(0);
    list->blockSignals(blocked);
}

// Resolves the chosen row to a material. An empty name in the result means that there is none, and
// callers test for that.
LaserMaterial LaserPageController::currentLaserMaterial() const
{
    Board* board = laserBoard();
    const QList<LaserMaterial> library = LaserMaterialLib::all();
    if (m_laser.materials && m_laser.materials->currentIndex() >= 0) {
        const int data = m_laser.materials->currentData().toInt();
        if (data < 0)
            return board ? board->laserMaterial() : LaserMaterial();
        // The library is read afresh here, so a position stored when the list was filled may lie
        // beyond its present end. Such a row falls through to the choice below.
        if (data < library.size())
            return library[data];
    }
    // Without a usable row the project's material comes first, then the library's first entry,
    // then an empty material.
    if (!board || board->laserMaterial().name.isEmpty())
        return library.isEmpty() ? LaserMaterial() : library.first();
    return board->laserMaterial();
}

void LaserPageController::giveLaserMaterial(Board* board, LaserMaterial material)
{
    // The parameter is a copy, so the caller's material keeps its own flag. Drawing is left to the
    // callers, which follow with setDirty and render.
    material.project = true;
    board->setLaserMaterial(material);
    // The project keeps its material, but the board records no undo step
    // for it: mark the document modified so that closing asks to save.
    markBoardChanged(board);
}

// The index serves only to reject -1, which means no row is selected. The material itself is
// resolved through the row's data.
void LaserPageController::laserMaterialSelected(int index)
{
    Board* board = laserBoard();
    if (index < 0 || !m_laser.materials || !board)
        return;
    const LaserMaterial material = currentLaserMaterial();
    if (material.name.isEmpty())
        return;
    // The remembered name is what updateLaserTab offers to the next board that has no material.
    LaserMaterialLib::setLastUsedName(material.name);
    giveLaserMaterial(board, material);
    board->setDirty();
    board->render(false, true);
}

// Starts the dialog from the material now chosen, saves the result to the library and, with a
// board open, makes it the project's material as well.
void LaserPageController::laserAddMaterial()
{
    LaserProvider* provider = LaserProvider::instance();
    if (!provider)
        return;
    LaserMaterial material = currentLaserMaterial();
    if (material.name.isEmpty())
        material = LaserMaterial();
    // The dialog is owned here and must outlive its run, because the provider reads the result
    // from it after it has closed. Every return path deletes it.
    std::unique_ptr<QDialog> dialog(provider->makeMaterialDialog(material, m_window.ribbon()));
    if (!dialog || Prompts::instance().dialog(dialog.get(), QStringLiteral("LaserMaterialDialog")) != QDialog::Accepted)
        return;
    material = provider->dialogMaterial(dialog.get());
    LaserMaterialLib::save(material);
    if (Board* board = laserBoard()) {
        giveLaserMaterial(board, material);
        // Must follow giveLaserMaterial, so that the refilled list shows the new material in the
        // project's row and also contains the library entry searched for below.
        updateLaserTab(board);
        board->setDirty();
        board->render(false, true);
    }
    if (m_laser.materials) {
        // Matches the whole displayed text. The project's row carries a suffix, so for a material
        // "Oak" the search passes over "Oak (Project)" and finds the library's "Oak". Selecting
        // that row runs laserMaterialSelected, which also records the name as last used.
        const int found = m_laser.materials->findData(material.name, Qt::DisplayRole,
                                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            m_laser.materials->setCurrentIndex(found);
    }
}

// Builds a test pattern either on a new board or on the active one, as the dialog chooses. An
// active board is needed in both cases, since a new board takes its machine, units and measure
// system from it.
void LaserPageController::laserTestGrid()
{
    const QString title = tr("Laser Material Test");
    auto warn = [this, &title](const QString& text) {
        Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), title, text, {tr("Ok")});
    };
    BoardWin* view = m_window.activeView();
    Board* active = view ? view->board() : nullptr;
    LaserProvider* provider = LaserProvider::instance();
    if (!provider)
        return;
    if (!active || !(active->laser || active->isTarvish2())) {
        warn(tr("Open a laser project first -- the test needs to know which machine it is for."));
        return;
    }
    const LaserMaterial material = currentLaserMaterial();
    std::unique_ptr<QDialog> dialog(provider->makeTestDialog(material, m_window.ribbon()));
    if (!dialog || Prompts::instance().dialog(dialog.get(), QStringLiteral("LaserTestDialog")) != QDialog::Accepted)
        return;

    // Owns the new board until it is handed to its tab, so the early returns delete it. It stays
    // empty when the test goes onto the active board.
    std::unique_ptr<Board> made;
    if (provider->testWantsNewBoard(dialog.get())) {
        double width = 0, height = 0;
        provider->testSize(dialog.get(), material, &width, &height);
        // Written as negated comparisons so that a size that is not a number is refused too. A
        // test 16 in high is refused because the limit is 15.5.
        if (!(width <= 144) || !(height <= 15.5)) {
            warn(tr("That test needs a board %1\" x %2\", which is bigger than the machine takes.  Use fewer "
                    "steps or smaller cells.")
                     .arg(width, 0, 'f', 2)
                     .arg(height, 0, 'f', 2));
            return;
        }
        // Small tests still get a board of at least 6 by 1.75 in: one needing 3 by 1 in is made 6
        // by 1.75.
        width = std::max(width, 6.0);
        height = std::max(height, 1.75);
        // Units per inch, by which the inch sizes are multiplied. On a metric board with upm 100
        // this is 254, so a width of 6 in becomes 1524 units.
        const double u = active->isMetric() ? active->upm * 2.54 : active->upm;
        // The material's thickness in inches, or the active board's depth converted to inches when
        // the material has none. The limits then apply to either, so a 0.05 in sheet gives a board
        // 0.125 in thick.
        double t = material.thickness > 0 ? material.thickness : active->faceDepthUnits(0) / u;
        t = std::clamp(t, 0.125, 5.0);
        // Each size is rounded up to whole units, so the board is never smaller than the size
        // worked out above.
        made = std::make_unique<Board>(active->upm, int(std::ceil(width * u)), int(std::ceil(height * u)),
                                       int(std::ceil(t * u)), active->measureSystem, QString(), false, false, false,
                                       false);
        made->machineTarget = active->machineTarget;
        made->setLaser(true);
        if (!material.name.isEmpty()) {
            LaserMaterial own = material;
            own.project = true;
            made->setLaserMaterial(own);
        }
    }
    // From here both cases share one path. The new board has its machine, laser flag and material
    // by now, so buildTest finds it fully set up.
    Board* target = made ? made.get() : active;
    if (!provider->buildTest(dialog.get(), target, material)) {
        made.reset();
        warn(tr("Could not build the test."));
        return;
    }
    if (made) {
        // release() gives up ownership, so the board belongs to the callee from here on.
        m_peers.openRenderedBoard(made.release());
        return;
    }
    // `view` cannot be null here, because `active` was taken from it.
    active->setDirty();
    active->render(false, true);
    view->update(false);
}

// Takes the settings of a single selected item and either sends them to the selection or stores
// them in a material, as the dialog chooses.
void LaserPageController::laserUseSettings()
{
    Board* board = laserBoard();
    LaserProvider* provider = LaserProvider::instance();
    if (!board || !provider)
        return;
    const LaserMaterial material = currentLaserMaterial();
    int count = 0;
    LaserSettings first;
    // The selection may lie on any face, so all are searched. Groups, and carvings without a laser
    // operation, do not count.
    for (int face = 0; face < Board::FaceCount; ++face) {
        CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            if (node->type != CarvingNode::CarvingNodeType)
                continue;
            auto* carving = static_cast<Carving*>(node);
            const int op = carving->laserOp();
            if (op == LaserSettings::None)
                continue;
            LaserSettings s = node->effectiveLaserSettings();
            // An item whose effective settings name no operation runs on the material's defaults,
            // so those are filled in for the operation the carving reports.
            if (s.op == LaserSettings::None)
                s = LaserSettings::fromMaterial(material, LaserSettings::Op(op));
            // Only the first item's settings are kept, but counting goes on, because anything
            // other than exactly one item is refused below.
            if (count++ == 0)
                first = s;
        }
    }
    if (count != 1) {
        Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), tr("Use Settings"),
                                count == 0 ? tr("Select the square whose settings you want to keep.")
                                           : tr("Those items run different settings.  Select just the one you want."),
                                {tr("Ok")});
        return;
    }
    std::unique_ptr<QDialog> dialog(provider->makeUseSettingsDialog(first, material, m_window.ribbon()));
    if (!dialog ||
        Prompts::instance().dialog(dialog.get(), QStringLiteral("LaserUseSettingsDialog")) != QDialog::Accepted)
        return;
    // Target 1 writes the settings to the selection as its own and leaves both library and project
    // material alone. Any other target goes on to update a material.
    if (provider->useSettingsTarget(dialog.get()) == 1) {
        CarvingInfo info;
        info.laser.set = true;
        info.laser.value = first;
        m_window.sendSelectionRecord(&info, false);
        return;
    }
    // Starts from the complete current material, so whatever the chosen item does not cover is
    // carried over.
    LaserMaterial saved = material;
    // A material without a name would be kept by neither the library nor the project.
    const QString name = provider->useSettingsMaterialName(dialog.get());
    // An empty name from the dialog keeps the current material's name, so the save goes under that
    // one.
    if (!name.isEmpty())
        saved.name = name;
    if (saved.name.isEmpty())
        return;
    QByteArray photo;
    QString photoName;
    if (provider->useSettingsPhoto(dialog.get(), &photo, &photoName)) {
        saved.photo = photo;
        saved.photoName = photoName;
    }
    // Copies only the part that belongs to the item's operation. Keeping a cut square's settings
    // changes the cut values and passes and leaves etch and raster as they were.
    switch (first.op) {
    case LaserSettings::Cut:
        saved.cut = first.cut;
        saved.cutPasses = first.cutPasses;
        break;
    case LaserSettings::Etch:
        saved.etch = first.etch;
        break;
    default:
        saved.raster = first.raster;
        saved.stepOver = first.stepOver;
        saved.rasterPasses = first.rasterPasses;
        saved.focusDepth = first.focusDepth;
        saved.overscan = first.overscan;
        break;
    }
    LaserMaterialLib::save(saved);
    // The project gets the material before the list is refilled, so the project's row already
    // shows the new name.
    giveLaserMaterial(board, saved);
    updateLaserTab(board);
    board->setDirty();
    board->render(false, true);
}

// Shows a selection's laser record, or the hint when there is none or it offers no laser settings.
// What it stores in m_shownLaserSettings is the baseline that laserSettingsEdited compares with,
// so the fields and that copy must be set together.
void LaserPageController::showLaserSettings(const CarvingInfo* info)
{
    if (!m_laser.pages)
        return;
    m_laserUiUpdating = true;
    int page = 0;
    QString tip;
    bool enabled = false;
    if (info && info->laser.offered) {
        m_shownLaserSettings = info->laser.value;
        switch (m_shownLaserSettings.op) {
        case LaserSettings::Cut:
            page = 3;
            tip = tr("Cutting settings for the selection");
            break;
        case LaserSettings::Etch:
            page = 2;
            tip = tr("Etching settings for the selection");
            break;
        case LaserSettings::Raster:
            page = 1;
            tip = tr("Rastering settings for the selection");
            break;
        default:
            break;
        }
        // Mixed settings take precedence over the plain group message, and the wording then
        // depends on whether they come from the group.
        if (info->laser.mixed)
            tip = info->laserInherited
                      ? tr("This group runs more than one set of settings; these are the first one's.  Select a "
                           "single item to change it, or to use it.")
                      : tr("The selection runs more than one set of settings; these are the first one's, and an "
                           "edit applies to all of them.");
        else if (info->laserInherited)
            tip = tr("These settings come from the group this is in, and apply to everything in it.  Select the "
                     "group to change them.");
        // Inherited settings are shown but cannot be edited here; they have to be changed on the
        // group. Mixed ones remain editable, and an edit then goes to the whole selection.
        enabled = page > 0 && !info->laserInherited;
    } else {
        m_shownLaserSettings = LaserSettings();
        tip = tr("Select an item to set its laser settings.");
    }

    // Fills the fields of all pages, not just the visible one. laserSettingsEdited reads every
    // field, so stale text on a hidden page would be taken for an edit.
    const LaserSettings& s = m_shownLaserSettings;
    m_laser.etchPower->setText(QString::number(s.etch.power));
    m_laser.etchSpeed->setText(laserNumber(s.etch.speed));
    m_laser.cutPower->setText(QString::number(s.cut.power));
    m_laser.cutSpeed->setText(laserNumber(s.cut.speed));
    m_laser.cutPasses->setText(QString::number(s.cutPasses));
    m_laser.rasterPower->setText(QString::number(s.raster.power));
    m_laser.rasterSpeed->setText(laserNumber(s.raster.speed));
    m_laser.resolution->setText(laserNumber(dpiOf(s.stepOver)));
    m_laser.rasterPasses->setText(QString::number(s.rasterPasses));
    m_laser.focusDepth->setText(laserNumber(s.focusDepth));
    m_laser.overscan->setText(laserNumber(s.overscan));

    m_laser.pages->setCurrentIndex(page);
    // Starts at 1 because the hint on page 0 is not part of the enabling.
    for (int i = 1; i < m_laser.pages->count(); ++i)
        m_laser.pages->widget(i)->setEnabled(enabled);
    m_laser.pages->setToolTip(tip);
    m_laserUiUpdating = false;
}

// Turns the fields into a record for the selection. Does nothing while the fields are being
// filled, without a board, or when the shown record has no operation, as with the hint page.
void LaserPageController::laserSettingsEdited()
{
    if (m_laserUiUpdating || !laserBoard() || m_shownLaserSettings.op == LaserSettings::None || !m_laser.pages)
        return;
    // Starts from the shown record, so the operation and anything without a field pass through
    // unchanged.
    LaserSettings s = m_shownLaserSettings;
    s.etch.power = readInt(m_laser.etchPower, s.etch.power, 0, 100);
    s.etch.speed = readReal(m_laser.etchSpeed, s.etch.speed);
    s.cut.power = readInt(m_laser.cutPower, s.cut.power, 0, 100);
    s.cut.speed = readReal(m_laser.cutSpeed, s.cut.speed);
    // At least one pass is kept: typing 0 gives 1. The same holds for the raster passes below.
    s.cutPasses = readInt(m_laser.cutPasses, s.cutPasses, 1, 999);
    s.raster.power = readInt(m_laser.rasterPower, s.raster.power, 0, 100);
    s.raster.speed = readReal(m_laser.rasterSpeed, s.raster.speed);
    s.stepOver = readSpacing(m_laser.resolution, s.stepOver);
    s.rasterPasses = readInt(m_laser.rasterPasses, s.rasterPasses, 1, 999);
    s.focusDepth = readReal(m_laser.focusDepth, s.focusDepth);
    s.overscan = readReal(m_laser.overscan, s.overscan);
    // Leaving a field unchanged ends here, so it sends nothing to the selection.
    if (s.identicalTo(m_shownLaserSettings))
        return;
    // The new baseline is set before sending, so a further editingFinished with the same text
    // finds no difference and does not send the record twice.
    m_shownLaserSettings = s;
    CarvingInfo info;
    // Only the laser part is marked as set, so the record carries no other change for the
    // selection.
    info.laser.set = true;
    info.laser.value = s;
    m_window.sendSelectionRecord(&info, false);
}

// Stores the head offsets and scan lag, which are static in Board and so shared by all boards.
// Only the active board is rendered again here.
void LaserPageController::laserHeadOffsetEdited()
{
    if (m_laserUiUpdating || !m_laser.beside || !m_laser.behind || !m_laser.scanLag)
        return;
    const double oldX = Board::laserHeadXOffset();
    const double oldY = Board::laserHeadYOffset();
    const double oldLag = Board::laserScanLag();
    const double beside = readHead(m_laser.beside, oldY);
    const double behind = readHead(m_laser.behind, oldX);
    const double lag = readHead(m_laser.scanLag, oldLag);
    // Exact comparison of doubles works here because readHead returns the old value itself for an
    // untouched field.
    if (behind == oldX && beside == oldY && lag == oldLag)
        return;
    Board::setLaserHeadOffsets(behind, beside);
    Board::setLaserScanLag(lag);
    qInfo("laser head offset set to x %.3f\" y %.3f\", scan lag %.3f ms", behind, beside, Board::laserScanLag());
    // Shows what Board now holds, in the standard format, in place of the text as it was typed.
    fillLaserHeadEntries();
    if (Board* board = laserBoard()) {
        board->setDirty();
        board->render(false, false);
    }
}

// Switching the fill off sends only the region flag and leaves depth, bit and feather as they are.
// Switching it on also gives the selection a raster's depth and bit and removes its feather,
// provided a board is open.
void LaserPageController::laserFillToggled(bool on)
{
    CarvingInfo info;
    info.region.set = true;
    info.region.value = on;
    if (Board* board = laserBoard(); on && board) {
        info.depth.set = true;
        // A tenth of an inch in whole units, rounded down: 254 units per inch give 25.
        info.depth.value = std::floor(double(board->unitsPerInch()) * 0.1);
        if (Bit* bit = Board::rasteringBit()) {
            info.bit.set = true;
            info.bit.value = bit;
        }
        info.feather.set = true;
        // The feather is marked as set but absent, which makes the record carry its removal
        // instead of leaving it out.
        info.hasFeather = false;
        info.feather.value = 0;
    }
    m_window.sendSelectionRecord(&info, false);
}

// Makes the selection a shallow etch, 0.1 in deep. Pierce is explicitly switched off, so an item
// that laserCutTriggered made a through cut stops being one.
void LaserPageController::laserEtchTriggered()
{
    Board* board = laserBoard();
    if (!board)
        return;
    CarvingInfo info;
    info.depth.set = true;
    info.depth.value = std::floor(double(board->unitsPerInch()) * 0.1);
    info.pierce.set = true;
    info.pierce.value = false;
    if (Bit* bit = Board::etchingBit()) {
        info.bit.set = true;
        info.bit.value = bit;
    }
    m_window.sendSelectionRecord(&info, false);
}

// Makes the selection a through cut and derives the depth per pass from the material's number of
// passes. Without a usable material the pass depths are left out of the record.
void LaserPageController::laserCutTriggered()
{
    Board* board = laserBoard();
    if (!board)
        return;
    CarvingInfo info;
    info.pierce.set = true;
    info.pierce.value = true;
    LaserMaterial material = board->laserMaterial();
    // A project without its own material borrows the library's first entry for the pass count; the
    // board itself is not given that material.
    if (material.name.isEmpty()) {
        const QList<LaserMaterial> library = LaserMaterialLib::all();
        if (!library.isEmpty())
            material = library.first();
    }
    const double upi = board->unitsPerInch();
    if (!material.name.isEmpty() && material.cutPasses > 0 && upi > 0) {
        // Board depth divided by the passes, rounded up so that the passes reach the full depth:
        // 250 units in 3 passes give 83.33, hence 84, and 3 x 84 covers 250. The tiny subtraction
        // keeps an exact 100 from becoming 101 through floating-point error.
        const double pass = std::ceil(board->faceDepthUnits(0) / upi / material.cutPasses * upi - 1e-9);
        info.cutMaxPassDepth.set = true;
        info.cutMaxPassDepth.value = pass;
        // Cut and rout passes get the same limit.
        info.routMaxPassDepth.set = true;
        info.routMaxPassDepth.value = pass;
    }
    info.cleanPass.set = true;
    info.cleanPass.value = false;
    if (Bit* bit = Board::cuttingBit()) {
        info.bit.set = true;
        info.bit.value = bit;
    }
    m_window.sendSelectionRecord(&info, false);
}

// Groups the selection through the editor first, then gives raster settings from the current
// material to the selected vector groups on any face.
void LaserPageController::makeLaserVectorGroup()
{
    if (auto* editor = qobject_cast<BoardEditor*>(m_window.activeView()))
        editor->makeVectorGroup();
    Board* board = laserBoard();
    if (!board)
        return;
    const LaserSettings s = LaserSettings::fromMaterial(currentLaserMaterial(), LaserSettings::Raster);
    bool given = false;
    for (int face = 0; face < Board::FaceCount; ++face) {
        CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            if (node->type != CarvingNode::GroupNodeType || !dynamic_cast<CarvingVectorGroup*>(node))
                continue;
            // A group with settings of its own keeps them, so running the command again does not
            // overwrite them.
            if (node->laserSettings.op != LaserSettings::None)
                continue;
            node->setLaserSettings(s, false);
            given = true;
        }
    }
    // With no group changed, the document is neither marked modified nor rendered again here.
    if (!given)
        return;
    board->updateLaserBits();
    markBoardChanged(board);
    board->setDirty();
    board->render(false, true);
}

// Runs only when the active view is a BoardEditor. The cast gives null for any other view, or for
// none, and the command then does nothing.
void LaserPageController::laserSliceTriggered()
{
    if (auto* view = qobject_cast<BoardEditor*>(m_window.activeView()))
        view->sliceToLayers();
}

void LaserPageController::layerSlicerTriggered()
{
    if (auto* view = qobject_cast<BoardEditor*>(m_window.activeView()))
        view->runLayerSlicer();
}

// Brings the board's laser edit mode in line with its kind and the ribbon. A laser board is always
// in the mode; another board is in it only when isTarvish2 holds and the laser page is the current
// one.
void LaserPageController::applyLaserEditMode(Board* board)
{
    if (!board)
        return;
    bool wanted = true;
    if (!board->laser) {
        RibbonBar* bar = m_window.ribbon()->ribbonBar();
        wanted = board->isTarvish2() && m_page && bar->page(bar->currentPageIndex()) == m_page;
    }
    // Stops when the mode is already right, which spares the view an update at each page change.
    if (wanted == board->inLaserEditMode())
        return;
    board->setLaserEditMode(wanted);
    if (BoardWin* view = m_window.activeView())
        view->update(false);
}

// The index is not needed, because applyLaserEditMode asks the ribbon for its current page itself.
void LaserPageController::ribbonPageChanged(int)
{
    applyLaserEditMode(laserBoard());
}
