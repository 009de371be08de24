// The Board Setup page's first groups (size, tiling, rotary size, machine
// target, colour and finish), what they show of the board in front, their
// edits, and the tiling dialog with "Make Boards".
#include "mainwindow/BoardSetupController.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "geometry/Quaternion.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/CarvingPropertyParts.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/providers/TilingPanelProvider.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonPage.h"
#include "views/BoardWin.h"
#include "widgets/FieldWidth.h"
#include "widgets/Units.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using BoardEntry::CmPerInch;
using BoardEntry::MinLength;
using BoardEntry::MinThickness;
using BoardEntry::number;

const char* const InvalidEntryStyle = "background-color:#F0C000; color:black; border:none;";
const char* const BadSkinStyle = "background-color:#C0392B; color:white;";
constexpr MessageID CustomBoardMessage = 36;
constexpr MessageID BoardTooLargeMessage = 73;
constexpr MessageID BlankTooLargeMessage = 75;

// A typed size in board units as an int: rounded (plus a half, then cut) or
// cut, saturating so that absurd entries cannot overflow.
int toUnits(double value, bool round)
{
    // NaN is the one value unequal to itself. It has to leave here, since it would pass both range
    // tests below and converting it to int is undefined.
    if (!(value == value))
        return 0;
    if (round)
        value += 0.5;
    // The range is tested after the half is added and before the cast, because casting a double
    // outside int's range is undefined. An entry such as 1e300 comes out as INT_MAX and is then
    // caught by the size limit in updateBoardDimensions.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// Hands back two things: the grid as the result and, through `holder`, the widget it lies in. The
// caller fills the grid, parents its controls to the holder and then adds the holder to the group
// itself.
QGridLayout* groupGrid(RibbonGroup* group, QWidget** holder)
{
    *holder = new QWidget(group);
    auto* grid = new QGridLayout(*holder);
    grid->setContentsMargins(5, 2, 5, 0);
    grid->setAlignment(Qt::AlignCenter);
    return grid;
}

// An entry as wide as the widest value it shows, and no wider: the page is
// short of room.
QLineEdit* sizeEntry(QWidget* parent, const char* widest = BoardEntry::widestNumber)
{
    auto* entry = new QLineEdit(parent);
    FieldWidth::fit(entry, QLatin1String(widest), true);
    return entry;
}

// The texture images offered for the board's surface and core: every
// ".jpg" file of the wood folders, as checkable actions of one group. They
// are pictures to pick, not commands: made enabled, never withdrawn.
QActionGroup* textureActions(QObject* owner)
{
    // Each call builds a group of its own, so the surface button and the core button have separate
    // sets of actions and picking a texture in one leaves the other's choice alone.
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    for (const QString& folder : TykSettings::woodDirs()) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
            if (!name.endsWith(QLatin1String(".jpg")))
                continue;
            auto* texture = new QAction(QIcon(dir.filePath(name)), name, group);
            // The bare file name, without its folder, is the key: setFinishControls compares it
            // with the board's texture names and setBoardDefaults stores it as the default.
            texture->setData(name);
            texture->setCheckable(true);
            texture->setIconVisibleInMenu(true);
        }
    }
    return group;
}

} // namespace

// The controls are not made here. Until createBoardSetupControls has run, the pointers in m_setup
// serve as the test for a built page, which is why later methods check c.length, c.rotaryLength or
// c.finish before they touch anything.
BoardSetupController::BoardSetupController(MainFormShell& window, CommandRegistry& commands,
                                           LaserPageController& laserPage, BoardHost& boardHost, Peers peers)
    : m_window(window), m_commands(commands), m_laserPage(laserPage), m_boardHost(boardHost),
      m_peers(std::move(peers))
{
}

// ---- Building the page ----

