// The workspace dialog's commands: view and zoom buttons, the context menu, the keys, auto
// connect, undo and redo, rotate mode and the split; and saving the workspace file.
#include "dxf/dialogs/DXFWinDialog.h"

#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFWorkspaceFile.h"
#include "dxf/dialogs/DXFImportList.h"
#include "dxf/dialogs/DXFWin.h"
#include "dxf/dialogs/DxfProgressWindow.h"

#include <QCursor>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A drawing's workspace is saved beside it under its own name: only the file's suffix changes.
QString workspaceName(const QString& path)
{
    // The suffix is what follows the last dot, compared without regard to case: "part.v2.DXF"
    // becomes "part.v2.dws". The dot stays because just the suffix's length is cut. Names with
    // another suffix, and empty ones, come back unchanged.
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) != 0)
        return path;
    return path.left(path.size() - info.suffix().size()) + QStringLiteral("dws");
}

} // namespace

// ---- View and zoom ----

void DXFWinDialog::on_pointerButton_clicked()
{
    if (_pDxfWin)
        _pDxfWin->pointerButtonClicked();
}

void DXFWinDialog::on_panButton_clicked()
{
    if (_pDxfWin)
        _pDxfWin->panButtonClicked();
}

void DXFWinDialog::on_zoomButton_clicked()
{
    if (_pDxfWin)
        _pDxfWin->zoomButtonClicked();
}

void DXFWinDialog::on_zoomToWindowButton_clicked()
{
    if (_pModel)
        zoomToBoundingBox(_pModel->getAllItemsBoundingBox(true));
}

void DXFWinDialog::on_zoomToSelectionButton_clicked()
{
    if (!_pModel)
        return;
    DoubleRect r = _pModel->getSelectedItemsBoundingBox();
    // Written as negated comparisons so that a box flat in either direction, or one holding a NaN,
    // is rejected too. There is no area to zoom to in such a box, so the view falls back to the
    // items' box.
    if (!(r.maxX > r.minX) || !(r.maxY > r.minY))
        r = _pModel->getAllItemsBoundingBox(false);
    zoomToBoundingBox(r);
}

void DXFWinDialog::on_zoomToBoardButton_clicked()
{
    DXFBoard* b = _pModel ? _pModel->currentBoard() : nullptr;
    if (!b)
        return;
    zoomToBoundingBox(b->marginRect());
}

// The one path from the dialog's zoom commands to the view; without a view it does nothing.
void DXFWinDialog::zoomToBoundingBox(const DoubleRect& rect)
{
    if (_pDxfWin)
        _pDxfWin->zoomToBoundingBox(rect);
}

// ---- Context menu ----

QMenu* DXFWinDialog::createContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!_pModel)
        return menu;
    const QList<DXFModelItem*> selected = _pModel->selectedItems();
    const auto add = [&](const QString& text, void (DXFWinDialog::*slot)()) {
        menu->addAction(text, this, slot);
    };
    // The common end of all three menus. The grid action goes straight to the view, the save
    // actions to the dialog.
    const auto tail = [&](const QString& grid) {
        menu->addSeparator();
        menu->addAction(grid, _pDxfWin, &DXFWin::toggleGrid);
        menu->addSeparator();
        add(tr("&Save"), &DXFWinDialog::menuSave);
        add(tr("Save As..."), &DXFWinDialog::menuSaveAs);
    };
    // The two questions are put to the model separately, so a selection may be offered either
    // entry, both or neither.
    const auto deleteRestore = [&] {
        if (_pModel->canDeleteSelectedItems())
            add(tr("Move to Deleted List"), &DXFWinDialog::menuDelete);
        if (_pModel->canRestoreSelectedItems())
            add(tr("Restore from Deleted List"), &DXFWinDialog::menuRestore);
    };
    const auto flips = [&] {
        add(tr("Flip Selection &Horizontally"), &DXFWinDialog::menuFlipHorizontal);
        add(tr("Flip Selection &Vertically"), &DXFWinDialog::menuFlipVertical);
        add(tr("&Rotate Selection"), &DXFWinDialog::menuRotate);
    };
    if (selected.isEmpty()) {
        add(tr("Select &All"), &DXFWinDialog::menuSelectAll);
        tail(tr("Toggle Grid"));
        return menu;
    }
    if (selected.size() == 1) {
        if (_pModel->canFlipRotateSelectedItems())
            flips();
        if (_pModel->canGroupSelectedItems())
            add(tr("&Group Selection"), &DXFWinDialog::menuGroup);
        deleteRestore();
        if (qobject_cast<DXFGroup*>(selected.first()) || qobject_cast<DXFShape*>(selected.first()))
            add(tr("Re&name"), &DXFWinDialog::menuRename);
        menu->addSeparator();
        add(tr("Select &All"), &DXFWinDialog::menuSelectAll);
        add(tr("&Deselect All"), &DXFWinDialog::menuDeselectAll);
        tail(tr("Toggle Grid"));
        return menu;
    }
    // Flips and grouping are offered for several items when all of them are shapes or groups; a
    // board among them removes these entries.
    if (_pModel->selectedItemsAreAllShapesOrGroups()) {
        flips();
        if (_pModel->canGroupSelectedItems())
            add(tr("&Group Selection"), &DXFWinDialog::menuGroup);
        if (_pModel->hasSelectedGroups())
            add(tr("Remove Selected Group(s)"), &DXFWinDialog::menuRemoveSelectedGroups);
    }
    deleteRestore();
    // Among several items, renaming is offered when exactly one is a group; menuRename then
    // searches the selection for that group.
    if (_pModel->hasOneSelectedGroup())
        add(tr("Re&name"), &DXFWinDialog::menuRename);
    menu->addSeparator();
    add(tr("Select &All"), &DXFWinDialog::menuSelectAll);
    add(tr("&Deselect All"), &DXFWinDialog::menuDeselectAll);
    tail(tr("&Toggle Grid"));
    return menu;
}

