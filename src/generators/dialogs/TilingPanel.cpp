// The tiling panel: the rows of boards, the support material and the solve
// of the calculated board.
#include "generators/dialogs/TilingPanel.h"

#include "board/Board.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Edits how a project is split over several boards and writes the result into the Board. The
// widgets show inches or centimetres, while the Board holds integer units; displayUpi() converts
// between them. Edits of rows, support and cut-off lead to refresh(), which copies the widgets
// into the Board, solves the one calculated row, recolours the table and emits changed().
// `m_updating` marks changes made by the panel itself, so that their signals do not start another
// refresh. setBoard() fills the widgets first and then loads the stored rows or splits anew.
constexpr double MachineMaxIn = 15.5;
// The limits are kept in both units, 15.5 in being 39.37 cm, and the board's unit picks one.
constexpr double MachineMaxCm = 39.37;
constexpr double StandardIn = 11.25;
constexpr double StandardCm = 28.575;
constexpr double MinSupportIn = 0.5;
constexpr double MinSupportCm = 1.27;
// Bounds the loop of autoSplit(); rows added by hand are not counted against it.
constexpr int MaxBoards = 100;

QString threeDecimals(double value)
{
    return QString::number(value, 'f', 3);
}

// Typed text is free: a value is held to what the board record takes while
// still a double, so that no huge or odd number reaches the integer.
int heldUnits(double units, int least)
{
    // Infinity, NaN and values below `least` all end at `least`; writeRows() passes 1, so no board
    // gets a length of zero.
    if (!std::isfinite(units) || units < least)
        return least;
    return int(std::lround(std::min(units, double(Board::MaxRecordUnits))));
}

} // namespace

TilingPanel::TilingPanel(Board* board, QWidget* parent, bool compact) : QWidget(parent), m_compact(compact)
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);

    m_table = new QTableWidget(0, 4, this);
    m_add = new QPushButton(tr("Add board"), this);
    m_remove = new QPushButton(tr("Remove board"), this);
    m_add->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(false);

    if (compact) {
        auto* box = new QVBoxLayout;
        box->addWidget(m_table);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_add);
        buttons->addWidget(m_remove);
        buttons->addStretch(1);
        box->addLayout(buttons);
        main->addLayout(box);
        m_table->verticalHeader()->hide();
        const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
        // Compact mode fixes the height at the header plus four rows; further rows scroll.
        m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + 4 * rowHeight +
                                2 * m_table->frameWidth() + 2);
    } else {
        auto* box = new QHBoxLayout;
        box->addWidget(m_table, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(m_add);
        buttons->addWidget(m_remove);
        buttons->addStretch(1);
        box->addLayout(buttons);
        main->addLayout(box, 1);
    }

    m_support = new QLineEdit(this);
    m_support->setMaximumWidth(70);
    m_supportUnit = new QLabel(this);
    m_cutOff = new QCheckBox(tr("Cut the support material off on the machine"), this);
    m_boardLines = new QCheckBox(tr("Hide board lines"), this);
    if (compact) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("Add support:"), this));
        row->addWidget(m_support);
        row->addWidget(m_supportUnit);
        row->addStretch(1);
        main->addLayout(row);
        main->addWidget(m_cutOff);
        // Created in both modes, as setBoard() sets it either way; compact mode just does not show
        // it.
        m_boardLines->hide();
    } else {
        auto* group = new QGroupBox(tr("Support material"), this);
        auto* inner = new QVBoxLayout(group);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("Add at each edge with carving or cuts on it:"), group));
        row->addWidget(m_support);
        row->addWidget(m_supportUnit);
        row->addStretch(1);
        inner->addLayout(row);
        auto* note = new QLabel(tr("The machine cannot carve or cut right at the edge of a board, so a board whose "
                                   "design reaches a lengthwise edge is cut wider there and trimmed back afterwards."),
                                group);
        note->setWordWrap(true);
        inner->addWidget(note);
        inner->addWidget(m_cutOff);
        main->addWidget(group);
        main->addWidget(m_boardLines);
    }

    connect(m_add, &QPushButton::clicked, this, &TilingPanel::addClicked);
    connect(m_remove, &QPushButton::clicked, this, &TilingPanel::removeClicked);
    connect(m_table, &QTableWidget::cellChanged, this, &TilingPanel::cellChanged);
    // Typing refreshes at once, but the minimum waits for editingFinished, so a half-typed value
    // is not replaced under the user's hands.
    connect(m_support, &QLineEdit::textChanged, this, &TilingPanel::refresh);
    connect(m_support, &QLineEdit::editingFinished, this, &TilingPanel::supportFinished);
    connect(m_cutOff, &QCheckBox::toggled, this, &TilingPanel::cutOffToggled);
    connect(m_boardLines, &QCheckBox::toggled, this, [this](bool on) {
        // Board lines do not enter the row calculation, so this skips refresh() and just reports
        // the change.
        if (m_updating || !m_board)
            return;
        m_board->hideBoardLines = on;
        emit changed();
    });

    setBoard(board, false);
}