void BoardSetupController::createBoardSetupControls(RibbonPage* page)
{
    // A reference, not a copy: the assignments through `c` below fill the member that the other
    // methods read.
    SetupControls& c = m_setup;
    QWidget* holder = nullptr;

    // Board Dimensions: the entries on the left, units and Apply on the right.
    c.boardGroup = page->addGroup(tr("Board Dimensions"));
    {
        QGridLayout* grid = groupGrid(c.boardGroup, &holder);
        grid->setSpacing(1);
        const char* const labels[] = {"Length", "Width", "Thickness"};
        // Addresses of the member pointers, so that the loop can both create the entries and store
        // them in m_setup. The order must match the labels above.
        QLineEdit** entries[] = {&c.length, &c.width, &c.thickness};
        for (int row = 0; row < 3; ++row) {
            grid->addWidget(new QLabel(tr(labels[row]), holder), row, 0);
            *entries[row] = sizeEntry(holder);
            grid->addWidget(*entries[row], row, 1);
        }
        c.inches = new QRadioButton(tr("In."), holder);
        c.cm = new QRadioButton(tr("cm."), holder);
        c.apply = new QPushButton(tr("Apply"), holder);
        grid->addWidget(c.inches, 0, 2);
        grid->addWidget(c.cm, 1, 2);
        grid->addWidget(c.apply, 2, 2);
        c.boardGroup->addWidget(holder, true);
        // textEdited comes from typing and not from setText, so showBoardSize and convertEntries
        // can write into the entries without setting off these checks.
        connect(c.length, &QLineEdit::textEdited, this, &BoardSetupController::validateNewBoardLength);
        connect(c.width, &QLineEdit::textEdited, this, &BoardSetupController::validateNewBoardWidth);
        connect(c.thickness, &QLineEdit::textEdited, this, &BoardSetupController::validateNewBoardThickness);
        connect(c.inches, &QRadioButton::toggled, this, &BoardSetupController::validateBoardSize);
        // Connected to the inches button alone: its toggled signal carries true when inches are
        // chosen and false when they are left, so this one connection reports both directions.
        connect(c.inches, &QRadioButton::toggled, this, &BoardSetupController::unitsChanged);
        connect(c.cm, &QRadioButton::toggled, this, &BoardSetupController::validateBoardSize);
        connect(c.apply, &QPushButton::clicked, this, &BoardSetupController::updateBoardDimensions);
    }

    RibbonGroup* tiling = page->addGroup(tr("Tiling"));
    {
        auto* split = new QAction(ActionIcons::icon(QStringLiteral(":/Tiling")), QString(), m_window.ribbon());
        split->setToolTip(tr("Split a wide project into machine-width boards carved as separate pieces (butt-joint seams)"));
        connect(split, &QAction::triggered, this, &BoardSetupController::editTiling);
        c.tiling = tiling->addAction(split, true);
        // The dialog hosts the tiling panel of a higher layer: no panel, no dialog.
        m_commands.adopt("#tiling", split);
    }

    // Rotary Dimensions: the same arrangement for a turned blank; hidden
    // until a rotary or fourth-axis board is shown.
    c.rotaryGroup = page->addGroup(tr("Rotary Dimensions"));
    {
        QGridLayout* grid = groupGrid(c.rotaryGroup, &holder);
        grid->setSpacing(3);
        // Built from the style's name, so the proxy gets a base style of its own; handing it the
        // application's style object would make the proxy take ownership of that object.
        // QWidget::setStyle takes no ownership either, so the holder is made the parent of the
        // proxy that the three entries share.
        auto* style = new QProxyStyle(QApplication::style()->name());
        style->setParent(holder);
        const char* const labels[] = {"Length", "Diameter", "Part-Off Dia"};
        QLineEdit** entries[] = {&c.rotaryLength, &c.diameter, &c.partOff};
        for (int row = 0; row < 3; ++row) {
            grid->addWidget(new QLabel(tr(labels[row]), holder), row, 0);
            *entries[row] = sizeEntry(holder);
            (*entries[row])->setStyle(style);
            grid->addWidget(*entries[row], row, 1);
        }
        c.rotaryInches = new QRadioButton(tr("In."), holder);
        c.rotaryCm = new QRadioButton(tr("cm."), holder);
        c.rotaryApply = new QPushButton(tr("Apply"), holder);
        grid->addWidget(c.rotaryInches, 0, 2);
        grid->addWidget(c.rotaryCm, 1, 2);
        grid->addWidget(c.rotaryApply, 2, 2);
        c.rotaryGroup->addWidget(holder, true);
        connect(c.rotaryLength, &QLineEdit::textEdited, this, &BoardSetupController::validateNewRotaryLength);
        connect(c.diameter, &QLineEdit::textEdited, this, &BoardSetupController::validateNewRotaryDiameter);
        connect(c.partOff, &QLineEdit::textEdited, this, &BoardSetupController::validateNewRotaryPartOffDia);
        // These buttons check and convert the entries but do not store the unit choice. For a
        // turned blank that is stored when showBoardSize reports the board's unit.
        connect(c.rotaryInches, &QRadioButton::toggled, this, &BoardSetupController::validateRotarySize);
        connect(c.rotaryCm, &QRadioButton::toggled, this, &BoardSetupController::validateRotarySize);
        connect(c.rotaryApply, &QPushButton::clicked, this, &BoardSetupController::updateBoardDimensions);
        c.rotaryGroup->hide();
    }

    RibbonGroup* target = page->addGroup(tr("Compile Target"));
    {
        QGridLayout* grid = groupGrid(target, &holder);
        MachineTargets* targets = m_window.machineTargets();
        c.resolution = new QLabel(tr("Resolution: 128 upi"), holder);
        grid->addWidget(c.resolution, 0, 0);
        c.machine = new QComboBox(holder);
        c.machine->setToolTip(tr("Select Target"));
        // The target's name is the item text and its version the item data. targetChanged looks
        // names up by their text.
        for (const QString& name : targets->targetNames())
            c.machine->addItem(name, targets->targetVersion(name));
        grid->addWidget(c.machine, 1, 0);
        target->addWidget(holder, true);
        // activated is sent for a choice by the user and not for setCurrentIndex, so targetChanged
        // can put the box back to the board's target without calling itself.
        connect(c.machine, &QComboBox::activated, this, &BoardSetupController::targetChanged);
    }

    RibbonGroup* finish = page->addGroup(tr("Board Color / Finish"));
    {
        QGridLayout* grid = groupGrid(finish, &holder);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(0);
        c.finish = new QComboBox(holder);
        c.finish->setToolTip(tr("Select Finish"));
        // The data is unsigned, the type with which setFinishControls searches the box and which
        // finishChanged and setBoardDefaults read back. The number itself is what the board stores
        // as its finish.
        c.finish->addItem(tr("Flat"), 0u);
        c.finish->addItem(tr("Semi-Gloss"), 1u);
        c.finish->addItem(tr("High-Gloss"), 2u);
        grid->addWidget(c.finish, 0, 0);
        c.makeDefault = new QPushButton(tr("Make Default"), holder);
        grid->addWidget(c.makeDefault, 1, 0);

        c.surface = new ComboToolButton(textureActions(m_window.ribbon()), holder);
        c.surface->setIconSize(QSize(40, 40));
        grid->addWidget(c.surface, 0, 1, 2, 1);

        auto* skin = new QWidget(holder);
        auto* skinGrid = new QGridLayout(skin);
        skinGrid->setContentsMargins(0, 0, 0, 0);
        skinGrid->addWidget(new QLabel(tr("Thickness"), skin), 0, 0, 1, 2);
        c.skinThickness = sizeEntry(skin);
        c.skinThickness->setToolTip(tr("Enter Skin Thickness"));
        skinGrid->addWidget(c.skinThickness, 1, 0);
        // The skin depth is in the board's unit; the label follows the board.
        c.skinUnit = new QLabel(tr("in"), skin);
        skinGrid->addWidget(c.skinUnit, 1, 1);
        grid->addWidget(skin, 0, 2, 2, 1);

        c.core = new ComboToolButton(textureActions(m_window.ribbon()), holder);
        c.core->setIconSize(QSize(40, 40));
        grid->addWidget(c.core, 0, 3, 2, 1);
        grid->addWidget(new QLabel(tr("Surface"), holder), 2, 1, 1, 2, Qt::AlignCenter);
        grid->addWidget(new QLabel(tr("Core"), holder), 2, 3, Qt::AlignCenter);
        finish->addWidget(holder, true);

        connect(c.finish, &QComboBox::activated, this, &BoardSetupController::finishChanged);
        connect(c.makeDefault, &QPushButton::clicked, this, &BoardSetupController::setBoardDefaults);
        connect(c.skinThickness, &QLineEdit::textEdited, this, &BoardSetupController::skinThicknessChanged);
        // Typing already puts the depth into the board through skinThicknessChanged; the board
        // options are brought up to date once the entry is finished, not at every key.
        connect(c.skinThickness, &QLineEdit::editingFinished, this, [this] { m_peers.updateBoardOptions(); });
    }
}