void DXFWinDialog::contextMenu(const QPoint& point)
{
    // Shown without a loop of its own: the press that asked for it has returned.
    createContextMenu()->popup(point);
}

// Like the flips and selection commands below, it refreshes the buttons afterwards, because their
// state depends on the selected items.
void DXFWinDialog::menuRotate()
{
    if (!_pModel)
        return;
    _pModel->rotateSelectedItems();
    updateButtonsForSelectionChange();
}

void DXFWinDialog::menuFlipHorizontal()
{
    if (!_pModel)
        return;
    _pModel->flipSelectedItems(DoublePoint::X);
    updateButtonsForSelectionChange();
}

void DXFWinDialog::menuFlipVertical()
{
    if (!_pModel)
        return;
    _pModel->flipSelectedItems(DoublePoint::Y);
    updateButtonsForSelectionChange();
}

void DXFWinDialog::menuSelectAll()
{
    if (!_pModel)
        return;
    _pModel->selectAll(true);
    updateButtonsForSelectionChange();
}

void DXFWinDialog::menuDeselectAll()
{
    if (!_pModel)
        return;
    _pModel->selectAll(false);
    updateButtonsForSelectionChange();
}

// A single selected item is renamed whatever its kind. Among several, the first group found is
// taken, which matches the condition under which the context menu offers the entry.
void DXFWinDialog::menuRename()
{
    if (!_pModel)
        return;
    const QList<DXFModelItem*> selected = _pModel->selectedItems();
    if (selected.size() == 1) {
        _list->startItemRename(selected.first());
        return;
    }
    for (DXFModelItem* item : selected)
        if (qobject_cast<DXFGroup*>(item)) {
            _list->startItemRename(item);
            return;
        }
}

void DXFWinDialog::menuGroup()
{
    if (_pModel)
        _pModel->groupSelectedItems();
}

void DXFWinDialog::menuRemoveSelectedGroups()
{
    if (_pModel)
        _pModel->removeSelectedGroups();
}

void DXFWinDialog::menuDelete()
{
    if (_pModel)
        _pModel->deleteSelectedItems();
}

void DXFWinDialog::menuRestore()
{
    if (_pModel)
        _pModel->restoreSelectedItems();
}

// ---- Keys ----

