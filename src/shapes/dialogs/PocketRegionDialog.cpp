/*
 * Edits pocketing settings in members of its own and copies them to the given settings on OK. The
 * limits depend on the bit and the board's thickness, so a field is handled in a fixed order: set
 * its range, put the value in, read it back. Choosing another bit repeats that for both depths.
 */
#include "shapes/dialogs/PocketRegionDialog.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "compiler/PocketRegionData.h"
#include "shapes/dialogs/HoleLimits.h"
#include "widgets/Help.h"

#include <cmath>

using namespace HoleLimits;

namespace {
// Percent of the bit's radius.
constexpr int minStepOver = 10;
constexpr int maxStepOver = 90;
} // namespace

// Takes its start values from data, or defaults without it: step over 80, depth 0.25, no pass
// depth. A face outside 0 to 5 becomes 0. The bit and the thickness must be known before the depth
// range is set, as both go into the limit.
PocketRegionDialog::PocketRegionDialog(Board* board, int face, PocketRegionData* data, bool options,
                                       QWidget* parent, const char* name, bool modal)
    : QDialog(parent), _board(board), _face(face >= 0 && face < 6 ? face : 0), _data(data)
{
    // 1.
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // 2.
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ToolStackedWidget->setCurrentWidget(PocketPage);
    // A stacked widget takes its size from its largest page, hidden ones included; ignoring this
    // page's size lets the dialog fit the pocket page.
    DrillPage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setWindowTitle(QStringLiteral("Pocket Region Tool"));
    // 3.
    _bit = data ? data->bit : nullptr;
    ChooseBitPushButton->setText(_bit ? _bit->description.name : tr("Choose Bit"));
    // 4. The range's tooltip replaces the form's explanation.
    _setIntRange(StepoverLineEdit, minStepOver, maxStepOver, false);
    _setValidInt(StepoverLineEdit, data ? int(data->stepOver) : 80);
    // Reads the field back, so the member holds what the field shows rather than the raw setting.
    on_StepoverLineEdit_editingFinished();
    // 5.
    _inset = data ? float(data->inset) : 0.0f;
    // 6.
    _thickness = thicknessOf(board, _face);
    // 7.
    _depth = data ? float(data->depth) : 0.25f;
    _setDepthRange();
    _setValidDbl(DepthLineEdit, _depth);
    on_DepthLineEdit_editingFinished();
    DepthLineEdit->setPlaceholderText(QString());
    // 8.
    _passDepth = data ? float(data->maxPassDepth) : 0.0f;
    _setPassDepthRange();
    _showPassDepth();
    // 9.
    trailingCutLabel->setVisible(options);
    trailingCutCheckBox->setVisible(options);
    cleaningPassLabel->setVisible(options);
    cleaningPassCheckBox->setVisible(options);
    trailingCutCheckBox->setChecked(options && data && data->trailingCut);
    cleaningPassCheckBox->setChecked(options && data && data->cleaningPass);
}

void PocketRegionDialog::_setDepthRange()
{
    _setDblRange(DepthLineEdit, 0, depthLimit(_bit, _thickness), 4, false);
}

// The upper limit is the bit's own greatest pass, or a general one while no bit is chosen.
void PocketRegionDialog::_setPassDepthRange()
{
    _setDblRange(PassDepthLineEdit, minPass, _bit ? _bit->description.maxPass : noBitMaxPass, 4, true);
}

// A pass depth of 0 is shown as an empty field, not as a number. Other values are entered and read
// back, so call this after the range is set.
void PocketRegionDialog::_showPassDepth()
{
    if (_passDepth != 0) {
        _setValidDbl(PassDepthLineEdit, _passDepth);
        on_PassDepthLineEdit_editingFinished();
    } else {
        PassDepthLineEdit->clear();
    }
}

// Cancelling the chooser changes nothing. A new bit brings new limits, so the present depths are
// put through them again. Without a bit the fields keep their former ranges and values.
void PocketRegionDialog::on_ChooseBitPushButton_clicked()
{
    BitSelect* chooser = BitSelect::create(_board, _face, parentWidget(), QString());
    if (!chooser)
        return;
    chooser->disableSettings();
    chooser->setBit(_bit, BitSelect::PocketBit);
    if (chooser->exec() == 1) {
        // The no-bit entry too: OK then asks the caller to remove the pocketing.
        _bit = chooser->bit();
        ChooseBitPushButton->setText(_bit ? _bit->description.name : tr("Choose Bit"));
        if (_bit) {
            _setDepthRange();
            _setValidDbl(DepthLineEdit, _depth);
            on_DepthLineEdit_editingFinished();
            _setPassDepthRange();
            _showPassDepth();
        }
    }
    // Reached on both outcomes, and only after the chosen bit has been read from the chooser.
    delete chooser;
}

// Reads the fields once more, so text still being typed counts, then writes everything in one go.
// Without settings to write to it still accepts, and the caller can use the getters.
void PocketRegionDialog::on_OkPushButton_clicked()
{
    on_StepoverLineEdit_editingFinished();
    on_DepthLineEdit_editingFinished();
    on_PassDepthLineEdit_editingFinished();
    if (_data) {
        // 1. A null bit leaves the settings' own.
        _data->setBit(_bit);
        // 2.
        _data->setStepOver(_stepOver);
        _data->setDepth(_depth);
        _data->setMaxPassDepth(_passDepth);
        // The inset has no field on this page; the value taken at the start goes back as it was,
        // apart from its passage through float.
        _data->setInset(_inset);
        // 3. Hidden rows are unchecked: both write false.
        _data->trailingCut = trailingCutCheckBox->isChecked();
        _data->cleaningPass = cleaningPassCheckBox->isChecked();
    }
    accept();
}

void PocketRegionDialog::on_CancelPushButton_clicked()
{
    reject();
}

void PocketRegionDialog::on_HelpPushButton_clicked()
{
    Help::showTopic(Help::PocketRegion);
}

void PocketRegionDialog::on_StepoverLineEdit_editingFinished()
{
    _stepOver = readIntField(StepoverLineEdit);
}

void PocketRegionDialog::on_DepthLineEdit_editingFinished()
{
    // An emptied field is corrected to 0 by its check, and written back.
    if (DepthLineEdit->text().trimmed().isEmpty())
        _setValidDbl(DepthLineEdit, 0);
    _depth = float(readField(DepthLineEdit, 1.0));
}

void PocketRegionDialog::on_PassDepthLineEdit_editingFinished()
{
    _passDepth = float(readField(PassDepthLineEdit, 1.0));
}