// ---- Copying the board into the page ----

void BoardSetupController::activeViewChanged(Board* board)
{
    // Both calls accept a null board. The first then disables the page and hides the laser page,
    // while the second leaves its controls as they were.
    setBoardControls(board);
    setFinishControls(board);
}

// Runs when another board comes to the front and also after a refused resize or a change of
// target, to bring the page back in line with the board. The board may be null.
void BoardSetupController::setBoardControls(Board* board)
{
    if (RibbonPage* setup = m_peers.ribbonPage(0))
        setup->setEnabled(board != nullptr);
    if (RibbonPage* laser = m_peers.ribbonPage(4)) {
        // Two kinds of board get the laser page, but just the laser boards have it brought to the
        // front below. For the other kind it becomes visible and the current page stays.
        if (board && (board->laser || board->isTarvish2())) {
            laser->setPageVisible(true);
            m_laserPage.applyLaserEditMode(board);
            board->updateLaserBits();
            m_laserPage.updateLaserTab(board);
            if (board->laser)
                m_window.ribbon()->ribbonBar()->setCurrentPageIndex(4);
        } else {
            laser->setPageVisible(false);
        }
    }

    // Both variables serve the log line at the end; the mark of the quarter turn itself is set by
    // the command refresh.
    double spin = 0;
    QString note = QStringLiteral(" (not offered for this board)");
    if (board && m_setup.length) {
        showBoardSize(board);
        const bool turned = board->rotary || board->fourthAxis;
        const bool offered = !turned && !board->editorBoard && !board->envelopeBoard && !board->trajectoryBoard &&
                             !board->sled;
        if (offered) {
            note.clear();
            spin = board->viewSpin;
        }
    }
    // The quarter turn's mark and the tiling command, by their rules (a
    // tiling panel installed after the window was built counts as well).
    CommandRegistry::Context shown;
    // Until the page is built the commands are refreshed as if there were no board.
    shown.board = m_setup.length ? board : nullptr;
    m_commands.refresh(CommandRegistry::Setup, shown);
    qDebug("work rotated: board spin %.0f -> %s%s", spin, spin == 0 ? "upright" : "turned", qPrintable(note));
}

// Writes the board's size into the group that suits its kind and selects the button of its unit.
// It needs a built page and does nothing for a null board.
void BoardSetupController::showBoardSize(const Board* board)
{
    const SetupControls& c = m_setup;
    if (!board || !c.length)
        return;
    // Held as a double so that the divisions below keep their fractions: 96 units at 128 per inch
    // show as 0.75 and not 0.
    const double u = board->upm;
    const bool turned = board->rotary || board->fourthAxis;
    c.boardGroup->setVisible(!turned);
    c.rotaryGroup->setVisible(turned);
    // For a turned blank the depth is the radius, hence the factor of two: 128 units at 128 per
    // inch are a diameter of 2. A rotary board has its length along the face height and a
    // fourth-axis board along the face width, matching what updateBoardDimensions writes.
    if (board->rotary) {
        c.rotaryLength->setText(number(board->faceHeightUnits(0) / u));
        c.diameter->setText(number(2.0 * board->faceDepthUnits(0) / u));
        c.partOff->setText(number(2.0 * board->partOff / u));
        c.partOff->setEnabled(true);
    } else if (board->fourthAxis) {
        c.rotaryLength->setText(number(board->faceWidthUnits(0) / u));
        c.diameter->setText(number(2.0 * board->faceDepthUnits(0) / u));
        // A fourth-axis board has no part-off diameter: the entry is greyed,
        // validateFourthAxisSize skips it and Apply sets the board's value to zero.
        c.partOff->setEnabled(false);
    } else {
        c.length->setText(number(board->faceWidthUnits(0) / u));
        c.width->setText(number(board->faceHeightUnits(0) / u));
        c.thickness->setText(number(board->faceDepthUnits(0) / u));
    }
    // Only the button being checked is blocked: the one it unchecks
    // reports the change (validation without conversion).
    QRadioButton* chosen = board->isMetric() ? (turned ? c.rotaryCm : c.cm) : (turned ? c.rotaryInches : c.inches);
    {
        // The texts just written are already in the board's unit. Were the newly checked button to
        // send its signal, convertEntries would take it for a change by the user and convert them
        // once more. The button being unchecked may signal, because convertEntries ignores a
        // sender that is not checked.
        const QSignalBlocker block(chosen);
        chosen->setChecked(true);
    }
    // The stored unit choice (the one the next New dialog starts in)
    // follows the board in front, inches as well as centimetres.
    unitsChanged(!board->isMetric());
    c.resolution->setText(tr("Resolution: ") + number(u) +
                          (board->isMetric() ? QStringLiteral(" upcm.") : QStringLiteral(" upi")));
}