QString TilingPanel::unitLabel() const
{
    return m_board && m_board->isMetric() ? tr("cm") : tr("in");
}

double TilingPanel::displayUpi() const
{
    // Callers divide by this, so without a board it is 1 rather than 0.
    if (!m_board)
        return 1;
    return m_board->isMetric() ? double(m_board->unitsPerCm()) : double(m_board->unitsPerInch());
}

double TilingPanel::machineMax() const
{
    return m_board && m_board->isMetric() ? MachineMaxCm : MachineMaxIn;
}

double TilingPanel::minSupport() const
{
    return m_board && m_board->isMetric() ? MinSupportCm : MinSupportIn;
}

double TilingPanel::standardBoard() const
{
    return std::min(m_board && m_board->isMetric() ? StandardCm : StandardIn, machineMax());
}

double TilingPanel::usableWidth() const
{
    if (!m_board)
        return StandardIn;
    const double usable = standardBoard() - 2 * m_board->tileSupportValue() / displayUpi();
    // With 0.5 in support an 11.25 in board leaves 10.25 in for the design. When the supports
    // leave 1 or less, the full board width is returned instead.
    return usable > 1 ? usable : standardBoard();
}

void TilingPanel::invalidateLayout()
{
    // Needs a board: there is no null check here, and the callers have made it.
    m_board->tileLayoutValid = false;
}

void TilingPanel::setBoard(Board* board, bool resplit)
{
    m_board = board;
    if (!board)
        return;
    // Without this, setting the support text would run refresh(), which would write the check box
    // state of the previous board into the new one.
    m_updating = true;
    const QString unit = unitLabel();
    m_supportUnit->setText(unit);
    const QString material = tr("Material width (%1)").arg(unit);
    m_table->setHorizontalHeaderLabels(m_compact
                                           ? QStringList{material, tr("Calculated"), tr("Design"), tr("Support")}
                                           : QStringList{material, tr("Calculated"), tr("Design (%1)").arg(unit),
                                                         tr("Support (%1)").arg(unit)});
    m_support->setText(threeDecimals(board->tileSupportValue() / displayUpi()));
    // A cut-out forces the option on and locks it; refresh() then stores it as on in the board.
    if (board->hasCutOut()) {
        m_cutOff->setChecked(true);
        m_cutOff->setEnabled(false);
        m_cutOff->setToolTip(tr("This project is cut out, so its cut-out is completed along the design edge and "
                                "takes the support material with it."));
    } else {
        m_cutOff->setChecked(board->cutSupportOff);
        m_cutOff->setEnabled(true);
        m_cutOff->setToolTip(QString());
    }
    m_boardLines->setChecked(board->hideBoardLines);
    // Must be cleared before loadRows() and autoSplit(), since both end in refresh(), which does
    // nothing while it is set.
    m_updating = false;
    if (!resplit && board->tiled && !board->tileLengths.isEmpty())
        loadRows();
    else
        autoSplit();
}

void TilingPanel::addRow(double units)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // Takes board units and shows display units. setItem() emits cellChanged, so callers that fill
    // the whole table block its signals first.
    m_table->setItem(row, 0, new QTableWidgetItem(threeDecimals(units / displayUpi())));
    for (int column = 1; column < 4; ++column)
        m_table->setItem(row, column, new QTableWidgetItem);
}

void TilingPanel::loadRows()
{
    if (!m_board)
        return;
    {
        // Unblocked, the first item would run refresh(), and writeRows() would replace
        // `tileLengths` while this loop is reading it.
        const QSignalBlocker blocker(m_table);
        m_table->setRowCount(0);
        for (int units : m_board->tileLengths)
            addRow(units);
    }
    // -1 makes refresh() fall back to the calculated row stored in the board.
    m_calculatedRow = -1;
    refresh();
}

