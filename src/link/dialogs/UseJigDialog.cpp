/*
 * Asks whether to carve without a jig, with a saved one or with a newly defined one, and offers
 * the feelpoint and manual placement options. The pressed radio button decides which fields are
 * enabled, cleared or filled, and the getters then read the answers straight from the widgets.
 * Saved jigs live in the settings: choosing one loads its offsets, Next stores a new one and
 * Delete removes one. Manual placement excludes jigs, so its check box and the radio buttons steer
 * each other.
 */
#include "link/dialogs/UseJigDialog.h"

#include "core/TykSettings.h"
#include "link/dialogs/FormPage.h"
#include "widgets/Help.h"

#include "ui_UseJigWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Reads a field as a number; a missing field, an empty one or text such as "abc" counts as 0.
double numberIn(const QLineEdit* edit)
{
    bool ok = false;
    const double value = edit ? edit->text().toDouble(&ok) : 0.0;
    return ok ? value : 0.0;
}

// Enabling and clearing are separate, so a field can be disabled and still keep its text.
void setEdit(QLineEdit* edit, bool enabled, bool clear)
{
    if (!edit)
        return;
    edit->setEnabled(enabled);
    if (clear)
        edit->clear();
}

} // namespace

UseJigDialog::UseJigDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::WindowFlags(formPageFlags()))
{
    // This object goes away when the constructor ends, but the widgets belong to the form, so the
    // pointers copied from it stay valid as long as the form does.
    Ui::UseJigWidget ui;
    buildFormPage(this, ui, true);
    jigButtonGroup = ui.jigButtonGroup;
    selectJigComboBox = ui.selectJigComboBox;
    newJigNameLineEdit = ui.newJigNameLineEdit;
    lengthOffsetLineEdit = ui.lengthOffsetLineEdit;
    width1OffsetLineEdit = ui.width1OffsetLineEdit;
    width2OffsetLineEdit = ui.width2OffsetLineEdit;
    sacrificialWidthLineEdit = ui.sacrificialWidthLineEdit;
    useFeelpointCheckBox = ui.useFeelpointCheckBox;
    useManualPlacementCheckBox = ui.useManualPlacementCheckBox;
    deleteJigPushButton = ui.deleteJigPushButton;
    sacrificialFrame = ui.sacrificialFrame;
    jigButtonGroup->setExclusive(true);
    // The ids tie the buttons to the choices; checkedId, button and the pressed signal all work by
    // them.
    jigButtonGroup->setId(ui.noJigRadioButton, NoJig);
    jigButtonGroup->setId(ui.selectJigRadioButton, SelectJig);
    jigButtonGroup->setId(ui.defineJigRadioButton, DefineJig);
    // The pressed signal comes from a press and not from setChecked, so code that checks a button
    // must call jigChoicePressed itself.
    connect(jigButtonGroup, &QButtonGroup::idPressed, this, &UseJigDialog::jigChoicePressed);
    _fillJigs();
    if (selectJigComboBox)
        selectJigComboBox->setEnabled(false);
    // The fields start out disabled, as they are for NoJig, until a press chooses otherwise.
    for (QLineEdit* edit : {newJigNameLineEdit, lengthOffsetLineEdit, width1OffsetLineEdit, width2OffsetLineEdit,
                            sacrificialWidthLineEdit})
        setEdit(edit, false, false);
    if (deleteJigPushButton)
        deleteJigPushButton->setEnabled(false);
    if (useFeelpointCheckBox)
        useFeelpointCheckBox->setEnabled(true);
    if (useManualPlacementCheckBox)
        useManualPlacementCheckBox->setEnabled(true);
}

// Reads the names from the settings again, clearing first so that a refill after a deletion does
// not list jigs twice.
void UseJigDialog::_fillJigs()
{
    if (!selectJigComboBox)
        return;
    selectJigComboBox->clear();
    selectJigComboBox->addItems(TykSettings().jigNames());
}