bool DXFWinDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !_pModel)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    const int k = key->key();
    // Tells presses in the list from presses in the dialog itself, since the list has its own
    // handling for some of the keys.
    const bool toList = watched == _list;
    // Commands that change the model or the view wait until a drag or rotation has ended. Presses
    // in other watched widgets, such as the size fields, are excluded so that editing keys like
    // Ctrl+X and Delete keep their meaning for text.
    if (_pDxfWin && !_pDxfWin->inDragOrRotate() && (watched == this || toList)) {
        if (control && k == Qt::Key_G)
            _pDxfWin->toggleGrid();
        else if (control && k == Qt::Key_O)
            on_zoomToWindowButton_clicked();
        else if (control && k == Qt::Key_X && _pModel->canRestoreSelectedItems())
            _pModel->restoreSelectedItems();
        // The list handles these three itself: one press acts once.
        else if (!toList && control && k == Qt::Key_Y)
            _pModel->redo();
        else if (!toList && control && k == Qt::Key_Z)
            on_undoToolButton_clicked();
        else if (!toList && k == Qt::Key_Delete && _pModel->canDeleteSelectedItems())
            _pModel->deleteSelectedItems();
    }
    // Stands outside the block above so that it also works during a rotation, where clicking the
    // checkable button again ends the mode. click() does nothing while the button is disabled.
    if (control && k == Qt::Key_R && toolTabWidget->currentIndex() == 1)
        rotateButton->click();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        const bool sizeField = watched == xWorkingModelSizeEdit || watched == yWorkingModelSizeEdit;
        if (sizeField) {
            // Applied here, once: the fields then show the new size, so the edit's end when the
            // focus leaves finds nothing more to scale.
            if (watched == xWorkingModelSizeEdit)
                xWorkingModelSizeChanged();
            else
                yWorkingModelSizeChanged();
            _workingModelSizeDirty = true;
            updateWorkingModelSize();
        }
        // Moving the focus ends the edit in the field being left. For a size field this must come
        // after the new size has been applied and shown.
        focusNextChild();
        // Consuming the key keeps it from the line edit, whose own Return handling would signal
        // editingFinished once more.
        if (sizeField)
            return true;
    }
    // Escape ends the rotation through the button, so it takes the same path as a mouse click.
    // keyPressEvent then keeps the key from closing the dialog.
    if (k == Qt::Key_Escape && _pDxfWin && _pDxfWin->inRotate())
        rotateButton->click();
    return QDialog::eventFilter(watched, event);
}

void DXFWinDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the window; Return moved the focus in the filter.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog's own handler would reject the dialog on Escape and press the default button on
        // Return. Accepting the event also stops it from travelling on to a parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Auto connect, undo, rotate, split ----

double DXFWinDialog::thresholdInDesignUnits() const
{
    return _threshold * _toDesign();
}

// The box is the finer of the two controls: the threshold keeps its exact value while the slider
// shows whole thousandths.
void DXFWinDialog::on_thresholdDoubleBox_valueChanged(double v)
{
    _threshold = v;
    // Without the blocker the slider's slot would run and overwrite the threshold with the
    // slider's rounded position.
    const QSignalBlocker block(thresholdSlider);
    // int() truncates, and the small addition makes up for floating-point error: a product of
    // 289.99999999999997 still gives 290.
    thresholdSlider->setValue(int(v * 1000 + 1e-9));
}

void DXFWinDialog::on_thresholdSlider_valueChanged(int value)
{
    // Slider positions are thousandths held between 1 and 1000: 250 gives 0.25, and 0 gives 0.001,
    // so the slider cannot set a threshold of zero.
    _threshold = std::max(1, std::min(1000, value)) / 1000.0;
    const QSignalBlocker block(thresholdDoubleBox);
    thresholdDoubleBox->setValue(_threshold);
}

