// The layer slicer's layout page: packing, the sheet view and the sheet
// boards.
#include "generators/dialogs/LayerLayoutPage.h"

#include "board/Board.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "generators/LayerSlicer.h"
#include "generators/dialogs/Inches.h"
#include "generators/dialogs/LayerSlicePage.h"
#include "generators/dialogs/LayerSourcePage.h"
#include "geometry/Path.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/MainForm.h"
#include "paths/ClipperUtils.h"
#include "views/BoardWin.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Packs the sliced layers onto stock sheets and turns each used sheet into a board. Entering the
// page runs buildParts, which copies the slices into m_parts, and then autoArrange, which gives
// each part a sheet and a position; the scene, the part list and the summary are redrawn from
// m_parts. The scene holds items for the current sheet alone, so dragged positions have to go back
// through partMoved before a rebuild throws the items away. Outlines stay in relief cells, sizes
// and positions in inches, the scene uses 100 units per inch, and commit converts to board units
// at the end.
constexpr double SceneUnitsPerInch = 100;

} // namespace

LayerLayoutPage::LayerLayoutPage(LayerSlicePage* slicePage, QWidget* parent) : QWizardPage(parent), m_slicePage(slicePage)
{
    setTitle(tr("Arrange the parts"));
    setSubTitle(tr("Lay the parts out on your stock. Each sheet becomes its own board when you finish. Drag a part "
                   "to move it."));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);
    auto* left = new QVBoxLayout;
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(tr("Sheet:"), this));
    m_sheets = new QComboBox(this);
    sheetRow->addWidget(m_sheets, 1);
    auto* add = new QPushButton(tr("Add Sheet"), this);
    sheetRow->addWidget(add);
    left->addLayout(sheetRow);
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    left->addWidget(m_view, 1);
    row->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Parts:"), this));
    m_partList = new QListWidget(this);
    right->addWidget(m_partList, 1);
    row->addLayout(right, 1);

    auto* group = new QGroupBox(tr("Work piece"), this);
    auto* form = new QFormLayout(group);
    auto* validator = new QDoubleValidator(0, 1000, 4, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_widthField = new QLineEdit(fourDigits(m_sheetWidth), group);
    m_lengthField = new QLineEdit(fourDigits(m_sheetLength), group);
    m_marginField = new QLineEdit(fourDigits(m_margin), group);
    m_spacingField = new QLineEdit(fourDigits(m_spacing), group);
    // The four fields share one validator and one slot, so finishing an edit in any of them reads
    // all four again and repacks every part.
    for (QLineEdit* field : {m_widthField, m_lengthField, m_marginField, m_spacingField}) {
        field->setValidator(validator);
        connect(field, &QLineEdit::editingFinished, this, &LayerLayoutPage::sheetSettingsEdited);
    }
    form->addRow(tr("Sheet width (in):"), m_widthField);
    form->addRow(tr("Sheet length (in):"), m_lengthField);
    form->addRow(tr("Edge margin (in):"), m_marginField);
    form->addRow(tr("Space between parts (in):"), m_spacingField);
    auto* arrange = new QPushButton(tr("Auto Arrange"), group);
    form->addRow(QString(), arrange);
    layout->addWidget(group);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    connect(add, &QPushButton::clicked, this, &LayerLayoutPage::addSheet);
    connect(m_sheets, &QComboBox::currentIndexChanged, this, &LayerLayoutPage::sheetChanged);
    connect(m_partList, &QListWidget::currentRowChanged, this, &LayerLayoutPage::partSelected);
    connect(arrange, &QPushButton::clicked, this, &LayerLayoutPage::autoArrange);
    // The scene also reports changes when it is rebuilt by code. An item grabs the mouse only
    // while the user holds it, so the grabber tells a drag from a redraw.
    connect(m_scene, &QGraphicsScene::changed, this, [this] {
        // Drags end in the scene; the positions are taken back at once.
        if (!m_scene->mouseGrabberItem())
            return;
        partMoved();
    });
}

// LayoutPart keeps plain pointers and has no destructor, so the outlines have to be deleted here.
LayerLayoutPage::~LayerLayoutPage()
{
    clearParts();
}

// Deletes the outlines along with the list. A copy taken from parts() shares the same pointers and
// must not be used after this.
void LayerLayoutPage::clearParts()
{
    for (LayoutPart& part : m_parts)
        qDeleteAll(part.outlines);
    m_parts.clear();
}

