/*
 * Runs the cut-out settings as a dialog that may close and reopen several times within one exec()
 * call. The setters load the selection's values, with -1 or an empty entry for those the cuts do
 * not share; exec() fits them to the board and bit, and changes() reports the outcome. A bit
 * picked in the chooser waits in _pendingBit and becomes currentBit only in accept(). Through
 * updateLimits() the pending bit sets the ranges and the depth check that decide whether Accept is
 * enabled.
 */
#include "shapes/dialogs/CutOutDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/MainForm.h"
#include "widgets/Units.h"

#include <QSignalBlocker>

namespace {

// Serves both as the lookup key in the bit library and as the button's text while there is no bit.
const char* const cutOutBitName = "1/8\" Cutting";

// The shallowest pass, in inches; entries of a metric board show centimetres.
constexpr double minPassInches = 0.002;
constexpr double cmPerInch = 2.54;

// Three significant digits, not three decimals: 12.345 becomes "12.3" while 0.00508 stays
// "0.00508".
QString entryText(double value)
{
    return QString::number(value, 'g', 3);
}

} // namespace

CutOutDialog::CutOutDialog(QWidget* parent, const char* name, bool modal) : QDialog(parent)
{
    setupUi(this);
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // A title bar with only the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    _pendingBit = BitManager::getInstance()->getBit(QString::fromUtf8(cutOutBitName));
    currentBit = _pendingBit;
    // The stock name even when the library lacks the bit: Accept then stays
    // disabled until one is chosen.
    bitSelectButton->setText(QString::fromUtf8(cutOutBitName));
    _setMeasureSystem(false, false, false);
    boardTooThickLabel->hide();

    connect(bitSelectButton, &QPushButton::clicked, this, &CutOutDialog::bitSelected);
    connect(removeCutoutButton, &QPushButton::clicked, this, &CutOutDialog::removeCutout);
    connect(flipButton, &QPushButton::clicked, this, &CutOutDialog::flipClicked);
    connect(flipButton, &QPushButton::clicked, this, &CutOutDialog::flipCutout);
    // toggled also fires when code changes the button, which is why setHideCutOutChecked() blocks
    // its signals.
    connect(hideButton, &QPushButton::toggled, this, &CutOutDialog::hideToggled);
    connect(hideButton, &QPushButton::toggled, this, &CutOutDialog::hideCutout);
    connect(buttonOk, &QPushButton::clicked, this, &CutOutDialog::accept);
    // insetChanged and maxPassChanged are bound by signature; insetChanged also names the getter
    // without arguments, so the overload has to be picked explicitly.
    connect(insetLineEdit, &QLineEdit::textChanged, this,
            qOverload<const QString&>(&CutOutDialog::insetChanged));
    connect(maxPassDepthLineEdit, &QLineEdit::textChanged, this,
            qOverload<const QString&>(&CutOutDialog::maxPassChanged));
    connect(cleanPassCheckBox, &QCheckBox::toggled, this, &CutOutDialog::cleanPassCheckBoxChanged);
    // A typed value outside the range keeps Accept off until it is mended.
    connect(insetLineEdit, &QLineEdit::textChanged, this, &CutOutDialog::updateOkButton);
    connect(maxPassDepthLineEdit, &QLineEdit::textChanged, this, &CutOutDialog::updateOkButton);
}

bool CutOutDialog::_metric() const
{
    // The window's active board decides between runs (the window fills the
    // dialog for it); during and after a run, the run's board.
    if (auto* window = qobject_cast<MainForm*>(parentWidget()); window && !isVisible()) {
        bool metric = false;
        if (!window->carvingProperties().getBoardSystem(&metric).isEmpty())
            return metric;
    }
    // Also reached when the window gives an empty answer; without a board the dialog works in
    // inches.
    return _board && _board->isMetric();
}

void CutOutDialog::setRemoveButtonShown(bool shown)
{
    removeCutoutButton->setVisible(shown);
}

void CutOutDialog::setHideCutOutChecked(bool checked)
{
    // Loading the state is not a request to hide or show the cut.
    const QSignalBlocker quiet(hideButton);
    hideButton->setChecked(checked);
}

// Selects an entry, keeping an empty first entry in the list only while the value is mixed. The
// empty entry shifts the others by one, so it must be gone before value can be used as an index.
void CutOutDialog::_fillList(QComboBox* list, int value, bool mixed)
{
    const bool hasEmpty = list->count() > 0 && list->itemText(0).isEmpty();
    if (mixed) {
        if (!hasEmpty)
            list->insertItem(0, QString());
        list->setCurrentIndex(0);
        return;
    }
    if (hasEmpty)
        list->removeItem(0);
    list->setCurrentIndex(value);
}