// Runs the model's auto connect with an abortable progress window. Both the window and its adapter
// live on the stack, so the model may use the adapter only during the call.
void DXFWinDialog::on_autoConnectButton_clicked()
{
    if (!_pModel)
        return;
    _autoConnectRunning = true;
    // Equal minimum and maximum give a busy indicator instead of a percentage. The minimum
    // duration below keeps the window away when the work is expected to take under a second.
    QProgressDialog progress(QString(), tr("Abort Auto Connect"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(tr("Auto Connecting"));
    progress.setMinimumDuration(1000);
    DxfProgressWindow adapter(&progress);
    _pModel->autoConnectSelectedItems(thresholdInDesignUnits(), &adapter);
    _autoConnectRunning = false;
    progress.close();
}

// Also the target of Ctrl+Z in the event filter. The running flag spans the whole model call, so
// code reached from within undo() can tell that an undo is under way; redo sets no such flag.
void DXFWinDialog::on_undoToolButton_clicked()
{
    if (!_pModel)
        return;
    _undoRunning = true;
    itemCntlCD->display(QString());
    closedCntlCD->display(QString());
    setCursor(Qt::WaitCursor);
    _pModel->undo();
    unsetCursor();
    _undoRunning = false;
}

void DXFWinDialog::on_redoToolButton_clicked()
{
    if (!_pModel)
        return;
    setCursor(Qt::WaitCursor);
    _pModel->redo();
    unsetCursor();
}

// Both buttons stay disabled during a rotation whatever the undo state. The state therefore has to
// be reported again when the mode changes, which updateControlsForRotate asks of the model.
void DXFWinDialog::undoStateChanged(DXFUndo::UndoState state)
{
    const bool rotating = _pDxfWin && _pDxfWin->inRotate();
    undoToolButton->setEnabled(!rotating && (state == DXFUndo::CanUndo || state == DXFUndo::CanUndoRedo));
    redoToolButton->setEnabled(!rotating && (state == DXFUndo::CanRedo || state == DXFUndo::CanUndoRedo));
}

// Brings the controls in line with rotate mode being on or off. The rotate button is not among
// those disabled, because it is also the way out of the mode.
void DXFWinDialog::updateControlsForRotate(bool on)
{
    {
        // The button is made to follow the mode here, so its toggled signal must not act as a
        // fresh request. The braces end the blocking right after the change.
        const QSignalBlocker block(rotateButton);
        rotateButton->setChecked(on);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{_list, pointerButton, zoomButton, panButton, flipHorizontalButton,
                                                      flipVerticalButton, saveButton, splitButton})
        w->setEnabled(!on);
    if (_pDxfWin)
        _pDxfWin->setSupressContextMenu(on);
    if (_pModel)
        _pModel->updateUndoState();
    // The loop above enabled everything regardless of the selection, so the selection's own rules
    // have to be applied after it.
    if (!on)
        updateButtonsForSelectionChange();
}

// Changing the tab ends a running rotation by clicking the checked button once more.
void DXFWinDialog::on_toolTabWidget_currentChanged(int)
{
    if (_pDxfWin && _pDxfWin->inRotate())
        rotateButton->click();
}

void DXFWinDialog::on_splitButton_clicked()
{
    if (_pModel)
        _pModel->splitSelectedItemsAcrossBoards();
}

// ---- The workspace file ----

bool DXFWinDialog::_write(const QString& path)
{
    DXFWorkspaceFile::Settings s;
    s.previewUnits = _previewUnits;
    s.scaleFactor = _scaleFactor;
    s.horizontalMargin = _newBoardMargins.x;
    s.verticalMargin = _newBoardMargins.y;
    QString error;
    if (!_pModel || !DXFWorkspaceFile::save(path, s, *_pModel, &error)) {
        qWarning("DXF workspace not saved to %s: %s", qPrintable(path), qPrintable(error));
        Prompts::instance().message(Prompts::Kind::Critical, this, 37,
                                    tr("An error occurred saving the file"), {});
        return false;
    }
    // Only a whole file changes where the next save goes.
    _fileName = path;
    // Kept as an absolute path so that menuSave recognises the file even when its name was given
    // relative to the current directory.
    _ownFile = QFileInfo(path).absoluteFilePath();
    return true;
}

// For a drawing "part.dxf" the target is "part.dws". If that file already exists, the first save
// asks; once written it is this window's own file, and later saves go through without a question.
void DXFWinDialog::menuSave()
{
    const QString path = workspaceName(_fileName);
    const QFileInfo info(path);
    // A workspace this window did not read or write is not replaced without asking.
    if (info.exists() && info.absoluteFilePath() != _ownFile &&
        Prompts::instance().message(Prompts::Kind::Warning, this, 40, path, {tr("Replace"), tr("Cancel")}, 1, 1) != 0)
        return;
    _write(path);
}

// Unlike menuSave, this asks before replacing any existing file, including the window's own.
void DXFWinDialog::menuSaveAs()
{
    TykSettings settings(QStringLiteral("dxf"));
    const QString dir = settings.getLastDir(TykSettings::Dxf);
    const QString proposed = workspaceName(_fileName);
    // The proposed name is moved into the last used directory; without a name the prompt starts in
    // the directory alone.
    const QString start = proposed.isEmpty() ? dir : QFileInfo(dir + QLatin1Char('/') + QFileInfo(proposed).fileName()).filePath();
    QString name = Prompts::instance().saveFileName(this, tr("Save Work Space"), start,
                                                    tr("DXF WorkSpaces (*.dws);;All Files (*.*)"));
    // An empty answer is a cancel: the prompt cannot tell the two apart.
    if (name.isEmpty())
        return;
    // Must precede the existence check, so that the file asked about is the one written: "part"
    // becomes "part.dws". A name such as "part.v2" already has a suffix and is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dws");
    if (QFileInfo::exists(name) &&
        Prompts::instance().message(Prompts::Kind::Warning, this, 40, name, {tr("Replace"), tr("Cancel")}, 1, 1) != 0)
        return;
    // The remembered directory changes only after a successful save.
    if (_write(name))
        settings.setLastFile(QFileInfo(name), TykSettings::Dxf);
}