// Takes over the outlines in the list. The current ones are deleted first, so the new list must
// not contain any of them.
void LayerLayoutPage::setParts(const QList<LayoutPart>& parts)
{
    clearParts();
    m_parts = parts;
}

// Runs each time the wizard moves forward to this page, so going back and returning drops dragged
// positions. The resolution has to be set before buildParts, which divides by it to get inches and
// scales the kerf with it.
void LayerLayoutPage::initializePage()
{
    if (m_slicePage && m_slicePage->sourcePage() && m_slicePage->sourcePage()->pattern().body)
        setResolution(m_slicePage->sourcePage()->pattern().body->resolution);
    buildParts();
    autoArrange();
}

// Takes the units from the reference board so the sheets match it. The result is per inch even for
// a metric board: 200 units per cm give upm 200 and a return value of 508. Without a reference, or
// with a count below 1, upm is 512; the unit system is inches when there is no reference.
double LayerLayoutPage::boardScale(int* upm, bool* metric) const
{
    *metric = m_reference && m_reference->isMetric();
    // A metric board counts its units per centimetre.
    const double raw = !m_reference ? 0 : (*metric ? m_reference->unitsPerCm() : m_reference->unitsPerInch());
    *upm = raw >= 1 ? int(raw) : 512;
    return *metric ? *upm * 2.54 : *upm;
}

// The finer the reference board's units, the smaller this limit in inches. The two outputs of
// boardScale are not needed here.
double LayerLayoutPage::largestSheetIn() const
{
    int upm;
    bool metric;
    return Board::MaxRecordUnits / boardScale(&upm, &metric);
}

void LayerLayoutPage::buildParts()
{
    clearParts();
    if (!m_slicePage)
        return;
    // The kerf is reset on each build, so a value from an earlier material does not linger. It
    // counts only when the reference board has a named laser material.
    m_kerf = 0;
    if (m_reference && !m_reference->laserMaterial().name.isEmpty())
        m_kerf = m_reference->laserMaterial().kerf;
    // Half the kerf in relief cells, as the cut takes that much from each side of the line: 200
    // cells per inch and a kerf of 0.008 in give 0.8 cells.
    const double grow = m_resolution * m_kerf / 2;
    const QList<LayerSlice>& slices = m_slicePage->slices();
    for (int i = 0; i < slices.size(); ++i) {
        // Empty slices yield no part, but the layer number below still comes from the slice index,
        // so the numbers can have gaps and keep matching the slice page's rows.
        if (slices[i].paths.isEmpty())
            continue;
        // The slices belong to the slice page, so the part gets copies of its own that can be
        // grown, shifted and deleted freely.
        QList<Path*> outlines;
        for (const Path* path : slices[i].paths)
            outlines.append(new Path(*path));
        if (grow > 0) {
            // If growing yields nothing, the plain copies are kept, so a layer is not lost and
            // outlines[0] below exists.
            QList<Path*> grown = ClipperUtils::pathsOffset(outlines, grow, 1);
            if (!grown.isEmpty()) {
                qDeleteAll(outlines);
                outlines = grown;
            }
        }
        double minX = outlines[0]->minX(), minY = outlines[0]->minY();
        double maxX = outlines[0]->maxX(), maxY = outlines[0]->maxY();
        for (const Path* path : outlines) {
            minX = std::min(minX, path->minX());
            minY = std::min(minY, path->minY());
            maxX = std::max(maxX, path->maxX());
            maxY = std::max(maxY, path->maxY());
        }
        // Moves the box's corner to the origin by whole cells: minX 37 gives floor(-36.5) = -37.
        // The same shift goes to every outline of the part, so its holes and pieces keep their
        // places relative to each other.
        for (Path* path : outlines)
            path->offset(int(std::floor(0.5 - minX)), int(std::floor(0.5 - minY)), 0);
        LayoutPart part;
        part.layer = i + 1;
        part.pieces = slices[i].pieces;
        part.outlines = outlines;
        // The box is measured after growing, so packing allows for the kerf. A box 500 cells wide
        // at 200 cells per inch is 2.5 in.
        part.width = (maxX - minX) / m_resolution;
        part.height = (maxY - minY) / m_resolution;
        m_parts.append(part);
    }
}

