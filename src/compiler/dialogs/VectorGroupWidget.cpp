/*
 * Runs the panel that edits a carving group's vector regions on a temporary board. The edits go to
 * a VectorGroupData held by the panel, which OK hands to the group and Cancel leaves for the
 * destructor to delete. Laser settings are different: they are written to the group at once, and
 * savedLaser restores them unless OK was pressed. Both buttons pass through close, which gives the
 * main window back through handBack before deletion is queued. If the panel is destroyed without
 * that, the destructor queues the window work on the document view.
 */
#include "compiler/dialogs/VectorGroupWidget.h"

#include "compiler/dialogs/VectorGroupHost.h"
#include "compiler/dialogs/VectorGroupWin.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "carving/CarvingVectorGroup.h"
#include "core/Undo.h"
#include "widgets/PerMinuteLabel.h"

#include <QButtonGroup>
#include <QMetaObject>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <memory>

namespace {

QString shortest(double value)
{
    // Six significant digits without trailing zeros: 12.50 shows as 12.5 and 33.333333 as 33.3333.
    return QString::number(value, 'g', 6);
}

QString bitName(const Bit* bit)
{
    return bit ? bit->description.name : QStringLiteral("No Bit");
}

// A whole number from the text, or false.
bool readInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

bool readReal(const QString& text, double* value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

// Data passed in takes precedence; the group's own data is looked at only when none is given. No
// data at all counts as no extent.
bool VectorGroupWidget::hasExtent(CarvingVectorGroup* group, VectorGroupData* data)
{
    if (!data)
        data = group ? dynamic_cast<VectorGroupData*>(group->vectorGroupData) : nullptr;
    if (!data)
        return false;
    const TykMath::Rect2d box = data->bounds();
    // The view's board is the truncated extent: at least one cell each way.
    return std::isfinite(box.width()) && std::isfinite(box.height()) && box.width() >= 1 && box.height() >= 1;
}

// Takes ownership of data whatever the outcome: it is deleted here on refusal and otherwise
// belongs to the panel.
VectorGroupWidget* VectorGroupWidget::open(CarvingVectorGroup* group, VectorGroupData* data, QWidget* parent)
{
    if (!group || !dynamic_cast<Board*>(group->board()) || !hasExtent(group, data)) {
        delete data;
        return nullptr;
    }
    return new VectorGroupWidget(group, data, parent);
}

VectorGroupWidget::VectorGroupWidget(CarvingVectorGroup* g, VectorGroupData* d, QWidget* parent,
                                     const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), group(g)
{
    setupUi(this);
    if (name)
        setObjectName(QLatin1String(name));
    // Taken before setupLaserForm can write to the group, so restoreLaser has the untouched
    // settings to go back to.
    savedLaser = group->laserSettings;
    VectorGroupHost* host = VectorGroupHost::instance();
    Board* board = groupBoard();

    auto* old = dynamic_cast<VectorGroupData*>(group->vectorGroupData);
    if (d) {
        data = d;
        // New data for a changed group would lose the user's earlier region choices, so they are
        // copied from the data it replaces.
        if (group->changed && old && old != d)
            carryChoicesOver(old);
    } else {
        // The panel edits a copy, so the group's own data stays as it was until OK.
        data = old ? new VectorGroupData(*old) : new VectorGroupData();
    }

    hidePushButton->setChecked(data->hidden);
    // setChecked does not emit clicked, so the slot is called directly to give the button its
    // colour.
    on_hidePushButton_clicked(data->hidden);
    switch (data->toolMode) {
    case VectorGroupData::Toggle: toggleRadioButton->setChecked(true); break;
    case VectorGroupData::All: allRadioButton->setChecked(true); break;
    default: alternatingRadioButton->setChecked(true); break;
    }
    connect(modeButtonGroup, &QButtonGroup::buttonClicked, this, &VectorGroupWidget::modeChanged);

    // One sign of laser work is enough: the group's settings, its data, the board, a laser pocket
    // bit, or laser edit mode on an isTarvish2 board.
    laserMode = group->laserSettings.op != LaserSettings::None || data->laser || (board && board->laser) ||
                (data->pocketBit && data->pocketBit->description.toolType == Bit::Laser) ||
                (board && board->isTarvish2() && board->laserEditMode);
    if (laserMode) {
        // Each bit is replaced only if a laser bit is found; otherwise the data keeps the one it
        // had.
        if (Bit* etch = Board::etchingBit())
            data->setBit(etch);
        Bit* raster = Board::rasteringBit();
        if (!raster && board)
            raster = board->patternBit();
        if (raster)
            data->setPocketBit(raster);
        data->setMaxDepth(0.1);
        data->laser = true;
    }

    if (data->boundaryBit)
        chooseCenterlineBitButton->setText(bitName(data->boundaryBit));
    choosePocketBitButton->setText(bitName(data->pocketBit));
    maxDepthLineEdit->setText(shortest(data->maxDepth));
    stepoverLineEdit->setText(shortest(data->stepOverPercent));
    if (data->boundaryBit)
        _setDblRange(maxDepthLineEdit, 0, data->boundaryBit->maxDepth(), 3, false);
    // A stepover of 0 would never advance: the pocket needs at least 1 %.
    const QString stepoverTip = stepoverLineEdit->toolTip();
    _setIntRange(stepoverLineEdit, 1, 100, false);
    stepoverLineEdit->setToolTip(stepoverTip);
    if (laserMode)
        setupLaserForm();

    editWin = new VectorGroupWin(vectorGroupView, this, "vectorGroupWin");
    vectorGroupView->setChild(editWin, editWin);
    vectorGroupView->showMaximized();

    // Remembered before the window is taken over, because handBack and the destructor need the
    // document view to return to.
    activeWin = host ? host->activeWin() : nullptr;
    if (host)
        host->setTool(0);
    if (activeWin && activeWin->board())
        if (Undo* history = activeWin->board()->undoHistory())
            history->checkPoint(QStringLiteral("VectorGroupEdit"));
    if (host) {
        host->setSurrogate(activeWin, editWin);
        host->hideWindow(this);
    }

    connect(editWin, &BoardWin::shownChanged, vectorGroupView, &QWidget::setVisible);

    const TykMath::Rect2d box = data->bounds();
    // The extent is cut to whole cells, so 300.7 by 200.2 gives a board of 300 by 200. Without a
    // group board the resolution is 128, and the fourth argument becomes 96.
    const int upi = board ? int(board->profileResolution()) : 128;
    tempBoard = new Board(upi, int(box.width()), int(box.height()), int(upi * 0.75), Board::Inches, QString(),
                          false, true, false, false);
    // The panel deletes tempBoard itself, so the view must not treat the board as its own.
    editWin->notOwner = true;
    editWin->setBoard(tempBoard);
    if (host && editWin->undoHistory)
        connect(editWin->undoHistory, &Undo::stateChanged, editWin, [](Undo* history) {
            // The host is looked up again on each signal, since it may have been unregistered
            // after the panel opened.
            if (VectorGroupHost* h = VectorGroupHost::instance())
                h->setUndoState(history);
        });
    if (host) {
        host->updateActions();
        host->setBoardWinOptions();
        // After the action states, which show the hidden board view's texture.
        host->checkNoTexture();
    }
}

VectorGroupWidget::~VectorGroupWidget()
{
    // Only the panel's own objects go here: no window work, no render and no
    // wait for one (an event loop nested in a destructor can take down what
    // is deleting this panel). OK and Cancel hand back before; taken down
    // without them (its window closing), the window's part runs as a queued
    // step on the document view, if it is still there.
    if (!returned) {
        Board* home = activeWin ? activeWin->board() : nullptr;
        // The group's settings put back below are read by any render still
        // running: it is cancelled and joined first (no event loop).
        if (home)
            home->settleRendersForEdit();
        restoreLaser();
        if (activeWin) {
            // The guarded pointer turns null if the document view is deleted before the queued
            // step runs, and the step then does nothing.
            const QPointer<BoardWin> doc(activeWin);
            QMetaObject::invokeMethod(
                activeWin.data(),
                [doc] {
                    if (!doc)
                        return;
                    if (VectorGroupHost* host = VectorGroupHost::instance()) {
                        host->setSurrogate(doc, nullptr);
                        host->setActiveWin(doc);
                        host->setTool(0);
                        host->updateActions();
                        host->showWindow();
                    }
                    if (Board* board = doc->board()) {
                        if (board->laser || board->isTarvish2())
                            board->updateLaserBits();
                        board->renderInBackground(true);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    // After OK the data has already gone to the group or been deleted, so only a panel that was
    // not accepted still owns it.
    if (!accepted) {
        delete data;
        data = nullptr;
    }
    // The view does not own its board: it goes first, then the board (the
    // window's pointer to the view as a stand-in is guarded).
    if (editWin) {
        editWin->notOwner = true;
        delete editWin;
        editWin = nullptr;
    }
    delete tempBoard;
    tempBoard = nullptr;
}

void VectorGroupWidget::restoreLaser()
{
    // Whatever the laser form wrote goes back to what the group had.
    if (!accepted && group && !group->laserSettings.identicalTo(savedLaser))
        group->setLaserSettings(savedLaser, false);
}

void VectorGroupWidget::handBack()
{
    if (returned)
        return;
    // Set before any other work, so a repeated call returns at once and the destructor skips its
    // own version of the return.
    returned = true;
    VectorGroupHost* host = VectorGroupHost::instance();
    Board* home = activeWin ? activeWin->board() : nullptr;
    // Whatever started it, a render still reading the group ends before its
    // settings change.
    if (home)
        home->settleRendersForEdit();
    // After OK this changes nothing, because accepted is already set and the new laser settings
    // stay.
    restoreLaser();
    if (host) {
        host->saveBoardWinOptions();
        host->setSurrogate(activeWin, nullptr);
        host->setActiveWin(activeWin);
        host->setTool(0);
        host->updateActions();
        host->showWindow();
    }
    if (home) {
        if (home->laser || home->isTarvish2())
            home->updateLaserBits();
        // Asked for from the event loop, once this step and the button that
        // called it have returned: no render on their stack.
        home->renderLater(true);
    }
}

// Regions are matched by node and by position in that node's list. With two regions before and
// three now, the first two take over the old state and type. The third gets what the tool mode
// gives it, or Unset if the tool mode does not apply.
void VectorGroupWidget::carryChoicesOver(VectorGroupData* old)
{
    for (auto it = data->nodeRegions.cbegin(); it != data->nodeRegions.cend(); ++it) {
        const QList<unsigned short>& fresh = it.value();
        const auto found = old->nodeRegions.constFind(it.key());
        qsizetype kept = 0;
        if (found != old->nodeRegions.cend()) {
            const QList<unsigned short>& before = found.value();
            kept = std::min(before.size(), fresh.size());
            for (qsizetype i = 0; i < kept; ++i) {
                data->setState(fresh[i], old->state(before[i]));
                data->setType(fresh[i], old->type(before[i]));
            }
        }
        for (qsizetype i = kept; i < fresh.size(); ++i)
            if (!data->applyToolModeToRegion(fresh[i]))
                data->setState(fresh[i], RegionInfo::Unset);
    }
    // keys() returns a separate list, so the calls in the loop may change data->regions without
    // upsetting the iteration.
    const QList<unsigned short> ids = data->regions.keys();
    for (unsigned short id : ids)
        if (data->state(id) == RegionInfo::On) {
            // Only state and type were copied, so regions that are On need their boundary and
            // pocket paths worked out from the new geometry.
            data->setRegionPaths(id, data->centerlineSingleRegion(id));
            data->setPocketPaths(id, data->pocketSingleRegion(id));
        }
}

void VectorGroupWidget::setupLaserForm()
{
    boundaryBitLabel->setText(QStringLiteral("Boundary"));
    chooseCenterlineBitButton->setCheckable(true);
    chooseCenterlineBitButton->setChecked(data->boundaryEnabled);
    chooseCenterlineBitButton->setText(data->boundaryEnabled ? QStringLiteral("Enabled")
                                                             : QStringLiteral("Disabled"));
    choosePocketBitButton->hide();
    pocketBitLabel->hide();

    // A group without laser settings starts from the board's material, or from a default material
    // if there is no board. The result is written to the group at once, so the edit handlers can
    // read and change it there.
    LaserSettings settings = group->laserSettings;
    if (settings.op == LaserSettings::None) {
        Board* board = groupBoard();
        settings = LaserSettings::fromMaterial(board ? board->laserMaterial() : LaserMaterial(),
                                               LaserSettings::Raster);
    }
    group->setLaserSettings(settings, false);

    maxDepthLabel->setText(QStringLiteral("Etch Power (%)"));
    // Laser mode reuses the depth and stepover fields for power and speed, so their ranges and
    // texts are replaced here. The edit handlers check laserMode to tell which meaning applies.
    _setIntRange(maxDepthLineEdit, 0, 100, false);
    maxDepthLineEdit->setText(QString::number(settings.etch.power));
    stepoverLabel->setText(QStringLiteral("Etch Speed (ips)"));
    _setDblRange(stepoverLineEdit, 0.01, 200, 3, false);
    stepoverLineEdit->setText(shortest(settings.etch.speed));
    maxDepthLineEdit->show();
    stepoverLineEdit->show();
    // The label is added only while its grid cell is empty, so a second call cannot stack another
    // on top.
    if (!gridLayout_3->itemAtPosition(3, 1)) {
        Board* board = groupBoard();
        QLabel* perMinute = makePerMinuteLabel(stepoverLineEdit, board && board->isMetric());
        perMinute->setObjectName(QStringLiteral("perMinuteLabel"));
        gridLayout_3->addWidget(perMinute, 3, 1, Qt::AlignHCenter);
    }
}

Board* VectorGroupWidget::groupBoard() const
{
    return group ? dynamic_cast<Board*>(group->board()) : nullptr;
}

// Toggle is also the answer when no button is checked.
VectorGroupData::ToolMode VectorGroupWidget::mode() const
{
    if (toggleRadioButton->isChecked())
        return VectorGroupData::Toggle;
    if (alternatingRadioButton->isChecked())
        return VectorGroupData::Alternating;
    if (allRadioButton->isChecked())
        return VectorGroupData::All;
    return VectorGroupData::Toggle;
}

void VectorGroupWidget::modeChanged()
{
    if (data)
        data->toolMode = mode();
}

void VectorGroupWidget::close()
{
    // The window is returned while the panel still exists. deleteLater then leaves the deletion to
    // the event loop, so the button slot that called this can finish on a live object.
    handBack();
    QWidget::close();
    deleteLater();
}

void VectorGroupWidget::on_buttonOk_clicked(bool)
{
    if (accepted)
        return;
    // Must be set before close, because restoreLaser and the destructor both read it to decide
    // what to undo.
    accepted = true;
    if (group->changed || data->changed || panelChanged) {
        // The group receives the pointer itself, not a copy. With nothing changed the panel's copy
        // is deleted and the group keeps the data it had.
        group->setData(data);
    } else {
        delete data;
    }
    // Cleared in both cases, so the destructor and late slots cannot reach data the panel no
    // longer owns.
    data = nullptr;
    // The hidden flag is written to whichever data the group now holds, so it is kept even when
    // nothing else changed.
    if (group->vectorGroupData)
        group->vectorGroupData->hidden = hidePushButton->isChecked();
    group->changed = false;
    close();
}

void VectorGroupWidget::on_buttonCancel_clicked(bool)
{
    if (accepted)
        return;
    // The destructor deletes the copy and puts the laser settings back.
    close();
}

void VectorGroupWidget::on_resetPushButton_clicked(bool)
{
    if (!data)
        return;
    data->clearAll();
    // The flag is set before update so that the redraw it asks for finds it.
    editWin->rebuild = true;
    editWin->update(false);
}

void VectorGroupWidget::on_hidePushButton_clicked(bool checked)
{
    // A sheet needs a selector before its braces, or Qt ignores it.
    hidePushButton->setStyleSheet(checked
                                      ? QStringLiteral("QPushButton { background : magenta; border : none; }")
                                      : QStringLiteral("QPushButton { background : gray; border : none; }"));
}

// The caller owns the chooser, and the unique_ptr deletes it when the slot ends even though it has
// a parent widget.
std::unique_ptr<BitSelect> VectorGroupWidget::makeBitChooser()
{
    VectorGroupHost* host = VectorGroupHost::instance();
    Board* board = groupBoard();
    QWidget* chooserParent = parentWidget();
    return std::unique_ptr<BitSelect>(host ? host->createBitSelect(board, group->face(), chooserParent, QString())
                                           : BitSelect::create(board, group->face(), chooserParent, QString()));
}

void VectorGroupWidget::on_chooseCenterlineBitButton_clicked(bool)
{
    if (!data)
        return;
    // In laser mode this button is a checkable switch for the boundary and opens no chooser.
    if (laserMode) {
        data->boundaryEnabled = chooseCenterlineBitButton->isChecked();
        chooseCenterlineBitButton->setText(data->boundaryEnabled ? QStringLiteral("Enabled")
                                                                 : QStringLiteral("Disabled"));
        panelChanged = true;
        return;
    }
    std::unique_ptr<BitSelect> chooser = makeBitChooser();
    if (!chooser)
        return;
    chooser->disableInset();
    chooser->setMaxPassDepth(data->boundaryMaxPassDepth);
    chooser->setCleanPass(data->cleanPass);
    chooser->setBit(data->boundaryBit, BitSelect::VectorBit);
    chooser->setDepth(data->maxDepth);
    // The depth field is blank while the chooser is open. The last line of the slot fills it from
    // data->maxDepth, so cancelling at a depth of 0.25 shows 0.25 again.
    maxDepthLineEdit->setText(QString());
    if (chooser->exec() == 1) {
        Bit* bit = chooser->bit();
        data->setBit(bit);
        data->cleanPass = chooser->cleanPass();
        data->boundaryMaxPassDepth = chooser->maxPassDepth();
        data->setMaxDepth(chooser->depth());
        // The field's upper limit follows the new bit; with no bit chosen the earlier range stays.
        if (bit)
            _setDblRange(maxDepthLineEdit, 0, bit->maxDepth(), 3, false);
        panelChanged = true;
        chooseCenterlineBitButton->setText(bitName(data->boundaryBit));
    }
    maxDepthLineEdit->setText(shortest(data->maxDepth));
}

void VectorGroupWidget::on_choosePocketBitButton_clicked(bool)
{
    if (!data)
        return;
    std::unique_ptr<BitSelect> chooser = makeBitChooser();
    if (!chooser)
        return;
    chooser->disableDepth();
    chooser->disableInset();
    chooser->disableCleanPass();
    chooser->setBit(data->pocketBit, BitSelect::PocketBit);
    chooser->setMaxPassDepth(data->pocketMaxPassDepth);
    if (chooser->exec() == 1) {
        data->setPocketBit(chooser->bit());
        // This sets the pocket's pass depth; the boundary's is kept separately in
        // boundaryMaxPassDepth.
        data->setMaxPassDepth(chooser->maxPassDepth());
        choosePocketBitButton->setText(bitName(data->pocketBit));
    }
}

// textEdited fires for the user's typing and not for setText, so filling the field from code does
// not come back here. Text that is invalid or out of range is ignored and the last good value
// stays: in laser mode 55 is stored, while 101 leaves the 55.
void VectorGroupWidget::on_maxDepthLineEdit_textEdited(const QString& text)
{
    if (laserMode) {
        int power = 0;
        if (!readInt(text, &power) || power < 0 || power > 100)
            return;
        // Changing a copy of the current settings keeps the etch speed and the other fields as
        // they are.
        LaserSettings settings = group->laserSettings;
        settings.etch.power = power;
        group->setLaserSettings(settings, false);
        return;
    }
    double depth = 0;
    if (!data || !readReal(text, &depth) || depth < 0)
        return;
    // Without a boundary bit there is no upper limit on the depth.
    if (data->boundaryBit && depth > data->boundaryBit->maxDepth())
        return;
    data->setMaxDepth(depth);
}

// Each keystroke is handled by itself, so typing 40 stores 4 and then 40.
void VectorGroupWidget::on_stepoverLineEdit_textEdited(const QString& text)
{
    double value = 0;
    if (!readReal(text, &value))
        return;
    if (laserMode) {
        if (value < 0.01 || value > 200)
            return;
        LaserSettings settings = group->laserSettings;
        settings.etch.speed = float(value);
        group->setLaserSettings(settings, false);
        return;
    }
    // Outside laser mode the value is a percentage from 1 to 100, the range set on the field in
    // the constructor. Typing 0 leaves the previous stepover in place.
    if (!data || value < 1 || value > 100)
        return;
    data->setStepOverPercent(value);
}