void TilingPanel::autoSplit()
{
    if (!m_board)
        return;
    const double upd = displayUpi();
    const double length = m_board->faceHeightUnits(0) / upd;
    const double b = standardBoard();
    const double s = m_board->tileSupportValue() / upd;
    // The outer ends need support only where the design has work at that edge; joints between
    // boards count support on both sides.
    const double a = m_board->edgeHasWork(0) ? s : 0;
    const double e = m_board->edgeHasWork(m_board->faceHeightUnits(0)) ? s : 0;
    int count = 1;
    if (length > b - a - e + 1e-9) {
        // The first board carries b - a - s of design, a middle one b - 2s and the last b - s - e.
        // For 30 in with b = 11.25 and 0.5 in support at both ends, 19.75 in remain after the
        // first board; that exceeds 10.25, so a middle board takes 10.25 and the last gets 9.5,
        // three boards in all.
        double rest = length - (b - a - s);
        const double last = b - s - e + 1e-9;
        const double middle = b - 2 * s;
        count = 2;
        // If the supports use up a middle board, `rest` would never shrink, so the loop does not
        // run then.
        while (rest > last && middle > 0 && count < MaxBoards) {
            rest -= middle;
            ++count;
        }
    }
    {
        const QSignalBlocker blocker(m_table);
        m_table->setRowCount(0);
        for (int i = 0; i < count; ++i)
            addRow(b * upd);
    }
    // All rows start at the standard width; the last is then solved by refresh() to take what
    // remains.
    m_calculatedRow = count - 1;
    refresh();
}

void TilingPanel::writeRows()
{
    const double upd = displayUpi();
    QList<int> lengths;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* item = m_table->item(row, 0);
        // Text that is no number reads as 0 and is stored as 1 unit.
        lengths.append(heldUnits((item ? item->text().toDouble() : 0) * upd, 1));
    }
    m_board->tileLengths = lengths;
    invalidateLayout();
}