// Packs in rows, tallest part first, without turning parts or going back to fill earlier rows or
// sheets. Every position is computed anew, so dragged ones are lost.
void LayerLayoutPage::autoArrange()
{
    const double W = m_sheetWidth - 2 * m_margin;
    const double L = m_sheetLength - 2 * m_margin;
    QList<int> order(m_parts.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, not the parts, because list rows and scene items refer to parts by their
    // place in m_parts. The stable sort keeps parts of equal height in layer order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_parts[a].height > m_parts[b].height; });
    int sheet = 0, leftOff = 0;
    double shelf = 0, shelfHeight = 0, x = 0;
    for (int index : order) {
        LayoutPart& part = m_parts[index];
        // A part larger than the usable area would not fit on a fresh sheet either, so it is
        // marked as not placed and takes no room.
        if (part.width > W || part.height > L) {
            part.sheet = -1;
            ++leftOff;
            continue;
        }
        // Starts a new row when the part would pass the right margin. With 11.5 in usable, 0.15 in
        // spacing and parts 5 in wide, the second starts at 5.15 and ends at 10.15; the third
        // would start at 10.3 and end at 15.3, so it opens a row. The gap after the last part in a
        // row is not counted against the width.
        if (x > 0 && x + part.width > W) {
            shelf += shelfHeight + m_spacing;
            x = 0;
            shelfHeight = 0;
        }
        // Heights only fall in this order, so this can trigger only for the first part of a row; a
        // row is never split between two sheets.
        if (shelf + part.height > L) {
            ++sheet;
            x = 0;
            shelf = 0;
            shelfHeight = 0;
        }
        part.sheet = sheet;
        part.x = x + m_margin;
        part.y = shelf + m_margin;
        x += part.width + m_spacing;
        shelfHeight = std::max(shelfHeight, part.height);
    }
    m_currentSheet = 0;
    // Clearing and filling the combo box changes its current index. Without the flag, sheetChanged
    // would call partMoved and copy the old scene's positions over the new layout.
    m_refilling = true;
    m_sheets->clear();
    for (int i = 1; i <= sheetCount(); ++i)
        m_sheets->addItem(tr("Sheet %1").arg(i));
    m_refilling = false;
    rebuildScene();
    refreshPartList();
    updateSummary();
    if (leftOff > 0)
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Layer Slicer"),
                                tr("%1 part(s) are larger than the work piece and were left off. Use a bigger sheet, "
                                   "or go back and reduce the finished size.")
                                    .arg(leftOff),
                                {tr("OK")});
    // The wizard asks isComplete again on this signal; without it the Finish button could keep the
    // state it had before the parts were packed.
    emit completeChanged();
}

void LayerLayoutPage::sheetSettingsEdited()
{
    m_sheetWidth = fieldNumber(m_widthField);
    m_sheetLength = fieldNumber(m_lengthField);
    m_margin = fieldNumber(m_marginField);
    m_spacing = fieldNumber(m_spacingField);
    // A side of zero or less falls back to the starting 12 x 24 in, and a negative margin or gap
    // counts as zero.
    if (m_sheetWidth <= 0)
        m_sheetWidth = 12;
    if (m_sheetLength <= 0)
        m_sheetLength = 24;
    if (m_margin < 0)
        m_margin = 0;
    if (m_spacing < 0)
        m_spacing = 0;
    // A sheet board past the project record's size would save and never
    // open again: the sides are held to what the record takes.
    const double largest = largestSheetIn();
    const QString tip = tr("At most %1 in at this board's resolution.").arg(largest, 0, 'f', 1);
    for (QLineEdit* field : {m_widthField, m_lengthField})
        field->setToolTip(tip);
    // The field is rewritten so it shows the size really used. Setting the text from code does not
    // emit editingFinished, so this slot is not entered again.
    if (m_sheetWidth > largest) {
        m_sheetWidth = largest;
        m_widthField->setText(fourDigits(largest));
    }
    if (m_sheetLength > largest) {
        m_sheetLength = largest;
        m_lengthField->setText(fourDigits(largest));
    }
    autoArrange();
}