// Copies finish, skin depth and the two textures into the page. A null board, or a page not yet
// built, leaves it untouched.
void BoardSetupController::setFinishControls(Board* board)
{
    const SetupControls& c = m_setup;
    if (!board || !c.finish)
        return;
    // A finish that the box does not offer gives -1 and leaves the shown choice as it is.
    const int index = c.finish->findData(unsigned(board->finish), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        c.finish->setCurrentIndex(index);
    c.skinThickness->setText(number(board->skinDepth));
    c.skinUnit->setText(board->isMetric() ? tr("cm") : tr("in"));
    // Finds the action whose file name the board holds. If two folders contain the same name the
    // first one listed wins; a texture that is not among the files gives null, and the button is
    // then left without a default action.
    auto matching = [](ComboToolButton* button, const QString& name) -> QAction* {
        for (QAction* texture : button->actions())
            if (texture->data().toString() == name)
                return texture;
        return nullptr;
    };
    c.surface->setDefaultAction(matching(c.surface, board->surfaceTexture));
    c.core->setDefaultAction(matching(c.core, board->coreTexture));
}

// ---- Size entries ----

bool BoardSetupController::validateEntry(QLineEdit* entry, const QRadioButton* cm, double minimumInches)
{
    if (!entry)
        return false;
    // An empty or unreadable text leaves ok false and so counts as invalid. A centimetre entry is
    // brought to inches first, so that one minimum serves both units; the text itself is not
    // altered here.
    bool ok = false;
    double value = entry->text().toDouble(&ok);
    if (ok && cm && cm->isChecked())
        value /= CmPerInch;
    // A text that reads as "nan" fails the comparison as well.
    const bool valid = ok && value >= minimumInches;
    entry->setStyleSheet(valid ? QString() : QString::fromLatin1(InvalidEntryStyle));
    entry->repaint();
    return valid;
}

// The slot's argument is ignored and the entry is read afresh, so the method gives the same answer
// whether typing or validateBoardSize calls it. Its siblings below work alike.
bool BoardSetupController::validateNewBoardLength(const QString&)
{
    return validateEntry(m_setup.length, m_setup.cm, MinLength);
}

bool BoardSetupController::validateNewBoardWidth(const QString&)
{
    return validateEntry(m_setup.width, m_setup.cm, MinLength);
}

bool BoardSetupController::validateNewBoardThickness(const QString&)
{
    return validateEntry(m_setup.thickness, m_setup.cm, MinThickness);
}

bool BoardSetupController::validateNewRotaryLength(const QString&)
{
    return validateEntry(m_setup.rotaryLength, m_setup.rotaryCm, MinLength);
}

bool BoardSetupController::validateNewRotaryDiameter(const QString&)
{
    return validateEntry(m_setup.diameter, m_setup.rotaryCm, MinLength);
}

bool BoardSetupController::validateNewRotaryPartOffDia(const QString&)
{
    return validateEntry(m_setup.partOff, m_setup.rotaryCm, MinThickness);
}

// The fourth axis has no entries of its own: it shares the length and diameter of the rotary
// group, and that group's unit buttons.
bool BoardSetupController::validateNewFourthAxisLength(const QString&)
{
    return validateEntry(m_setup.rotaryLength, m_setup.rotaryCm, MinLength);
}

bool BoardSetupController::validateNewFourthAxisDiameter(const QString&)
{
    return validateEntry(m_setup.diameter, m_setup.rotaryCm, MinLength);
}

// Converts the entries when the call goes back to a unit button, and otherwise does nothing. It
// relies on sender(), which still names that button while the validating slot runs. Called through
// Apply, the sender is the push button, so neither test matches and the typed numbers stay as they
// are.
void BoardSetupController::convertEntries(const QRadioButton* inches, const QRadioButton* cm, std::initializer_list<QLineEdit*> entries)
{
    // Both buttons of a switch emit toggled: only the one now checked converts.
    const QObject* from = sender();
    // One click on "cm." brings two calls: one from the inches button, now unchecked, which leaves
    // this null, and one from the cm button, which picks inToCm. Without the isChecked tests the
    // numbers would be converted twice.
    QString (*convert)(const QString&) = nullptr;
    if (from && from == inches && inches->isChecked())
        convert = &Units::cmToIn;
    else if (from && from == cm && cm->isChecked())
        convert = &Units::inToCm;
    if (!convert)
        return;
    for (QLineEdit* entry : entries)
        entry->setText(convert(entry->text()));
}

// Serves both the unit buttons and Apply. Conversion has to come before the checks, since those
// read the entries in the unit that is now checked.
bool BoardSetupController::validateBoardSize()
{
    const SetupControls& c = m_setup;
    if (!c.length)
        return false;
    convertEntries(c.inches, c.cm, {c.length, c.width, c.thickness});
    // The results are collected first and combined afterwards. Chained with && directly, the first
    // bad entry would stop the rest from being checked and coloured.
    const bool length = validateNewBoardLength(c.length->text());
    const bool width = validateNewBoardWidth(c.width->text());
    const bool thickness = validateNewBoardThickness(c.thickness->text());
    return length && width && thickness;
}

bool BoardSetupController::validateRotarySize()
{
    const SetupControls& c = m_setup;
    if (!c.rotaryLength)
        return false;
    convertEntries(c.rotaryInches, c.rotaryCm, {c.rotaryLength, c.diameter, c.partOff});
    const bool length = validateNewRotaryLength(c.rotaryLength->text());
    const bool diameter = validateNewRotaryDiameter(c.diameter->text());
    const bool partOff = validateNewRotaryPartOffDia(c.partOff->text());
    return length && diameter && partOff;
}

// Apply uses this for a fourth-axis board. It leaves the part-off entry out, so a stale value in
// that greyed entry cannot block the resize.
bool BoardSetupController::validateFourthAxisSize()
{
    const SetupControls& c = m_setup;
    if (!c.rotaryLength)
        return false;
    convertEntries(c.rotaryInches, c.rotaryCm, {c.rotaryLength, c.diameter});
    const bool length = validateNewFourthAxisLength(c.rotaryLength->text());
    const bool diameter = validateNewFourthAxisDiameter(c.diameter->text());
    return length && diameter;
}

// ---- Applying a size ----

void BoardSetupController::updateBoardDimensions()
{
    qDebug("in updateBoardDimensions()");
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    const SetupControls& c = m_setup;
    if (!board || !c.length)
        return;
    // The old size is needed three times: to tell whether a traced board would change, to hold y
    // during the first resize, and to keep the design centred afterwards.
    const int x0 = board->faceWidthUnits(0);
    const int y0 = board->faceHeightUnits(0);
    const bool turned = board->rotary || board->fourthAxis;

    // The entries are in the unit of the shown group's buttons; a change of
    // measure system keeps the resolution close (128 upi is 50 upcm).
    const bool metric = (turned ? c.rotaryCm : c.cm)->isChecked();
    const Board::MeasureSystem measure = metric ? Board::Metric : Board::Inches;
    // The resolution in the chosen unit without the correction below. It is kept apart because the
    // texture test compares against it.
    const int plainUnits = int(metric ? board->unitsPerCm() : board->unitsPerInch());
    int u = plainUnits;
    // 50 units per cm are 127 per inch, so the factor moves between the two scales: a plain 127
    // becomes 128. The multiplication must stay in front, as 127 / 128 in integers would be 0.
    if (metric && !board->isMetric())
        u = u * 127 / 128;
    else if (!metric && board->isMetric())
        u = u * 128 / 127;

    // Unreadable text reads as 0 here. All five entries are read whatever the board's kind; sizeAt
    // picks those that apply, and the validation further down decides whether the result is used.
    auto read = [](QLineEdit* entry) { return entry->text().toDouble(); };
    const double L = read(turned ? c.rotaryLength : c.length);
    const double W = read(c.width);
    const double T = read(c.thickness);
    const double D = read(c.diameter);
    const double P = read(c.partOff);
    // The new size in board units before rounding: length, width, thickness
    // and part-off radius.
    struct Size {
        double x, y, thickness, partOff;
    };
    // A turned blank is stored unrolled, so one side of its face is the circumference. With
    // diameter 2 and length 10 at 128 units, a rotary board gets x = 2 * pi * 128, about 804, and
    // y = 1280, with a thickness, meaning its radius, of 128. A fourth-axis board has x and y the
    // other way round.
    auto sizeAt = [&](double units) -> Size {
        if (board->rotary)
            return {D * M_PI * units, L * units, D * units * 0.5, P * units * 0.5};
        if (board->fourthAxis)
            return {L * units, D * M_PI * units, D * units * 0.5, 0};
        return {L * units, W * units, T * units, 0};
    };

    if (board->hasTexture) {
        // A tracing image fixes the board's length and width to its picture.
        const Size s = sizeAt(plainUnits);
        // Just the length and width are compared, so a new thickness goes through. On refusal the
        // entries are refilled from the board, which has not been touched yet.
        if (toUnits(s.x, true) != x0 || toUnits(s.y, true) != y0) {
            Prompts::instance().message(Prompts::Kind::Information, nullptr, CustomBoardMessage, QString(), {});
            setBoardControls(board);
            return;
        }
    }

    // Decides whether the size is applied and colours the entries that fail. The branch must match
    // the board's kind, because the flat and the turned group each have their own entries and unit
    // buttons.
    const bool valid = board->rotary ? validateRotarySize() : board->fourthAxis ? validateFourthAxisSize()
                                                                                  : validateBoardSize();
    const Size s = sizeAt(u);
    const int x = toUnits(s.x, true);
    const int y = toUnits(s.y, true);
    // The thickness of a flat board is cut and the radius of a turned one rounded: 0.7 at 128
    // units is 89.6, which gives 89 for a flat board, while a diameter of 1.4 gives a radius of
    // 90.
    const int thickness = toUnits(s.thickness, turned);
    const int partOff = toUnits(s.partOff, true);
    // For a turned blank one of these sides is the circumference, so a large diameter can reach
    // the limit as well as a long blank. Leaving here, ahead of the undo checkpoint, keeps the
    // board and its history as they were.
    if (valid && (x > Board::MaxRecordUnits || y > Board::MaxRecordUnits || thickness > Board::MaxRecordUnits)) {
        // The project record holds no more: such a board would save and then
        // never open again.
        Prompts::instance().message(Prompts::Kind::Warning, m_window.ribbon(),
                                    turned ? BlankTooLargeMessage : BoardTooLargeMessage,
                                    NewDialog::largestSizes(unsigned(std::max(u, 1)), metric, turned), {tr("OK")});
        return;
    }

    // Taken before the first resize, so that the checkpoint holds the old size and both resize
    // steps fall under one undo entry.
    Undo* history = board->undoHistory();
    if (history)
        history->checkPoint(tr("Resize Board"));
    if (valid) {
        // Remembered because resize may switch the board's measure system; convertSkinDepth needs
        // the old one to know which unit the stored depth is in.
        const Board::MeasureSystem before = board->measureSystem;
        // This first step passes the old y0, so just x, the thickness and the unit change. When it
        // reports a change, the constraints and carvings are settled before a second call brings
        // in the new y; otherwise that second call alone decides whether anything was resized.
        bool resized = board->resize(measure, u, x, y0, thickness, true);
        // The skin keeps its size in the new unit, before the shaders read it.
        board->convertSkinDepth(before);
        // The skin entry and its unit label depend on the measure system, so they are refilled
        // when it has changed.
        if (board->measureSystem != before)
            setFinishControls(board);
        if (resized) {
            // Through the old width first, so that the constraints follow
            // each axis in turn.
            m_peers.updateBoardOptions();
            board->fixConstraints();
            BoardCarving::updateCarvingInfo(board, &m_boardHost);
            board->render(false, true);
            board->resize(measure, u, x, y, thickness, true);
        } else {
            resized = board->resize(measure, u, x, y, thickness, true);
        }
        // The board keeps a radius, already halved by sizeAt, while the page shows a diameter. A
        // flat board's value is left alone.
        if (board->rotary)
            board->partOff = partOff;
        else if (board->fourthAxis)
            board->partOff = 0;
        if (resized) {
            qDebug("Resize Board: old (%d, %d), new (%d, %d)", x0, y0, board->faceWidthUnits(0),
                   board->faceHeightUnits(0));
            m_peers.updateBoardOptions();
            board->fixConstraints();
            // Needs the old size to compare with the new one, and is left out for turned blanks.
            if (!turned)
                board->keepDesignCentred(x0, y0);
            BoardCarving::updateCarvingInfo(board, &m_boardHost);
            board->renderInBackground(true);
        }
        // The entries hold the lengths as typed and the label the old
        // resolution: show the board as the resize left it, in its unit.
        showBoardSize(board);
    }

    // The undo and redo states are handed back unchanged; the third argument is the modified mark,
    // the one thing altered here.
    if (history)
        history->setState(history->canUndoState, history->canRedoState, true);
    m_window.refreshActions();
    if (auto* area = qobject_cast<ViewArea*>(view->parentWidget())) {
        // The view is reset to suit the new size, but the user's turn of the board should survive
        // that, so the rotation is saved before resetView and put back after it.
        const TykMath::Quaternion turn = view->arcBall().rotation();
        area->resetView();
        view->arcBall().setRotation(turn);
    }
    view->update(false);
}

// ---- Machine target ----

void BoardSetupController::targetChanged(int index)
{
    // The chosen text is taken from the box that sent the signal, so the slot does nothing when
    // called directly.
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box) {
        qDebug("wrong sender");
        return;
    }
    const QString target = box->itemText(index);
    qDebug("hit targetChanged: new target = %s", qPrintable(target));
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // A copy, not a reference: the board's target is overwritten while the converted file is being
    // saved and is put back from this.
    const QString current = board->machineTarget;
    qDebug("current target is %s", qPrintable(current));

    MachineTargets* targets = m_window.machineTargets();
    auto refuse = [this](const QString& text) {
        qDebug("%s", qPrintable(text));
        Prompts::instance().box(Prompts::Kind::Critical, m_window.ribbon(), tr("Error"), text, {tr("OK")});
    };
    // Conversion goes to an equal or higher version, never to a lower one.
    if (targets->targetVersion(target) < targets->targetVersion(current)) {
        refuse(tr("Error: Can't convert a %1 project to a %2 machine").arg(current, target));
    } else {
        const QString path = board->filePath();
        qDebug("board filename is %s", qPrintable(path));
        qDebug("exists = %d", int(QFile::exists(path)));
        QString converted = path;
        const QString suffix = QFileInfo(path).suffix();
        // Replaces the suffix and keeps the dot: "sign.abc" has 8 characters and a suffix of 3, so
        // the first 5, "sign.", stay and the new extension follows. A path without a suffix is
        // left as it is.
        if (!suffix.isEmpty() && path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            converted = path.left(path.size() - suffix.size()) + MachineTargets::projectExtension(target);

        // Three outcomes. A board with no file of its own yet just takes the new target in memory.
        // If the converted name is already taken, the change is refused so that the other file is
        // not overwritten. Otherwise a converted copy is written and opened, and the open board
        // keeps its old target.
        if (path.isEmpty() || !QFile::exists(path) || DocumentFilesController::neverSaved(board)) {
            board->machineTarget = target;
            qDebug("project converted, no save");
        } else if (QFile::exists(converted)) {
            refuse(tr("Error: Can't convert - file already exists"));
        } else {
            // The copy is written through the ordinary save, which would
            // make the open board believe it was saved: its target, path and
            // modified mark are put back, since its own file was not written.
            Undo* history = board->undoHistory();
            // Read before anything is changed, as the save may clear the mark. Without a history
            // it is false and is not used.
            const bool wasModified = history && history->modified;
            board->machineTarget = target;
            board->setFilePath(converted);
            const bool saved = m_peers.saveBoard(board, converted, true);
            // Put back whether or not the save succeeded, so that a failed conversion also leaves
            // the open board with its own target and path.
            board->machineTarget = current;
            board->setFilePath(path);
            if (history)
                history->setState(history->canUndoState, history->canRedoState, wasModified);
            if (saved) {
                m_window.openFile(converted, true, false, 0, 0);
                qDebug("project converted and saved");
            }
        }
    }

    // The opened copy may now be the current tab: the page shows whichever
    // board is active.
    BoardWin* shown = m_window.activeView();
    // Falls back to the board the change began with if no view is active any more.
    Board* active = shown && shown->board() ? shown->board() : board;
    // Reached after refusals as well: the box already shows the target the user picked, and this
    // returns it to the one the active board really has.
    const int item = box->findData(active->machineTarget, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        box->setCurrentIndex(item);
    m_peers.updateCarvingBitButtons(active);
    setBoardControls(active);
}

// ---- Finish, defaults and board flags ----

void BoardSetupController::unitsChanged(bool inches)
{
    // Called by the inches button and, directly, by showBoardSize. The choice is kept in memory
    // and in the settings at once; true means inches.
    m_standardUnits = inches;
    TykSettings().setValue(QStringLiteral("/state/general/standard"), inches);
}

void BoardSetupController::skinThicknessChanged(const QString& text)
{
    auto* entry = qobject_cast<QLineEdit*>(sender());
    if (!entry)
        return;
    bool ok = false;
    const double depth = text.toDouble(&ok);
    // Unreadable text turns the entry red and leaves the board with the last depth that could be
    // read. The next readable text clears the colour again.
    if (!ok) {
        entry->setStyleSheet(QString::fromLatin1(BadSkinStyle));
        return;
    }
    entry->setStyleSheet(QString());
    // The depth is stored as typed, without conversion, because the entry is in the board's own
    // unit.
    BoardWin* view = m_window.activeView();
    if (Board* board = view ? view->board() : nullptr)
        board->skinDepth = depth;
}

void BoardSetupController::finishChanged(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    const unsigned finish = box->itemData(index, Qt::UserRole).toUInt();
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The finish is kept twice: in the board, from which setFinishControls reads it, and in the
    // view that draws it. The companion view, if there is one, gets it too so that both look
    // alike.
    board->finish = int(finish);
    view->setSurfaceProperties(GLWin::Finish(finish));
    view->update(false);
    if (BoardWin* companion = m_peers.companionView()) {
        companion->setSurfaceProperties(GLWin::Finish(finish));
        companion->update(false);
    }
}

void BoardSetupController::setBoardDefaults()
{
    const SetupControls& c = m_setup;
    if (!c.finish)
        return;
    TykSettings settings;
    // A button has no default action when the board's texture was not found among the files; the
    // stored default then stays as it was.
    if (QAction* surface = c.surface->defaultAction())
        settings.setDefaultSkinTexture(surface->data().toString());
    if (QAction* core = c.core->defaultAction())
        settings.setDefaultCoreTexture(core->data().toString());
    settings.setDefaultFinish(int(c.finish->currentData(Qt::UserRole).toUInt()));
    // The entry shows the skin in the active board's unit: kept with it, so
    // that a board of the other unit gets the same skin.
    const double depth = c.skinThickness->text().toDouble();
    BoardWin* view = m_window.activeView();
    if (const Board* board = view ? view->board() : nullptr)
        settings.setDefaultSkinDepth(depth, board->isMetric());
    else
        settings.setDefaultSkinDepth(depth);
}

// Sets the modified mark while passing the undo and redo states through unchanged. A board without
// a history is left alone.
void BoardSetupController::markBoardChanged(Board* board)
{
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, true);
}

void BoardSetupController::multiPassChanged(bool on)
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    board->multiPass = on;
    markBoardChanged(board);
}