void CutOutDialog::setMinTabs(int count)
{
    // A count the list cannot show is shown as not shared rather than as
    // another count.
    const bool mixed = count < 0 || count > 7;
    _fillList(minimumTabsCombo, count, mixed);
    _minTabs = mixed ? -1 : count;
    _minTabsChanged = false;
}

void CutOutDialog::setTabSpacing(int spacing)
{
    const bool mixed = spacing < 1 || spacing > 8;
    // The list starts at one tab, so a spacing of 3 selects index 2.
    _fillList(tabSpacingCombo, spacing - 1, mixed);
    // -1 marks a value the cuts do not share; changes() never reports it, and exec() keeps the
    // list's empty entry because of it.
    _tabSpacing = mixed ? -1 : spacing;
    _spacingChanged = false;
}

void CutOutDialog::setTabWidth(int width)
{
    const bool mixed = width < 0 || width > 7;
    _fillList(tabWidthCombo, width, mixed);
    _tabWidth = mixed ? -1 : width;
    _widthChanged = false;
}

void CutOutDialog::setTabHeight(int height)
{
    const bool mixed = height < 0 || height > 3;
    _fillList(tabHeightCombo, height, mixed);
    _tabHeight = mixed ? -1 : height;
    _heightChanged = false;
}

void CutOutDialog::setInset(double inset, bool mixed)
{
    // setText() raises textChanged when the text differs, so a fill runs insetChanged() and
    // updateOkButton() just as typing does.
    insetLineEdit->setText(mixed ? QString() : entryText(inset));
    _inset = inset;
}

void CutOutDialog::setMaxPassDepth(double depth, bool mixed)
{
    // A pass depth the selected cuts do not share shows no value, like a
    // mixed inset, and is only reported once the user types one: otherwise an
    // accept that changed a tab setting would write one cut's pass depth
    // into all of them.
    maxPassDepthLineEdit->setText(mixed ? QString() : entryText(depth));
    _passDepth = depth;
    _passMixed = mixed;
    if (!mixed)
        _passDepthChanged = true;
}

void CutOutDialog::setCleanPass(bool on)
{
    cleanPassCheckBox->setChecked(on);
}

void CutOutDialog::_showBit()
{
    bitSelectButton->setText(_pendingBit ? _pendingBit->description.name : QString::fromUtf8(cutOutBitName));
}

void CutOutDialog::setCurrentBit(Bit* bit)
{
    // Without a bit the earlier choice stays, both pending and current.
    if (!bit)
        return;
    _pendingBit = bit;
    currentBit = bit;
    _showBit();
    // The limit is converted to the unit the entry shows before the two are compared. A deeper
    // pass is lowered to it; an empty entry is left empty.
    const double limit = Units::shownLength(bit->description.maxPass, _metric());
    if (!maxPassDepthLineEdit->text().isEmpty() && maxPassDepth() > limit)
        setMaxPassDepth(limit, false);
}

// Prepares the controls for the board, then runs the dialog until it ends with something other
// than a request for the bit chooser. The setters have to be called first, because the blank
// entries and the pass depth check below depend on what they stored.
int CutOutDialog::exec(Board* board, int face)
{
    // 1.
    _board = board;
    // Faces run from 0 to 5; any other number is treated as face 0.
    _face = face >= 6 || face < 0 ? 0 : face;
    const bool metric = board && board->isMetric();
    // 2.
    _setMeasureSystem(metric, _tabWidth == -1, _tabHeight == -1);
    // 3.
    tabWidthLabel->show();
    tabWidthCombo->show();
    cleanPassCheckBox->setVisible(board && (board->isTarvish() || board->isTarvish2()));
    // 4. Only a bit can say how deep one pass may be; an entry left empty for
    // a mixed selection stays empty.
    if (currentBit && !(_passMixed && maxPassDepthLineEdit->text().isEmpty())) {
        // On a metric board the lower bound is 0.002 * 2.54 = 0.00508 cm. A value outside the
        // bounds is replaced by the bit's full pass depth, not by the nearer bound; an empty entry
        // that is not mixed reads as 0 and is filled the same way.
        const double minimum = metric ? minPassInches * cmPerInch : minPassInches;
        const double perPass = Units::shownLength(currentBit->description.maxPass, metric);
        const double value = maxPassDepth();
        if (value < minimum || value > perPass)
            setMaxPassDepth(perPass, false);
    }
    // 5.
    updateLimits();
    // 6.
    for (;;) {
        // bitSelected() and removeCutout() end this inner run with their own result codes. After
        // ChooseBit the same dialog is shown again, so everything typed so far is still in its
        // controls.
        const int result = QDialog::exec();
        if (result == ChooseBit) {
            _chooseBit();
            continue;
        }
        if (result == RemoveCutout)
            return RemoveCutout;
        return result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    }
}