// Derived from the highest sheet number in use: parts on sheets 0, 2 and -1 give 3. Unplaced parts
// count as 0 and the result is at least 1, so there is a sheet to show even without parts. Sheets
// added by hand are not counted.
int LayerLayoutPage::sheetCount() const
{
    int highest = 0;
    for (const LayoutPart& part : m_parts)
        highest = std::max(highest, part.sheet + 1);
    return std::max(1, highest);
}

bool LayerLayoutPage::isComplete() const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [](const LayoutPart& part) { return part.sheet >= 0; });
}

void LayerLayoutPage::rebuildScene()
{
    // Deletes the old items with any position not yet taken back by partMoved.
    m_scene->clear();
    const double s = SceneUnitsPerInch;
    auto* sheet = m_scene->addRect(0, 0, m_sheetWidth * s, m_sheetLength * s, QPen(QColor(0x5A, 0x5A, 0x5A)),
                                   QBrush(QColor(0xE8, 0xE0, 0xD0)));
    // The negative levels keep the stock and its margin line behind the parts, which stay at level
    // 0.
    sheet->setZValue(-10);
    if (m_margin > 0) {
        auto* usable = m_scene->addRect(m_margin * s, m_margin * s, (m_sheetWidth - 2 * m_margin) * s,
                                        (m_sheetLength - 2 * m_margin) * s, QPen(QColor(0xAA, 0x96, 0x78), 1, Qt::DashLine));
        usable->setZValue(-9);
    }
    for (int i = 0; i < m_parts.size(); ++i) {
        const LayoutPart& part = m_parts[i];
        if (part.sheet != m_currentSheet)
            continue;
        QPainterPath shape;
        // With odd-even filling, an outline inside another one shows as a hole.
        shape.setFillRule(Qt::OddEvenFill);
        for (const Path* outline : part.outlines) {
            const auto points = outline->gridPoints();
            if (points.empty())
                continue;
            shape.moveTo(points[0].x * s / m_resolution, points[0].y * s / m_resolution);
            for (size_t k = 1; k < points.size(); ++k)
                shape.lineTo(points[k].x * s / m_resolution, points[k].y * s / m_resolution);
            shape.closeSubpath();
        }
        auto* item = m_scene->addPath(shape, QPen(QColor(0x3C, 0x3C, 0x3C)), QBrush(QColor(0xBE, 0x96, 0x64)));
        // The shape is drawn from its own origin and placed by the item's position, so partMoved
        // can read the part's place straight from pos().
        item->setPos(part.x * s, part.y * s);
        item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
        // Ties the item to its place in m_parts. The stock and margin rectangles carry no such
        // data, which is how partMoved and partSelected tell them apart.
        item->setData(0, i);
        item->setToolTip(tr("Layer %1").arg(part.layer));
    }
    m_scene->setSceneRect(-20, -20, m_sheetWidth * s + 40, m_sheetLength * s + 40);
    m_view->fitInView(m_scene->sceneRect(), Qt::KeepAspectRatio);
}

void LayerLayoutPage::refreshPartList()
{
    // Keeps the refill from calling partSelected. Each part gets a row, placed or not, so a row
    // number is also an index into m_parts.
    const QSignalBlocker blocker(m_partList);
    m_partList->clear();
    for (const LayoutPart& part : m_parts) {
        const QString status = part.sheet < 0 ? tr("not placed") : tr("sheet %1").arg(part.sheet + 1);
        m_partList->addItem(part.pieces > 1 ? tr("Layer %1  (%2 pieces)  -  %3").arg(part.layer).arg(part.pieces).arg(status)
                                            : tr("Layer %1  -  %2").arg(part.layer).arg(status));
    }
}

void LayerLayoutPage::updateSummary()
{
    int placed = 0;
    for (const LayoutPart& part : m_parts)
        placed += part.sheet >= 0;
    QString text = tr("%1 part(s) on %2 sheet(s) of %3 x %4 in.")
                       .arg(placed)
                       .arg(sheetCount())
                       .arg(fourDigits(m_sheetWidth), fourDigits(m_sheetLength));
    if (m_kerf > 0)
        text += QStringLiteral("  ") + tr("Kerf %1 in compensated.").arg(QString::number(m_kerf, 'g', 3));
    if (placed < m_parts.size())
        text += QStringLiteral("  ") + tr("%1 part(s) not placed.").arg(m_parts.size() - placed);
    m_summary->setText(text);
}