void BoardSetupController::boardViewSpinToggled(bool on)
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The angle comes from the action's data. Switching the command off, or not finding the
    // action, gives 0, which is upright.
    const QAction* spin = m_commands.action(QStringLiteral("Work Rotated 90°"));
    const int wanted = on && spin ? spin->data().toInt() : 0;
    // The same kinds of board for which setBoardControls logs the turn as not offered are turned
    // away here, before the board is changed.
    if (board->rotary || board->fourthAxis || CarvingProperties::isEditorBoard(board) || board->sled) {
        qDebug("work rotated: not offered for this kind of board");
        return;
    }
    // Leaves early when nothing changes, so that a toggle that merely follows the board does not
    // mark it as modified.
    if (board->viewSpin == wanted)
        return;
    board->viewSpin = wanted;
    view->applyBoardViewSpin();
    // A turned view counts as a change to the project: the spin is a value of the board, not of
    // the window.
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, true);
    m_window.refreshActions();
    qDebug("work rotated: %.0f degrees", double(wanted));
}

// ---- Tiling ----

namespace {


// A board's division as the tiling dialog found it; Cancel puts it back.
struct TilingSnapshot {
    bool tiled = false;
    bool hideBoardLines = false;
    QList<int> tileLengths;
    int tileSupport = 0;
    bool cutSupportOff = false;
    int calculatedTile = -1;