// Lets the user pick a bit while this dialog is closed between two inner runs. It is hidden at
// that moment, when _metric() would ask the window, so the unit comes from the run's board
// instead.
void CutOutDialog::_chooseBit()
{
    const bool metric = _board && _board->isMetric();
    BitSelect* chooser = BitSelect::create(_board, _face, parentWidget(), QString());
    if (!chooser)
        return;
    chooser->disableDepth();
    // The chooser takes and gives lengths in inches.
    const bool insetShown = !insetLineEdit->text().isEmpty();
    // A blank entry has no common value to hand over, so its field in the chooser is disabled and
    // its answer is ignored below.
    if (insetShown)
        chooser->setInset(Units::inchesOf(inset(), metric));
    else
        chooser->disableInset();
    const bool passShown = !maxPassDepthLineEdit->text().isEmpty();
    if (passShown)
        chooser->setMaxPassDepth(Units::inchesOf(maxPassDepth(), metric));
    else
        chooser->disableMaxPassDepth();
    chooser->setBit(_pendingBit, BitSelect::CutOutBit);
    if (chooser->exec() == 1) {
        if (Bit* chosen = chooser->bit()) {
            // Only the pending bit changes here; rejecting the dialog later leaves currentBit as
            // it was.
            _pendingBit = chosen;
            _showBit();
            const double insetShownValue = Units::shownLength(chooser->inset(), metric);
            // Comparing the written forms keeps the trip through inches from counting as a change:
            // 1 cm may come back as 0.9999999, and both are written "1".
            if (insetShown && entryText(insetShownValue) != entryText(_inset)) {
                _inset = insetShownValue;
                insetLineEdit->setText(entryText(_inset));
                _insetChanged = true;
            }
            const double passShownValue = Units::shownLength(chooser->maxPassDepth(), metric);
            if (passShown && entryText(passShownValue) != entryText(_passDepth)) {
                _passDepth = passShownValue;
                maxPassDepthLineEdit->setText(entryText(_passDepth));
                _passDepthChanged = true;
            }
        }
        // The bit determines both ranges and the reachable depth, so the entries and Accept are
        // judged again before the dialog reopens.
        updateLimits();
    }
    // The chooser is deleted here on every path that created it, rather than left to its parent.
    delete chooser;
}

// Gathers the values with a flag for each that should be applied. Lengths are in the unit the
// entries show, centimetres on a metric board and inches otherwise.
CutOutDialogIF::Changes CutOutDialog::changes() const
{
    Changes c;
    c.minTabsChanged = _minTabsChanged && _minTabs >= 0;
    // The floor of 0 comes before the cast because -1 would turn into 65535; the flag above is
    // already false in that case.
    c.minTabs = quint16(qMax(0, _minTabs));
    c.tabSpacingChanged = _spacingChanged && _tabSpacing > 0;
    c.tabSpacing = quint16(qMax(0, _tabSpacing));
    c.tabWidthChanged = _widthChanged && _tabWidth >= 0;
    c.tabWidth = qMax(0, _tabWidth);
    c.tabHeightChanged = _heightChanged && _tabHeight >= 0;
    c.tabHeight = qMax(0, _tabHeight);
    c.insetChanged = insetChanged();
    c.inset = _inset;
    c.maxPassDepthChanged = maxPassDepthChanged();
    c.maxPassDepth = _passDepth;
    c.cleanPassChanged = _cleanPassChanged;
    c.cleanPass = cleanPass();
    c.bit = currentBit;
    return c;
}

// Reads the list as it stands now, not the value recorded by accept().
int CutOutDialog::minTabs() const
{
    const int p = minimumTabsCombo->currentIndex();
    const bool hasEmpty = minimumTabsCombo->count() > 0 && minimumTabsCombo->itemText(0).isEmpty();
    if (!hasEmpty)
        return p;
    // With the empty entry in front, index 3 means 2 tabs; the empty entry itself counts as 0.
    return p <= 0 ? 0 : p - 1;
}