// Copies the item positions back to m_parts in inches: an item at 250 is at 2.5 in. Parts on other
// sheets have no items and keep their values.
void LayerLayoutPage::partMoved()
{
    for (QGraphicsItem* item : m_scene->items()) {
        bool ok = false;
        const int index = item->data(0).toInt(&ok);
        if (!ok || !item->data(0).isValid() || index < 0 || index >= m_parts.size())
            continue;
        m_parts[index].x = item->pos().x() / SceneUnitsPerInch;
        m_parts[index].y = item->pos().y() / SceneUnitsPerInch;
    }
}

void LayerLayoutPage::sheetChanged(int index)
{
    if (index < 0 || m_refilling)
        return;
    // Has to come before the rebuild, which deletes the items holding the dragged positions.
    partMoved();
    m_currentSheet = index;
    rebuildScene();
    refreshPartList();
}

void LayerLayoutPage::addSheet()
{
    // Adding to an empty combo box would select the item at once; the flag leaves the switch to
    // the explicit index change below.
    m_refilling = true;
    m_sheets->addItem(tr("Sheet %1").arg(m_sheets->count() + 1));
    m_refilling = false;
    m_sheets->setCurrentIndex(m_sheets->count() - 1);
}

void LayerLayoutPage::partSelected(int index)
{
    if (index < 0 || index >= m_parts.size())
        return;
    const LayoutPart& part = m_parts[index];
    if (part.sheet >= 0 && part.sheet != m_currentSheet) {
        partMoved();
        // Runs sheetChanged before it returns, so the loop below already sees the items of the new
        // sheet. An unplaced part has no item, and then nothing is selected.
        m_sheets->setCurrentIndex(part.sheet);
    }
    for (QGraphicsItem* item : m_scene->items())
        item->setSelected(item->data(0).isValid() && item->data(0).toInt() == index);
}

int LayerLayoutPage::commit()
{
    // Picks up a last drag on the shown sheet before the boards are made.
    partMoved();
    if (!mainForm)
        return 0;
    const double thickness = m_slicePage ? m_slicePage->spec().thickness : 0.125;
    int upm;
    bool metric;
    const double s = boardScale(&upm, &metric);
    // Rounds to whole board units: 0.125 in at 512 per inch is 64. A thickness that rounds to zero
    // falls back to 1/8 in.
    int depth = int(thickness * s + 0.5);
    if (depth < 1)
        depth = int(0.125 * s + 0.5);
    int boards = 0;
    for (int sheet = 0; sheet < sheetCount(); ++sheet) {
        // A sheet without parts gets no board, while the others keep their own sheet number in the
        // file name.
        if (std::none_of(m_parts.begin(), m_parts.end(), [sheet](const LayoutPart& p) { return p.sheet == sheet; }))
            continue;
        auto* board = new Board(upm, int(m_sheetWidth * s + 0.5), int(m_sheetLength * s + 0.5), depth,
                                metric ? Board::Metric : Board::Inches, QString(), false, false, false, false);
        board->machineTarget = mainForm->files().defaultMachineTargetForNewBoard();
        board->setFilePath(QStringLiteral("LayerSlicer_Sheet%1").arg(sheet + 1));
        BoardWin* view = mainForm->documentTabs().startCreateBoardWin(board);
        Bit* bit = Board::cuttingBit();
        for (const LayoutPart& part : m_parts) {
            if (part.sheet != sheet)
                continue;
            // Rounding with floor also works for a part dragged to a negative position, where a
            // plain cast would round toward zero.
            const int px = int(std::floor(part.x * s + 0.5));
            const int py = int(std::floor(part.y * s + 0.5));
            for (const Path* outline : part.outlines) {
                // Goes from cells to board units, 512 / 200 = 2.56 units per cell. The part's own
                // outline stays in cells, and the scaled copy is deleted after the call, so
                // makeCutCarving has to be done with it by then.
                Path* scaled = LayerSlicer::scalePath(outline, s / m_resolution);
                if (!scaled)
                    continue;
                scaled->offset(px, py, 0);
                BoardEditor::makeCutCarving(board, Board::Face0, scaled, bit);
                delete scaled;
            }
        }
        mainForm->documentTabs().finishCreateBoardWin(view);
        ++boards;
    }
    return boards;
}