    // Copies the board's values at the moment of construction, so it must be made before the
    // tiling panel can edit them.
    explicit TilingSnapshot(const Board& board)
        : tiled(board.tiled), hideBoardLines(board.hideBoardLines), tileLengths(board.tileLengths),
          tileSupport(board.tileSupport), cutSupportOff(board.cutSupportOff), calculatedTile(board.calculatedTile)
    {
    }

    void restore(Board& board) const
    {
        board.tiled = tiled;
        board.hideBoardLines = hideBoardLines;
        board.tileLengths = tileLengths;
        // Tidies while restoring: a negative support width becomes 0, and a negative index becomes
        // -1, which stands for no calculated board.
        board.tileSupport = std::max(tileSupport, 0);
        board.cutSupportOff = cutSupportOff;
        board.calculatedTile = calculatedTile < 0 ? -1 : calculatedTile;
        // The stored layout was worked out from the division being replaced, so it is marked out
        // of date along with it.
        board.tileLayoutValid = false;
    }
};

// What the handlers of one tiling dialog share. The dialog is not modal, so
// the user may close the board's tab while it is open: view and board are
// guarded, and once either goes the dialog touches neither again.
struct TilingSession {
    // The board must not be null, as the snapshot reads it at once.
    explicit TilingSession(BoardWin* v, Board* b) : snapshot(*b), view(v), board(b) {}