void TilingPanel::refresh()
{
    // The texts, flags and colours set below emit cellChanged, which would call this again without
    // end.
    if (m_updating || !m_board)
        return;
    m_updating = true;
    Board* board = m_board;
    const double upd = displayUpi();
    const int rows = m_table->rowCount();

    for (int row = 0; row < rows; ++row) {
        // addClicked() adds its row with signals on, so a refresh can arrive while the new row
        // still lacks cells.
        if (!m_table->item(row, 0))
            m_table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("0")));
        for (int column = 1; column < 4; ++column)
            if (!m_table->item(row, column))
                m_table->setItem(row, column, new QTableWidgetItem);
    }

    // The panel's own choice comes first, then the stored one; an index outside the table becomes
    // the last row.
    int c = m_calculatedRow >= 0 ? m_calculatedRow : board->calculatedTile;
    if (c < 0 || c >= rows)
        c = rows - 1;
    m_calculatedRow = rows > 0 ? c : -1;
    board->calculatedTile = m_calculatedRow;
    invalidateLayout();

    const QColor normal = palette().color(QPalette::Text);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < rows; ++row) {
        QTableWidgetItem* width = m_table->item(row, 0);
        const bool calculated = row == c;
        width->setFlags(calculated ? (width->flags() & ~Qt::ItemIsEditable) : (width->flags() | Qt::ItemIsEditable));
        width->setForeground(calculated ? grey : normal);
        QTableWidgetItem* check = m_table->item(row, 1);
        check->setFlags((check->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        // Exactly the calculated row is ticked, so unticking it by hand is undone here.
        check->setCheckState(calculated ? Qt::Checked : Qt::Unchecked);
        for (int column = 2; column < 4; ++column)
            m_table->item(row, column)->setFlags(m_table->item(row, column)->flags() & ~Qt::ItemIsEditable);
    }

    const double support = m_support->text().toDouble() * upd;
    // Negative, infinite or unreadable support counts as none.
    board->tileSupport = std::isfinite(support) && support > 0 ? heldUnits(support, 0) : 0;
    invalidateLayout();
    board->cutSupportOff = m_cutOff->isChecked();
    invalidateLayout();
    board->tiled = rows >= 2;
    invalidateLayout();
    // The board's fields are all written before tileLayout() is asked for the results below.
    writeRows();

    const double length = board->faceHeightUnits(0) / upd;
    if (rows >= 2) {
        // A new width can change the supports the board reports, so the solve repeats until the
        // three-decimal text settles, at most three times.
        for (int pass = 0; pass < 3; ++pass) {
            double others = 0;
            int before = 0, after = 0;
            for (int row = 0; row < rows; ++row) {
                Board::TileLayout layout;
                board->tileLayout(row, layout);
                if (row == c) {
                    before = layout.supportBefore;
                    after = layout.supportAfter;
                } else {
                    // What a board adds to the design is its stock less its supports.
                    others += layout.stock / upd - (layout.supportBefore + layout.supportAfter) / upd;
                }
            }
            // The calculated board takes its own supports plus the length the others leave. For 20
            // in beside one 11.25 in board with 1 in of support, that is 1 + (20 - 10.25) = 10.75
            // in. If the others already cover everything, the result can reach 0 but not go below.
            const QString text = threeDecimals(std::max(0.0, (before + after) / upd + (length - others)));
            if (text == m_table->item(c, 0)->text())
                break;
            m_table->item(c, 0)->setText(text);
            writeRows();
        }
    }

    const int tiles = board->tileCount();
    for (int row = 0; row < rows; ++row) {
        double material = m_table->item(row, 0)->text().toDouble();
        double design = 0, supportShown = 0;
        Board::TileLayout layout;
        // A row the board lays out no tile for keeps its typed width and shows a design of 0,
        // which turns red below.
        if (row < tiles && board->tileLayout(row, layout)) {
            material = layout.stock / upd;
            design = (layout.end - layout.start) / upd;
            supportShown = (layout.supportBefore + layout.supportAfter) / upd;
        }
        QTableWidgetItem* width = m_table->item(row, 0);
        QTableWidgetItem* designItem = m_table->item(row, 2);
        designItem->setText(threeDecimals(design));
        m_table->item(row, 3)->setText(threeDecimals(supportShown));
        // The small margin keeps a board of exactly the maximum from turning red through rounding.
        if (material > machineMax() + 0.000001) {
            width->setForeground(Qt::red);
            width->setToolTip(tr("Wider than the machine takes (%1 %2)")
                                  .arg(QString::number(machineMax(), 'f', 2), unitLabel()));
        } else {
            // Colour and tool tip are reset too, or a warning from an earlier refresh would stay.
            width->setForeground(row == c ? grey : normal);
            width->setToolTip(QString());
        }
        if (design <= 0) {
            designItem->setForeground(Qt::red);
            designItem->setToolTip(tr("No design on this board: the boards above it already cover the project, or "
                                      "the support material takes the whole width"));
        } else {
            designItem->setForeground(normal);
            designItem->setToolTip(QString());
        }
    }
    // Cleared before the signal, so that a receiver which changes the panel gets a working
    // refresh().
    m_updating = false;
    emit changed();
}

void TilingPanel::addClicked()
{
    // The new row goes to the end at standard width; the calculated row stays where it is and
    // shrinks or grows to match.
    addRow(standardBoard() * displayUpi());
    refresh();
}

void TilingPanel::removeClicked()
{
    const int rows = m_table->rowCount();
    // The last remaining row cannot be removed. With no current row, the bottom one goes.
    if (rows > 1) {
        int row = m_table->currentRow();
        if (row < 0 || row >= rows)
            row = rows - 1;
        {
            const QSignalBlocker blocker(m_table);
            m_table->removeRow(row);
        }
        // Keeps the index inside the table: with three rows and row 2 calculated, removing one
        // makes it row 1.
        m_calculatedRow = std::min(m_calculatedRow, m_table->rowCount() - 1);
    }
    refresh();
}

void TilingPanel::cellChanged(int row, int column)
{
    if (m_updating)
        return;
    if (column == 1) {
        const QTableWidgetItem* item = m_table->item(row, 1);
        // Ticking a row makes it the calculated one. Unticking changes no index, and refresh()
        // puts the tick back.
        if (item && item->checkState() == Qt::Checked)
            m_calculatedRow = row;
    }
    refresh();
}

void TilingPanel::applyMinimumSupport()
{
    // Compared a hair under the minimum, so that the minimum itself passes.
    const double least = minSupport() - 0.000000001;
    if (m_support->text().toDouble() < least) {
        // Blocks the refresh that the text change would start, as the callers refresh afterwards,
        // and restores the earlier value in case an update was already running.
        const bool was = m_updating;
        m_updating = true;
        m_support->setText(threeDecimals(minSupport()));
        m_updating = was;
    }
}

void TilingPanel::supportFinished()
{
    // The minimum applies only when the support is cut off on the machine or the project has a
    // cut-out; otherwise a smaller value, even 0, stands.
    if (!m_board || !(m_cutOff->isChecked() || m_board->hasCutOut()))
        return;
    applyMinimumSupport();
    refresh();
}

void TilingPanel::cutOffToggled(bool on)
{
    // setBoard() also sets this box, and must not have its support text raised by that.
    if (m_updating)
        return;
    // Switching the option off leaves a raised support value as it is.
    if (on)
        applyMinimumSupport();
    refresh();
}