double CutOutDialog::inset() const
{
    // Empty text and text that is no number both give 0, so callers that must tell them from a
    // real 0 check the text first.
    return insetLineEdit->text().toDouble();
}

double CutOutDialog::maxPassDepth() const
{
    return maxPassDepthLineEdit->text().toDouble();
}

bool CutOutDialog::_entryAcceptable(const QLineEdit* edit) const
{
    const QString text = edit->text().trimmed();
    // An empty entry means "not shared" and must not block Accept.
    if (text.isEmpty())
        return true;
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number)
        return false;
    // The range of the current bit; the fills write three significant
    // digits, which may be more decimals than a user types.
    const Range& range = edit == insetLineEdit ? _insetRange : _passRange;
    // Equal ends are what updateLimits() sets when there is no bit, so any number passes then.
    if (range.first == range.second)
        return true;
    // Range ends are products such as 0.125 * 2.54, which can differ from the typed 0.3175 in the
    // last bits.
    constexpr double slack = 1e-9;
    return value >= range.first - slack && value <= range.second + slack;
}

bool CutOutDialog::insetChanged() const
{
    // The flag alone is not enough: clearing the field raises it too, and an empty or unacceptable
    // entry has no value to apply.
    return _insetChanged && !insetLineEdit->text().isEmpty() && _entryAcceptable(insetLineEdit);
}

bool CutOutDialog::maxPassDepthChanged() const
{
    return _passDepthChanged && !maxPassDepthLineEdit->text().isEmpty() &&
           _entryAcceptable(maxPassDepthLineEdit);
}

void CutOutDialog::updateLimits()
{
    const bool metric = _board && _board->isMetric();
    const double scale = metric ? cmPerInch : 1.0;
    if (_pendingBit) {
        // The inset may go one bit width either way: a bit 0.25 inches wide gives -0.635 to 0.635
        // on a metric board.
        const double d = _pendingBit->width() * scale;
        _insetRange = {-d, d};
        _passRange = {minPassInches * scale, _pendingBit->maxDepth() * scale};
    } else {
        _insetRange = _passRange = {0.0, 0.0};
    }
    _setDblRange(insetLineEdit, _insetRange.first, _insetRange.second, _pendingBit ? 3 : 0, true);
    _setDblRange(maxPassDepthLineEdit, _passRange.first, _passRange.second, _pendingBit ? 3 : 0, true);
    // The order matters: updateOkButton() reads the ranges set above and the _depthOk that
    // validateDepth() sets.
    validateDepth();
    updateOkButton();
}

void CutOutDialog::validateDepth()
{
    // Without a board, a bit or a usable scale the depth cannot be checked, which counts as too
    // thick and keeps Accept off.
    bool tooThick = true;
    if (_board && _pendingBit && _board->unitsPerInch() > 0) {
        // A face depth of 750 units at 1000 units per inch is 0.75 inches, which a bit reaching
        // 0.75 still cuts.
        const double inches = _board->faceDepth(_face) / double(_board->unitsPerInch());
        // Both in inches; a board exactly as thick as the bit reaches is cut.
        tooThick = inches > double(_pendingBit->maxDepth()) + 1e-9;
    }
    boardTooThickLabel->setVisible(tooThick);
    _depthOk = !tooThick;
}

// Accept needs all three: a board the bit can cut through and two acceptable entries. An empty
// style sheet gives a mended field its normal look back.
void CutOutDialog::updateOkButton()
{
    const bool insetOk = _entryAcceptable(insetLineEdit);
    const bool passOk = _entryAcceptable(maxPassDepthLineEdit);
    insetLineEdit->setStyleSheet(insetOk ? QString() : QStringLiteral("background-color: red"));
    maxPassDepthLineEdit->setStyleSheet(passOk ? QString() : QStringLiteral("background-color: red"));
    buttonOk->setEnabled(_depthOk && insetOk && passOk);
}