    TilingSnapshot snapshot;
    QPointer<BoardWin> view;
    QPointer<Board> board;
    QPointer<QWidget> panel;
    // Needed beside the guarded pointers: when just the view is destroyed the board pointer may
    // still be set, yet the dialog must let go of both. Once this is true, liveBoard and liveView
    // return null.
    bool boardGone = false;

    Board* liveBoard() const { return boardGone ? nullptr : board.data(); }
    BoardWin* liveView() const { return boardGone ? nullptr : view.data(); }
};

} // namespace

void BoardSetupController::editTiling()
{
    // Return or Enter typed in the panel's entries would press the dialog's
    // default button and close it; the dialog swallows both keys instead.
    class EnterIsNotOk : public QObject {
    public:
        using QObject::QObject;
        // The filter sits on the dialog itself. A line entry handles Return first and then passes
        // it on to its parents, so finishing an entry still works and just the dialog's own
        // reaction is dropped.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    return true;
            }
            return QObject::eventFilter(watched, event);
        }
    };

    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    // No provider means no panel to show, so the method leaves before any part of the dialog is
    // built.
    TilingPanelProvider* provider = TilingPanelProvider::instance();
    if (!board || !provider)
        return;

    const bool metric = board->isMetric();
    const QString unit = metric ? tr("cm") : tr("in");
    const double perUnit = metric ? double(board->unitsPerCm()) : double(board->unitsPerInch());
    // The project's width is its Y side, the face height. A resolution of zero gives 0 here in
    // place of a division by zero.
    const double width = perUnit > 0 ? board->faceHeightUnits(0) / perUnit : 0.0;

    // Shared by the handlers below, each of which holds its own reference, so it outlives this
    // method and goes when the last handler does. The snapshot is taken here, ahead of the panel.
    auto session = std::make_shared<TilingSession>(view, board);

    auto* dialog = new QDialog(m_window.ribbon());
    // The dialog is shown without waiting, so nothing here could delete it afterwards; it deletes
    // itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("tilingDialog"));
    dialog->setWindowTitle(tr("Tiling \u2014 carve as separate boards"));
    auto* layout = new QVBoxLayout(dialog);

    auto* label = new QLabel(
        tr("Project Width (Y): %1 %2\n"
           "Enter the width of the MATERIAL you have for each board. The support material is\n"
           "taken out of that, so a board carries a little less design than its full width.\n"
           "(tick Calculated on the board that should absorb the remainder)")
            .arg(width, 0, 'f', 3)
            .arg(unit),
        dialog);
    label->setObjectName(QStringLiteral("tilingWidthLabel"));
    layout->addWidget(label);

    // The panel edits the board directly and calls this back to have the view redrawn. That is why
    // Cancel needs the snapshot.
    QWidget* panel = provider->makeTilingPanel(board, dialog, [session] {
        if (BoardWin* shown = session->liveView())
            shown->update(false);
    });
    session->panel = panel;
    layout->addWidget(panel, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* make = buttons->addButton(tr("Make Boards"), QDialogButtonBox::ActionRole);
    make->setToolTip(tr("Create one project per board, each the strip of the design plus its support material, "
                        "ready to compile and carve."));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The dialog closes just when the boards were made; after a failure it stays open for another
    // try. It closes through accept, which sends no rejected signal, so the division stays in the
    // board.
    connect(make, &QPushButton::clicked, dialog, [this, dialog] {
        if (makeTileBoards())
            dialog->accept();
    });

    dialog->installEventFilter(new EnterIsNotOk(dialog));

    // Cancel, Escape and closing the window put the division back.
    connect(dialog, &QDialog::rejected, dialog, [session] {
        Board* tiledBoard = session->liveBoard();
        if (!tiledBoard)
            return;
        // OK needs no counterpart to this, because the edits are already in the board.
        session->snapshot.restore(*tiledBoard);
        if (BoardWin* shown = session->liveView())
            shown->update(false);
    });

    // The board's tab closed (or its view let the board go): the dialog
    // closes with it, restoring nothing, and its panel lets go of the board
    // before anything could make it write there.
    auto closeWithBoard = [session, dialog] {
        // View and board may both be destroyed, each sending its signal; the second one finds the
        // work done.
        if (session->boardGone)
            return;
        // Must be set before dialog->close() below. Closing rejects the dialog, and the handler of
        // rejected would otherwise try to restore the division into a board that is going away.
        session->boardGone = true;
        if (session->panel) {
            if (TilingPanelProvider* owner = TilingPanelProvider::instance())
                owner->releaseBoard(session->panel);
            session->panel->setEnabled(false);
        }
        dialog->close();
    };
    // The dialog is the context of both connections, so they end with it and a board closed later
    // does not reach a deleted dialog.
    connect(view, &QObject::destroyed, dialog, closeWithBoard);
    connect(board, &QObject::destroyed, dialog, closeWithBoard);

    dialog->move(m_window.ribbon()->pos() + QPoint(30, 90));
    dialog->show();
    // No button of the dialog or of the panel presses itself on Return; the
    // button box makes OK the default as it is shown, so this comes after.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    dialog->raise();
}