// The name comes from the field that belongs to the checked button: the typed text for a new jig,
// the list's current entry for a saved one. With no jig, or no button checked, it is empty.
QString UseJigDialog::jigName() const
{
    const int id = jigButtonGroup ? jigButtonGroup->checkedId() : NoJig;
    if (id == DefineJig && newJigNameLineEdit)
        return newJigNameLineEdit->text();
    if (id == SelectJig && selectJigComboBox)
        return selectJigComboBox->currentText();
    return QString();
}

double UseJigDialog::jigWidth1Offset() const
{
    return numberIn(width1OffsetLineEdit);
}

double UseJigDialog::jigWidth2Offset() const
{
    return numberIn(width2OffsetLineEdit);
}

double UseJigDialog::jigLengthOffset() const
{
    return numberIn(lengthOffsetLineEdit);
}

// The corner offset is what the sacrificial width field holds.
double UseJigDialog::jigCornerOffset() const
{
    return numberIn(sacrificialWidthLineEdit);
}

bool UseJigDialog::useFeelpoint() const
{
    const bool on = useFeelpointCheckBox && useFeelpointCheckBox->isChecked();
    qDebug("useFeelpoint = %d", int(on));
    return on;
}

bool UseJigDialog::useManualPlacement() const
{
    const bool on = useManualPlacementCheckBox && useManualPlacementCheckBox->isChecked();
    qDebug("useManualPlacement = %d", int(on));
    return on;
}

void UseJigDialog::setUseFeelpoint(bool on)
{
    if (useFeelpointCheckBox)
        useFeelpointCheckBox->setChecked(on);
}

// A change of the check also runs the box's state slot, so turning it on here switches the choice
// to NoJig as a click would.
void UseJigDialog::setUseManualPlacement(bool on)
{
    if (useManualPlacementCheckBox)
        useManualPlacementCheckBox->setChecked(on);
}

void UseJigDialog::hideSacrificial()
{
    if (sacrificialFrame)
        sacrificialFrame->hide();
    // Hiding the frame does not by itself shrink the window, so it is fitted to the remaining
    // content.
    resize(sizeHint());
}

// Puts all fields into the state that belongs to the choice. It is reached by a press of a radio
// button and directly from the manual placement slot, so it must not rely on a press having
// happened.
void UseJigDialog::jigChoicePressed(int id)
{
    qDebug("got button # %d", id);
    // For the two choices that use it, the feelpoint box becomes available but unchecked;
    // SelectJig leaves its check as it was.
    const auto setFeelpoint = [this] {
        if (useFeelpointCheckBox) {
            useFeelpointCheckBox->setEnabled(true);
            useFeelpointCheckBox->setChecked(false);
        }
    };
    switch (id) {
    case SelectJig:
        if (selectJigComboBox)
            selectJigComboBox->setEnabled(true);
        setEdit(newJigNameLineEdit, false, false);
        // The offsets stay editable but are not cleared, because the call below fills three of
        // them from the settings. The sacrificial width keeps its text.
        for (QLineEdit* edit : {lengthOffsetLineEdit, width1OffsetLineEdit, width2OffsetLineEdit,
                                sacrificialWidthLineEdit})
            setEdit(edit, true, false);
        if (useFeelpointCheckBox)
            useFeelpointCheckBox->setEnabled(true);
        if (useManualPlacementCheckBox) {
            useManualPlacementCheckBox->setChecked(false);
            useManualPlacementCheckBox->setEnabled(false);
        }
        if (deleteJigPushButton)
            deleteJigPushButton->setEnabled(true);
        // Loads the current entry at once, as the list emits nothing when the choice alone
        // changes. An empty list gives index -1.
        on_selectJigComboBox_activated(selectJigComboBox ? selectJigComboBox->currentIndex() : -1);
        break;
    case NoJig:
        if (selectJigComboBox)
            selectJigComboBox->setEnabled(false);
        for (QLineEdit* edit : {newJigNameLineEdit, lengthOffsetLineEdit, width1OffsetLineEdit,
                                width2OffsetLineEdit, sacrificialWidthLineEdit})
            setEdit(edit, false, true);
        setFeelpoint();
        // The check must stay untouched here: the manual placement slot calls this case just after
        // the box was checked, and clearing it would undo the user's click.
        if (useManualPlacementCheckBox)
            useManualPlacementCheckBox->setEnabled(true);
        if (deleteJigPushButton)
            deleteJigPushButton->setEnabled(false);
        break;
    case DefineJig:
        if (selectJigComboBox)
            selectJigComboBox->setEnabled(false);
        // A new jig starts from empty fields, so offsets of a jig shown before are not carried
        // over into it.
        for (QLineEdit* edit : {newJigNameLineEdit, lengthOffsetLineEdit, width1OffsetLineEdit,
                                width2OffsetLineEdit, sacrificialWidthLineEdit})
            setEdit(edit, true, true);
        setFeelpoint();
        if (useManualPlacementCheckBox) {
            useManualPlacementCheckBox->setChecked(false);
            useManualPlacementCheckBox->setEnabled(false);
        }
        if (deleteJigPushButton)
            deleteJigPushButton->setEnabled(false);
        break;
    default:
        break;
    }
}

