// The depth profile dialog of a carving's cut.
#include "bits/dialogs/CarvingCutDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitDialogResources.h"
#include "bits/dialogs/BitSelect.h"
#include "bits/BoardBitInfo.h"
#include "widgets/Help.h"
#include "widgets/Units.h"

#include <QPixmap>
#include <QTransform>
#include <QtDebug>

namespace {
// Lets the user pick a cut's depth profile, bit, depth and direction, and leaves the outcome in
// public members for the caller. The constructor and setProfile fill the form, and exec runs it,
// possibly several times. Asking for a bit ends the run with a special code, on which exec shows
// the chooser and then this dialog again. The bit being edited stays apart from the resulting one
// until accept copies it over.
const char* const defaultProfileBit = "90 Degree V";
} // namespace

// Indexed by button id, so the order must follow the profile values: entry 0 belongs to the
// profile with value 1.
const char* const CarvingCutDialog::profileIcons[ProfileButtonCount] = {
    ":/v sharp both ends", ":/v fat both ends", ":/v shallow to round", ":/v fat to round", ":/v spoon",
};

CarvingCutDialog::CarvingCutDialog(Board* board, int face, QWidget* parent, const char* name, bool modal)
    : QDialog(parent), _board(board), _face(face)
{
    BitDialogResources::load();
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setupUi(this);
    if (name)
        setObjectName(QString::fromUtf8(name));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    _metric = BoardBitInfo::metric(board);

    connect(buttonGroup, &QButtonGroup::idClicked, this, &CarvingCutDialog::profileClicked);
    connect(buttonOk, &QPushButton::clicked, this, &CarvingCutDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &CarvingCutDialog::reject);
    connect(buttonHelp, &QPushButton::clicked, this, &CarvingCutDialog::help);
    connect(removeCut_btn, &QPushButton::clicked, this, &CarvingCutDialog::removeClicked);
    connect(bitSelectButton, &QPushButton::clicked, this, &CarvingCutDialog::chooseBit);
    connect(reverseCut_btn, &QPushButton::clicked, this, &CarvingCutDialog::reverseClicked);

    _workBit = BitManager::getInstance()->getBit(QString::fromLatin1(defaultProfileBit));
    _profileBit = _workBit;
    _showBit();
    _reversed = false;
    const QList<QAbstractButton*> buttons = buttonGroup->buttons();
    // Ids become 0, 1, 2 and so on in group order. The icons, setProfile and accept all look
    // buttons up by these ids, so this must come before _setIcons.
    for (int id = 0; id < buttons.size(); ++id)
        buttonGroup->setId(buttons[id], id);
    unitsLabel->setText(Units::unitLabel(_metric));
    _setIcons();
}

void CarvingCutDialog::_showBit()
{
    // A bit the library does not have is not offered as the profile bit.
    bitSelectButton->setText(_workBit ? _workBit->description.name : QStringLiteral("-Select Bit-"));
}

double CarvingCutDialog::_fieldInches() const
{
    // Empty or non-numeric text converts to 0, so it counts as a depth of zero.
    const double shown = depthLineEdit->text().toDouble();
    return Units::inchesOf(shown, _metric);
}

QString CarvingCutDialog::_fieldText(double inches) const
{
    // Three significant digits: in an inch dialog 1.0625 shows as 1.06, and since accept reads the
    // field back, 1.06 is also what OK returns.
    return QString::number(Units::shownLength(inches, _metric), 'g', 3);
}

void CarvingCutDialog::_setIcons()
{
    for (int id = 0; id < ProfileButtonCount; ++id) {
        QAbstractButton* button = buttonGroup->button(id);
        if (!button)
            continue;
        // Loaded afresh each time, so repeated reversals never mirror an already mirrored picture.
        QPixmap picture(QString::fromLatin1(profileIcons[id]));
        if (!_reversed)
            picture = picture.transformed(QTransform().scale(-1, 1));
        button->setIcon(QIcon(picture));
        button->setIconSize(QSize(149, 50));
    }
}

void CarvingCutDialog::setProfile(Bit* bit, Profile profile, float depth, bool reversed)
{
    if (bit) {
        _workBit = bit;
        _profileBit = bit;
        _showBit();
    }
    const bool shaped = profile >= MidStraight && profile <= Leaf;
    // Without a shaped profile no button is touched, and there is no cut to remove.
    if (shaped)
        buttonGroup->button(profile - 1)->setChecked(true);
    removeCut_btn->setEnabled(shaped);
    // Zero stands for no depth given and becomes half an inch.
    if (depth == 0.0f)
        depth = 0.5f;
    _depth = depth;
    depthLineEdit->setText(_fieldText(depth));
    if (reversed && !_reversed) {
        _reversed = true;
        _setIcons();
    }
}

int CarvingCutDialog::exec()
{
    int result = QDialog::exec();
    // OK gives 1 and cancel 0, so only BitRequest (999) gets in here. The fields keep their
    // contents between runs because the same dialog is shown again.
    while (result >= 2) {
        BitSelect* chooser = BitSelect::create(_board, _face, parentWidget(), QString());
        // The chooser deals in inches whatever this dialog shows.
        chooser->setDepth(_fieldInches());
        chooser->setBit(_workBit, BitSelect::VectorBit);
        // Cancelling the chooser changes nothing; accepting it without a bit still takes over its
        // depth.
        if (chooser->exec() == 1) {
            if (Bit* chosen = chooser->bit()) {
                _workBit = chosen;
                _showBit();
            }
            depthLineEdit->setText(_fieldText(chooser->depth()));
        }
        delete chooser;
        result = QDialog::exec();
    }
    return result;
}

void CarvingCutDialog::accept()
{
    // The id is -1 when no button is checked, as after removeClicked; OK then reports None with no
    // bit and zero depth.
    const int id = buttonGroup->checkedId();
    if (id >= 0 && id < ProfileButtonCount) {
        if (!_workBit) {
            // A profile needs a bit that exists: ask for one instead of
            // handing back a profile without a bit.
            done(BitRequest);
            return;
        }
        _depth = float(_fieldInches());
        _profileBit = _workBit;
        _profile = static_cast<Profile>(id + 1);
    } else {
        _profileBit = nullptr;
        _depth = 0.0f;
        _profile = None;
    }
    done(QDialog::Accepted);
}

void CarvingCutDialog::removeClicked()
{
    // The group lets no button go unchecked while it is exclusive.
    buttonGroup->setExclusive(false);
    // setChecked does not emit the group's idClicked, so profileClicked does not run and undo the
    // state set below.
    for (QAbstractButton* button : buttonGroup->buttons())
        button->setChecked(false);
    buttonGroup->setExclusive(true);
    removeCut_btn->setChecked(true);
}

void CarvingCutDialog::profileClicked(int id)
{
    qDebug() << "Button clicked id" << id;
    removeCut_btn->setChecked(false);
}

void CarvingCutDialog::reverseClicked()
{
    // Flips the result member directly, so it stays flipped even if the dialog is then cancelled.
    _reversed = !_reversed;
    _setIcons();
}

void CarvingCutDialog::chooseBit()
{
    done(BitRequest);
}

void CarvingCutDialog::help()
{
    Help::showTopic(Help::CarvingCut);
}