// Returns true when all the boards were made and opened, which is what lets the dialog close. On
// false no new board has been opened.
bool BoardSetupController::makeTileBoards()
{
    BoardWin* view = m_window.activeView();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return false;
    const int count = board->tileCount();
    if (!board->tiled || count <= 1) {
        Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), tr("Make Boards"),
                                tr("Divide the project into two or more boards first."), {tr("OK")});
        return false;
    }

    // Override cursors are stacked, so each way out from here on must restore once. The failure
    // path does so before its message, which would otherwise appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The tiles are made from this board, so its rendering is brought up to date and its tasks are
    // waited for first.
    board->render(false, true);
    board->waitTasks();

    // Used for a project without a path: the boards are then named "Untitled_board1of3" and so on,
    // with neither folder nor suffix.
    QString base = tr("Untitled");
    QString folder;
    QString suffix;
    if (!board->filePath().isEmpty()) {
        const QFileInfo project(board->filePath());
        base = project.completeBaseName();
        folder = project.absolutePath();
        suffix = project.suffix();
    }

    // Every tile is made before any is opened: one that fails leaves no
    // half set of boards behind.
    std::vector<std::unique_ptr<Board>> made;
    for (int i = 0; i < count; ++i) {
        QString error;
        // Owned here until it is opened, so a failure at a later tile frees the ones already made.
        std::unique_ptr<Board> tile(board->makeTileBoard(i, error));
        if (!tile) {
            made.clear();
            QApplication::restoreOverrideCursor();
            Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), tr("Make Boards"),
                                    error.isEmpty() ? tr("Could not make board %1.").arg(i + 1) : error,
                                    {tr("OK")});
            return false;
        }
        // "sign.abc" cut into 3 gives "sign_board1of3.abc" up to "sign_board3of3.abc"; the index
        // starts at 0 and the name at 1. The three texts go into a single arg call, which fills
        // them in together, so a "%2" inside the project's own name is left alone.
        QString name = QStringLiteral("%1_board%2of%3").arg(base, QString::number(i + 1), QString::number(count));
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        if (!folder.isEmpty())
            name = folder + QLatin1Char('/') + name;
        tile->setFilePath(name);
        tile->setDirty();
        made.push_back(std::move(tile));
    }

    // The names are only suggestions: a file of that name may already be
    // the user's, so the first Save of each asks where to write.
    for (std::unique_ptr<Board>& tile : made) {
        // Ownership passes to the window with openRenderedBoard; the emptied pointer left in
        // `made` deletes nothing.
        Board* opened = tile.release();
        // The preview settings come before the board is opened, so that its view starts out with
        // the resolution chosen for its size.
        opened->setFullResPreview(false, false);
        opened->setResolutionSubsampleFactor(opened->sizeBasedPreviewSsf(), false);
        // targetChanged reads this mark too: a tile board not yet saved changes its target in
        // memory, with no converted copy written.
        DocumentFilesController::setNeverSaved(opened, true);
        m_peers.openRenderedBoard(opened);
        // Set after opening, so that the new board shows as modified.
        if (Undo* history = opened->undoHistory())
            history->setState(history->canUndoState, history->canRedoState, true);
    }
    QApplication::restoreOverrideCursor();
    return true;
}