// Shows the saved offsets of the list's current jig. The index serves only the log line; the name
// is taken from the current text.
void UseJigDialog::on_selectJigComboBox_activated(int index)
{
    if (!selectJigComboBox)
        return;
    qDebug("selectJigComboBox activated: %s", qPrintable(selectJigComboBox->itemText(index)));
    const QString name = selectJigComboBox->currentText();
    TykSettings settings;
    const auto show = [](QLineEdit* edit, double value) {
        // A negative stored offset is shown as 0, so -1 appears as "0".
        if (edit)
            edit->setText(QString::number(value < 0 ? 0.0 : value, 'g', 6));
    };
    show(width1OffsetLineEdit, settings.jigWidth1Offset(name));
    show(width2OffsetLineEdit, settings.jigWidth2Offset(name));
    show(lengthOffsetLineEdit, settings.jigLengthOffset(name));
}

void UseJigDialog::on_nextPushButton_clicked()
{
    qDebug("next clicked");
    // Only a new jig with a name that is not blank is stored, with its two width offsets and its
    // length offset. The sacrificial width is not passed on. The dialog closes with 1 in every
    // case.
    if (jigButtonGroup && jigButtonGroup->checkedId() == DefineJig && newJigNameLineEdit) {
        const QString name = newJigNameLineEdit->text().trimmed();
        if (!name.isEmpty())
            TykSettings().addJig(name, jigWidth1Offset(), jigWidth2Offset(), jigLengthOffset());
    }
    done(1);
}

void UseJigDialog::on_deleteJigPushButton_clicked()
{
    if (!selectJigComboBox)
        return;
    const QString name = selectJigComboBox->currentText();
    if (!name.isEmpty())
        TykSettings().deleteJig(name);
    _fillJigs();
}

void UseJigDialog::on_useManualPlacementCheckBox_stateChanged(int state)
{
    qDebug("in on_useManualPlacementCheckBox_stateChanged = %d", state);
    const bool on = state != Qt::Unchecked;
    if (on && jigButtonGroup) {
        if (QAbstractButton* noJig = jigButtonGroup->button(NoJig))
            noJig->setChecked(true);
        // Checking the button from code emits no press, so the fields are brought into line by
        // this call. It also clears the feelpoint check.
        jigChoicePressed(NoJig);
    }
    // While manual placement is on, neither jig choice can be pressed; turning it off frees both
    // again but leaves NoJig chosen.
    for (int id : {SelectJig, DefineJig}) {
        if (QAbstractButton* button = jigButtonGroup ? jigButtonGroup->button(id) : nullptr)
            button->setEnabled(!on);
    }
}

void UseJigDialog::on_useFeelpointCheckBox_stateChanged(int) {}

void UseJigDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::UseJig);
}