// Rewrites the unit labels and list texts. The settings are stored by position, so the metric and
// inch lists must keep the same length and order.
void CutOutDialog::_setMeasureSystem(bool metric, bool blankWidth, bool blankHeight)
{
    insetUnitLabel->setText(Units::unitLabel(metric));
    maxPassDepthUnitLabel->setText(Units::unitLabel(metric));

    QStringList spacing, width, height;
    if (metric) {
        // These are 1 to 8 tabs per foot rounded to tabs per metre: 3 per foot is 9.84 per metre,
        // shown as 10.
        for (const char* s : {"3", "7", "10", "13", "16", "20", "23", "26"})
            spacing << tr("%1 Tabs / Meter").arg(QLatin1String(s));
        width << QStringLiteral("1.6 mm") << QStringLiteral("3.2 mm") << QStringLiteral("4.8 mm")
              << QStringLiteral("6.4 mm") << QStringLiteral("7.9 mm") << QStringLiteral("9.5 mm")
              << QStringLiteral("11.1 mm") << QStringLiteral("12.7 mm");
        // Heights are the first four widths, matching the 0 to 3 that setTabHeight() accepts.
        height = width.mid(0, 4);
        tabSpacingLabel->setText(tr("Tabs per meter"));
    } else {
        spacing << tr("1 Tab / Foot");
        for (int k = 2; k <= 8; ++k)
            spacing << tr("%1 Tabs / Foot").arg(k);
        for (const char* s : {"1 / 16", "1 / 8", "3 / 16", "1 / 4", "5 / 16", "3 / 8", "7 / 16", "1 / 2"})
            width << tr("%1 Inch").arg(QLatin1String(s));
        height = width.mid(0, 4);
        tabSpacingLabel->setText(tr("Tabs per foot"));
    }
    auto rebuild = [](QComboBox* list, const QStringList& items, bool blank) {
        // The index is noted before clear(), which resets it, and is then limited to the new
        // list's length; a list without a selection gets its first entry.
        const int noted = list->currentIndex();
        list->clear();
        if (blank)
            list->addItem(QString());
        list->addItems(items);
        list->setCurrentIndex(noted < 0 ? 0 : qMin(noted, list->count() - 1));
    };
    rebuild(tabSpacingCombo, spacing, _tabSpacing == -1);
    rebuild(tabWidthCombo, width, blankWidth);
    rebuild(tabHeightCombo, height, blankHeight);
}

void CutOutDialog::accept()
{
    // Enter reaches here too: nothing is accepted that Accept does not offer.
    if (!buttonOk->isEnabled())
        return;
    // 1.
    currentBit = _pendingBit;
    // 2.
    if (_passDepthChanged && maxPassDepthChanged())
        _passDepth = maxPassDepth();
    // An entry left empty keeps the stored inset.
    if (insetChanged())
        _inset = inset();
    // 3.
    auto position = [](const QComboBox* list) {
        // Gives the position without the empty entry, so a list still showing that entry yields
        // -1, the mark for not shared.
        const bool hasEmpty = list->count() > 0 && list->itemText(0).isEmpty();
        return list->currentIndex() - (hasEmpty ? 1 : 0);
    };
    // The flag is only ever raised, so a value equal to the recorded one leaves an earlier change
    // standing.
    auto record = [](int value, int& recorded, bool& changed) {
        if (value != recorded) {
            recorded = value;
            changed = true;
        }
    };
    record(position(minimumTabsCombo), _minTabs, _minTabsChanged);
    const int spacing = position(tabSpacingCombo);
    // Spacing is stored as the number of tabs per foot, one more than its position; -1 must stay
    // -1 instead of becoming 0.
    record(spacing < 0 ? -1 : spacing + 1, _tabSpacing, _spacingChanged);
    record(position(tabWidthCombo), _tabWidth, _widthChanged);
    record(position(tabHeightCombo), _tabHeight, _heightChanged);
    // 4.
    done(QDialog::Accepted);
}

void CutOutDialog::bitSelected()
{
    // Closes only the inner run; exec() sees the code, opens the chooser and shows the dialog
    // again.
    done(ChooseBit);
}

void CutOutDialog::removeCutout()
{
    done(RemoveCutout);
}

// The window acts on these buttons through flipClicked() and hideToggled().
void CutOutDialog::flipCutout() {}

void CutOutDialog::hideCutout() {}

void CutOutDialog::insetChanged(const QString& text)
{
    if (text != _lastInsetText) {
        _insetChanged = true;
        _lastInsetText = text;
    }
}

void CutOutDialog::maxPassChanged(const QString& text)
{
    if (text != _lastPassText) {
        _passDepthChanged = true;
        _lastPassText = text;
    }
}

void CutOutDialog::cleanPassCheckBoxChanged(bool)
{
    // Toggling the box back does not withdraw the change, and a call of setCleanPass() that flips
    // the box counts as well.
    _cleanPassChanged = true;
}
