/*
 * Holds the state of the text being entered (font, alignment, size, arc, spacing) and passes edits
 * on to updatePreview(). Spin boxes and sliders are coupled through their change handlers, with
 * the spin box's handler applying the value. The spacing list runs parallel to the characters of
 * the text box, x for letter and y for line spacing, and textChanged() shifts it along with edits.
 * _updateOkState() holds OK back while outlineProblem() reports something or the placeholder is
 * still there. exec() frames a run: it locks the font generator, prepares list and preview, runs
 * the modal loop and then releases what it took.
 */
#include "text/TextDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include "core/dialogs/TykMessageBox.h"
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "text/FontListItem.h"
#include "text/TextResources.h"

#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

const QString TextDialog::s_defaultText = QStringLiteral("(Enter Text Here)");
const QString TextDialog::s_defaultFilterText = QStringLiteral("Filter fonts...");

TextDialog::TextDialog(QWidget* parent, const char*, bool) : QDialog(parent)
{
    textInitResources();
    // 1.
    ui.setupUi(this);
    // The reason has a row of its own below the buttons, two lines high
    // whether shown or not, so that the dialog does not move when a mode
    // change shows it.
    QSizePolicy keep = ui.okReasonLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ui.okReasonLabel->setSizePolicy(keep);
    ui.okReasonLabel->setFixedHeight(2 * ui.okReasonLabel->fontMetrics().lineSpacing());
    ui.okReasonLabel->setVisible(false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    currentFont = ui.textBox->font();
    // 2.
    ui.alignButtonGroup->setId(ui.justifyLeft, 1);
    // The button ids are Qt alignment flags, 132 being AlignHCenter (4) plus AlignVCenter (128).
    // An alignment value therefore finds its button and can be cast straight to Qt::Alignment.
    ui.alignButtonGroup->setId(ui.justifyCenter, 132);
    ui.alignButtonGroup->setId(ui.justifyRight, 2);
    // 3.
    _buildFontList();
    // 4.
    for (int i = 0; i < ui.routModeComboBox->count(); ++i) {
        // Modes are looked up by the item's text, so modeByIndex follows whatever order the form
        // lists them in. It must be filled before setMode() below uses it.
        const QString text = ui.routModeComboBox->itemText(i);
        modeByIndex.append(text == QLatin1String("Outline")      ? 1
                           : text == QLatin1String("Centerline") ? 2
                                                                 : 0);
    }
    _buildShapeBox();
    // 5.
    ui.charSpacingSpinBox->setRange(-100, 100);
    ui.lineSpacingSpinBox->setRange(-100, 100);
    ui.ptSizeSpinBox->setRange(12, ptSizeCeiling);
    // The size is the font's, in points; the arc's bend in degrees.
    ui.ptSizeSpinBox->setSuffix(QStringLiteral(" pt"));
    ui.arcSpinBox->setRange(-360, 360);
    ui.arcSpinBox->setSuffix(QStringLiteral("\u00b0"));
    // 6.
    connect(ui.textBox->document(), &QTextDocument::contentsChange, this, &TextDialog::textChanged);
    // 7.
    on_fontFilterLineEdit_textChanged(QString());
    ui.textBox->setFocus();
    // 8.
    if (QAbstractButton* button = ui.alignButtonGroup->button(alignment))
        button->setChecked(true);
    setAlignment(alignment);
    setMode(mode);
    // 9.
    ui.textBox->setAcceptRichText(false);
    // The box's font names a generic family ("sans-serif"): take the family
    // it resolves to, which the list holds, rather than report it missing.
    QFont initial = ui.textBox->currentFont();
    initial.setFamily(QFontInfo(initial).family());
    setFont(initial);
    setText(s_defaultText);
    setPtSize(96);
    // 10.
    installEventFilter(this);
    rotation = 0;
    fitScale = QPointF(0, 0);
    fitScaleSet = false;
    ui.ptSizeGroupBox->setVisible(pathFollow);
}

TextDialog::~TextDialog()
{
    if (iconTimerId)
        killTimer(iconTimerId);
    // Another dialog may have registered itself since; only this dialog's own registration is
    // withdrawn.
    if (TextPreview::instance() == this)
        TextPreview::setInstance(nullptr);
    delete preview;
}

void TextDialog::_buildShapeBox()
{
    shapeGroupBox = new QGroupBox(QStringLiteral("Shape"), this);
    shapeGroupBox->setObjectName(QStringLiteral("shapeGroupBox"));
    // Hidden outside raster mode, it keeps its place: the dialog's layout
    // stays still as the rout mode changes.
    QSizePolicy policy = ui.RoutModeGroupBox->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    shapeGroupBox->setSizePolicy(policy);
    auto* layout = new QVBoxLayout(shapeGroupBox);
    layout->setSpacing(0);
    layout->setContentsMargins(3, 0, 3, 3);
    shapeComboBox = new QComboBox(shapeGroupBox);
    shapeComboBox->setObjectName(QStringLiteral("shapeComboBox"));
    // Each item carries its TextShape number as data, which setShape() and shape() use, so the
    // order of the entries is free.
    shapeComboBox->addItem(QStringLiteral("Flat"), 0);
    shapeComboBox->addItem(QStringLiteral("Beveled"), 1);
    shapeComboBox->addItem(QStringLiteral("Rounded"), 2);
    shapeComboBox->setToolTip(QStringLiteral(
        "Flat is plain raster text.  Beveled and Rounded puff it,\nas Puff with a bevel or a curved profile does."));
    layout->addWidget(shapeComboBox);
    // If the rout mode box isn't directly in boxRow, indexOf() gives -1 and the shape box goes
    // inside the rout mode box instead.
    const int at = ui.boxRow->indexOf(ui.RoutModeGroupBox);
    if (at >= 0)
        ui.boxRow->insertWidget(at + 1, shapeGroupBox);
    else
        ui.RoutModeGroupBox->layout()->addWidget(shapeGroupBox);
}

// ---- Route mode and shape ----

int TextDialog::_indexToMode(int index) const
{
    // A combo box without a selection reports -1, which maps to 0 here.
    return index >= 0 && index < modeByIndex.size() ? modeByIndex[index] : 0;
}

int TextDialog::_modeToIndex(int m) const
{
    return int(modeByIndex.indexOf(m));
}

void TextDialog::setMode(Pattern::RenderMode m)
{
    // Stored before the combo box changes: the change signal then finds the mode already equal and
    // doesn't call setMode() again.
    mode = m;
    ui.routModeComboBox->setCurrentIndex(_modeToIndex(m));
    _updateShapeVisibility();
    _updateOkState();
}

// Returns the reason the text can't be placed, worded for display, or an empty string when nothing
// stands in the way.
QString TextDialog::outlineProblem() const
{
    if (pathFollow && path.size() < 2)
        return QStringLiteral("The figure has no outline for the text to follow.");
    if (mode == Pattern::Centerline) {
        const Cut* cut = editedCarving ? editedCarving->defaultCut : nullptr;
        const BitManager* bits = BitManager::getInstance();
        // The bit of the carving's default cut wins; without one the library's V-bit is looked up,
        // and a missing library counts as no bit.
        const Bit* bit = cut && cut->bit ? cut->bit : bits ? bits->getBit(QStringLiteral("90 Degree V")) : nullptr;
        if (!bit)
            return QStringLiteral("A centre line is cut with a V-bit, and the bit library has no \"90 Degree V\".  "
                                  "Choose Raster or Outline.");
    }
    return {};
}

void TextDialog::_updateOkState()
{
    QString problem = outlineProblem();
    const bool placeholder = ui.textBox->toPlainText() == s_defaultText;
    // Decided before the placeholder hint is written into problem, so a real problem keeps its own
    // wording and the hint appears only when there is none.
    ui.buttonOk->setEnabled(problem.isEmpty() && !placeholder);
    // The placeholder is no text to place: OK waits, and says for what.
    if (problem.isEmpty() && placeholder)
        problem = QStringLiteral("Type the text to carve in the box above.");
    ui.okReasonLabel->setText(problem);
    ui.okReasonLabel->setVisible(!problem.isEmpty());
}

void TextDialog::on_routModeComboBox_currentIndexChanged(int index)
{
    if (_indexToMode(index) != mode)
        setMode(Pattern::RenderMode(_indexToMode(index)));
}

void TextDialog::_updateShapeVisibility()
{
    if (shapeGroupBox)
        shapeGroupBox->setVisible(mode == Pattern::Raster);
}

void TextDialog::setShape(TextShape s)
{
    if (!shapeComboBox)
        return;
    const int index = shapeComboBox->findData(int(s));
    shapeComboBox->setCurrentIndex(index >= 0 ? index : 0);
}

TextDialog::TextShape TextDialog::shape() const
{
    if (!shapeComboBox)
        return Flat;
    return TextShape(shapeComboBox->currentData().toInt());
}

// ---- Text, font and alignment ----

void TextDialog::_applyToWholeText(const std::function<void(QTextCharFormat&)>& change)
{
    // Works through a second cursor so that the user's caret and selection can be put back
    // afterwards.
    const QTextCursor saved = ui.textBox->textCursor();
    QTextCursor all(ui.textBox->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    // Merging touches only the properties that change sets: making the text bold leaves its
    // italics alone.
    change(format);
    all.mergeCharFormat(format);
    ui.textBox->setTextCursor(saved);
}

// An empty text means a reset: placeholder, centred, no spacing, no arc, 96 points and a flat
// shape. Any other text replaces only the content and keeps the settings.
void TextDialog::setText(const QString& text)
{
    if (!text.isEmpty()) {
        // Setting an equal text again would needlessly lose the caret and the undo history.
        if (text != ui.textBox->toPlainText())
            ui.textBox->setPlainText(text);
    } else {
        if (ui.textBox->toPlainText() != s_defaultText)
            ui.textBox->setPlainText(s_defaultText);
        // setChecked() doesn't emit the group's buttonClicked, so the alignment is applied by
        // hand.
        ui.justifyCenter->setChecked(true);
        _setAlignment(132);
        setCharSpacing(0, false);
        setLineSpacing(0, false);
        rotation = 0;
        arcDegrees = 0;
        ui.arcSpinBox->setValue(0);
        setPtSize(96);
        if (shapeComboBox)
            shapeComboBox->setCurrentIndex(shapeComboBox->findData(0));
    }
    // setPlainText() builds new blocks, so the alignment is merged into them again.
    _setAlignment(alignment);
}

// Selects the family's row, refreshing the list once if it isn't there. If it is still absent, a
// row is added under that name and missingFamily remembers it for the warning in exec().
void TextDialog::setFont(const QFont& font)
{
    const QString family = font.family();
    // MatchFixedString compares the whole name without regard to case; further down currentFont
    // takes the list's spelling.
    auto matches = [&] { return ui.fontList->findItems(family, Qt::MatchFixedString); };
    QList<QListWidgetItem*> found = matches();
    if (found.isEmpty()) {
        _refreshFontList();
        found = matches();
    }
    missingFamily.clear();
    if (found.isEmpty()) {
        missingFamily = family;
        new FontListItem(ui.fontList, family);
        found = matches();
        if (found.isEmpty())
            return;
    }
    // What the list's handler would apply is done here, with the argument's
    // weight and style; letting it run would also forget the missing family.
    const bool wasBusy = listBusy;
    listBusy = true;
    ui.fontList->setCurrentItem(found.first());
    // Put back rather than cleared, so a call made while the list was already busy leaves it busy.
    listBusy = wasBusy;
    currentFont = QFont(found.first()->text());
    // Weights collapse to two: Medium (500) and lighter become Normal, DemiBold (600) and heavier
    // become Bold. The bold button uses the same limit.
    currentFont.setWeight(font.weight() <= QFont::Medium ? QFont::Normal : QFont::Bold);
    currentFont.setItalic(font.style() != QFont::StyleNormal);
    ui.boldStyleButton->setChecked(font.weight() > QFont::Medium);
    ui.italicStyleButton->setChecked(font.style() != QFont::StyleNormal);
    QFont boxFont = currentFont;
    // The box shows its text at 18 points whatever size is chosen; the chosen size lives in
    // ptSizeSpinBox.
    boxFont.setPointSize(18);
    ui.textBox->setFont(boxFont);
    _applyToWholeText([&](QTextCharFormat& format) { format.setFont(boxFont); });
}

void TextDialog::setAlignment(int flags)
{
    // A value without a button leaves the buttons alone but is still applied.
    if (QAbstractButton* button = ui.alignButtonGroup->button(flags))
        button->setChecked(true);
    _setAlignment(flags);
}

void TextDialog::_setAlignment(int flags)
{
    alignment = flags;
    const QTextCursor saved = ui.textBox->textCursor();
    QTextCursor all(ui.textBox->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::Alignment(flags));
    all.mergeBlockFormat(format);
    ui.textBox->setTextCursor(saved);
}

int TextDialog::_glyphAlignment() const
{
    // Returns character codes, not small numbers: '0' (48) for left, '1' (49) for right and '2'
    // (50) for anything else, centre included.
    return alignment == 1 ? '0' : alignment == 2 ? '1' : '2';
}

void TextDialog::on_alignButtonGroup_buttonClicked(QAbstractButton* button)
{
    _setAlignment(button == ui.justifyLeft ? 1 : button == ui.justifyRight ? 2 : 132);
    ui.textBox->setFocus();
    updatePreview();
}

void TextDialog::on_boldStyleButton_clicked(bool checked)
{
    const int weight = checked ? QFont::Bold : QFont::Normal;
    _applyToWholeText([&](QTextCharFormat& format) { format.setFontWeight(weight); });
    // The widget's font changes along with the characters, so that text without a format of its
    // own follows too.
    QFont boxFont = ui.textBox->font();
    boxFont.setWeight(QFont::Weight(weight));
    ui.textBox->setFont(boxFont);
    ui.textBox->setFocus();
    updatePreview();
}

void TextDialog::on_italicStyleButton_clicked(bool checked)
{
    _applyToWholeText([&](QTextCharFormat& format) { format.setFontItalic(checked); });
    QFont boxFont = ui.textBox->font();
    boxFont.setItalic(checked);
    ui.textBox->setFont(boxFont);
    ui.textBox->setFocus();
    updatePreview();
}

// ---- Point size window ----

void TextDialog::_setSliderWindow(int v)
{
    // The slider spans only a window of 2 * h around the value, which keeps dragging fine. With a
    // ceiling of 512, h is 84: 96 gives 12 to 180, 50 also gives 12 to 180, and 500 would pass the
    // top, so the window becomes 344 to 512.
    const int h = ptSizeCeiling <= 512 ? 84 : ptSizeCeiling / 6;
    const int upper = v - h < 12 ? 2 * h + 12 : v + h;
    const int lower = upper > ptSizeCeiling ? ptSizeCeiling - 2 * h : v - h;
    // A new range can clamp the slider's value; unblocked, that would be written back into the
    // spin box.
    const QSignalBlocker block(ui.ptSizeSlider);
    ui.ptSizeSlider->setRange(lower <= 12 ? 12 : lower, std::min(upper, ptSizeCeiling));
}

void TextDialog::_setPtSizeCeiling(int ceiling)
{
    // The ceiling never drops below 512.
    ptSizeCeiling = std::max(ceiling, 512);
    ui.ptSizeSpinBox->setMaximum(ptSizeCeiling);
    _setSliderWindow(ui.ptSizeSpinBox->value());
}

void TextDialog::setPtSize(int size)
{
    // The ceiling has to rise first, because the spin box clamps to its maximum. Doubling leaves
    // headroom: 600 above a ceiling of 512 makes it 1200.
    if (size > ptSizeCeiling)
        _setPtSizeCeiling(2 * size);
    ui.ptSizeSpinBox->setValue(size);
}

void TextDialog::on_ptSizeSpinBox_valueChanged(int v)
{
    if (ui.ptSizeSlider->value() != v) {
        // The window moves before the slider does; otherwise the slider would clamp v and its
        // handler would send the clamped size back. While the slider is dragged the values already
        // agree, so the window stays put under the mouse.
        _setSliderWindow(v);
        ui.ptSizeSlider->setValue(v);
    }
    _setPtSize(v);
    updatePreview();
}

void TextDialog::on_ptSizeSlider_valueChanged(int v)
{
    if (ui.ptSizeSpinBox->value() != v)
        ui.ptSizeSpinBox->setValue(v);
}

void TextDialog::on_ptSizeSlider_sliderReleased()
{
    // Only now, with the drag over, is the window centred on the new size.
    _setSliderWindow(ui.ptSizeSlider->value());
}

// ---- Arc and warp ----

void TextDialog::setArcDegrees(int degrees)
{
    arcDegrees = degrees;
    ui.arcSpinBox->setValue(degrees);
}

void TextDialog::on_arcSpinBox_valueChanged(int v)
{
    // Each handler of the pair writes to the other widget only when the values differ, which ends
    // the echo between them.
    if (ui.arcSlider->value() != v)
        ui.arcSlider->setValue(v);
    ui.textBox->setFocus();
    _setArcDegrees(v);
    updatePreview();
    drawPreview();
}

void TextDialog::on_arcSlider_valueChanged(int v)
{
    if (ui.arcSpinBox->value() != v)
        ui.arcSpinBox->setValue(v);
}

void TextDialog::on_warpToFitCheckBox_stateChanged(int)
{
    ui.textBox->setFocus();
    updatePreview();
}

void TextDialog::setPathFollowMode(bool on)
{
    pathFollow = on;
    ui.ptSizeGroupBox->setVisible(on);
    // Following a path adds the requirement of an outline, so OK is judged again.
    _updateOkState();
}

// ---- Spacing ----

void TextDialog::textChanged(int position, int removed, int added)
{
    const QString plain = ui.textBox->toPlainText();
    // Taken before anything is removed. New characters copy the entry at the insertion point: two
    // typed at position 1 of [a, b, c] give [a, b, b, b, c]. At the end of the list they start at
    // zero.
    const QPoint inherit = position >= 0 && position < spacing.size() ? spacing[position] : QPoint(0, 0);
    if (removed == added) {
        // A format change reports the same counts as a replacement: only a
        // changed text of the whole document starts the list anew.
        if (removed >= plain.size() && plain != lastPlainText) {
            spacing.clear();
            spacing.insert(0, removed, inherit);
        }
    } else if (position >= 0) {
        // The reported count can run past the list, so it is cut to fit: removing 4 at position 3
        // of 5 entries drops 2.
        if (removed > 0 && position < spacing.size())
            spacing.remove(position, std::min<qsizetype>(removed, spacing.size() - position));
        if (added > 0) {
            // Entries up to the insertion point must exist before insert(): a list of 2 with
            // position 4 first gets two zero entries.
            while (spacing.size() < position)
                spacing.append(QPoint(0, 0));
            spacing.insert(position, added, inherit);
        }
    }
    // Updated only after the comparison above, which needs the text as it was before this change.
    lastPlainText = plain;
    _updateOkState();
    updatePreview();
}

// Returns the selection in ascending order, since the anchor lies behind the caret when selecting
// backwards. Without a selection both ends are the caret. The placeholder, which is kept selected,
// counts as position 0 only.
QPair<int, int> TextDialog::spacingRange() const
{
    if (ui.textBox->toPlainText() == s_defaultText)
        return {0, 0};
    const QTextCursor cursor = ui.textBox->textCursor();
    return {std::min(cursor.anchor(), cursor.position()), std::max(cursor.anchor(), cursor.position())};
}

// Call this after setText(), whose edit passes through textChanged() and would alter the list.
void TextDialog::setSpacing(const QList<QPoint>& list)
{
    spacing = list;
    on_textBox_cursorPositionChanged();
}

void TextDialog::setCharSpacing(int value, bool block)
{
    // With block set, only the displayed number changes. Otherwise signals are let through again
    // at once, so a new value reaches the spacing list by way of the handler. The blocker's
    // destructor restores the earlier state either way.
    const QSignalBlocker blocker(ui.charSpacingSpinBox);
    if (!block)
        ui.charSpacingSpinBox->blockSignals(false);
    ui.charSpacingSpinBox->setValue(value);
}

void TextDialog::setLineSpacing(int value, bool block)
{
    const QSignalBlocker blocker(ui.lineSpacingSpinBox);
    if (!block)
        ui.lineSpacingSpinBox->blockSignals(false);
    ui.lineSpacingSpinBox->setValue(value);
}

void TextDialog::on_textBox_selectionChanged()
{
    _selectPlaceholder();
}

void TextDialog::on_textBox_cursorPositionChanged()
{
    if (spacing.isEmpty())
        return;
    const auto [lo, hi] = spacingRange();
    _selectPlaceholder();
    // A caret behind the last character has no entry, so the boxes keep what they show.
    if (hi >= spacing.size())
        return;
    // The boxes only display here; with signals on, showing a value would write it into the
    // selection.
    const QSignalBlocker blockChar(ui.charSpacingSpinBox);
    const QSignalBlocker blockLine(ui.lineSpacingSpinBox);
    if (lo == hi) {
        ui.charSpacingSpinBox->setValue(spacing[lo].x());
        ui.lineSpacingSpinBox->setValue(spacing[lo].y());
        return;
    }
    // Letter spacing is compared through hi and line spacing up to hi - 1, the same spans that
    // _setCharSpacing() and _setLineSpacing() write. A mixed selection shows the box's minimum,
    // -100, as a marker.
    charSpacingUniform = lineSpacingUniform = true;
    for (int i = lo; i <= hi; ++i)
        if (spacing[i].x() != spacing[lo].x())
            charSpacingUniform = false;
    for (int i = lo; i < hi; ++i)
        if (spacing[i].y() != spacing[lo].y())
            lineSpacingUniform = false;
    ui.charSpacingSpinBox->setValue(charSpacingUniform ? spacing[lo].x() : ui.charSpacingSpinBox->minimum());
    ui.lineSpacingSpinBox->setValue(lineSpacingUniform ? spacing[lo].y() : ui.lineSpacingSpinBox->minimum());
}

void TextDialog::on_charSpacingSpinBox_valueChanged(int v)
{
    if (spacing.isEmpty())
        return;
    // The box was showing the mixed marker, so a step from it would yield a meaningless -99. The
    // first change instead gives the whole selection its first character's value, say 5; later
    // changes are taken as entered.
    if (!charSpacingUniform) {
        const int lo = spacingRange().first;
        if (lo >= spacing.size())
            return;
        v = spacing[lo].x();
        const QSignalBlocker block(ui.charSpacingSpinBox);
        ui.charSpacingSpinBox->setValue(v);
        charSpacingUniform = true;
    }
    _setCharSpacing(v);

    // A hint in the text box only: the glyphs take the spacing list.
    QTextCursor cursor = ui.textBox->textCursor();
    // Letter spacing is a percentage in Qt, so 0 becomes 100 (normal) and 20 becomes 120. The hint
    // starts one character early so that the gap before the first selected character changes too.
    if (!cursor.atBlockStart() && !cursor.atBlockEnd()) {
        const auto [lo, hi] = spacingRange();
        const QTextCursor saved = cursor;
        QTextCursor hint(ui.textBox->document());
        hint.setPosition(lo > 0 ? lo - 1 : 0);
        hint.setPosition(hi, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setProperty(QTextFormat::FontLetterSpacing, double(v + 100));
        hint.mergeCharFormat(format);
        ui.textBox->setTextCursor(saved);
    }
}

void TextDialog::on_lineSpacingSpinBox_valueChanged(int v)
{
    if (spacing.isEmpty())
        return;
    // A mixed selection is handled as in the letter spacing handler: the first selected entry's
    // value replaces the one entered.
    if (!lineSpacingUniform) {
        const int lo = spacingRange().first;
        if (lo >= spacing.size())
            return;
        v = spacing[lo].y();
        const QSignalBlocker block(ui.lineSpacingSpinBox);
        ui.lineSpacingSpinBox->setValue(v);
        lineSpacingUniform = true;
    }
    _setLineSpacing(v);
}

void TextDialog::_setCharSpacing(int v)
{
    const auto [lo, hi] = spacingRange();
    // Without a selection this writes the single entry at the caret; the size check covers a caret
    // behind the last character.
    for (int i = lo; i <= hi && i < spacing.size(); ++i)
        spacing[i].setX(v);
    updatePreview();
}

void TextDialog::_setLineSpacing(int v)
{
    const auto [lo, hi] = spacingRange();
    // hi is the position after the last selected character, so a selection ends at hi - 1, while a
    // bare caret still addresses one entry.
    const int last = lo == hi ? lo : hi - 1;
    for (int i = lo; i <= last && i < spacing.size(); ++i)
        spacing[i].setY(v);
    updatePreview();
}

// Keeps the whole placeholder selected, so that the first key typed replaces it. Setting the
// cursor emits the signals whose handlers call this again; selectingPlaceholder stops that
// recursion.
void TextDialog::_selectPlaceholder()
{
    if (selectingPlaceholder || ui.textBox->toPlainText() != s_defaultText)
        return;
    QTextCursor cursor = ui.textBox->textCursor();
    if (cursor.isNull() || (cursor.hasSelection() && cursor.selectionStart() == 0))
        return;
    selectingPlaceholder = true;
    cursor.select(QTextCursor::Document);
    ui.textBox->setTextCursor(cursor);
    selectingPlaceholder = false;
}

// ---- OK, Cancel and the run ----

void TextDialog::on_buttonOk_clicked(bool)
{
    // The caller would place nothing: keep the dialog, with the reason shown.
    if (!outlineProblem().isEmpty()) {
        _updateOkState();
        return;
    }
    // Runs only when the dialog is accepted; Cancel leaves the recent fonts as they were.
    _saveRecentFont(currentFont.family());
    accept();
}

void TextDialog::on_buttonCancel_clicked(bool)
{
    reject();
}

// The generator is locked before the sizing and the first preview, and unlocked after the modal
// loop. There is no return in between, and a new early exit would have to unlock it, stop the
// timer and restore the preview instance as well.
int TextDialog::exec(BoardWin* win)
{
    // 1.
    boardWin = win;
    _setPreview(nullptr);
    fitScaleSet = false;
    // 2.
    generator = FontGenerator::getAndLockInstance();
    // 3.
    if (sizeToPathPending) {
        // Cleared before the call, so the postponed sizing runs once.
        sizeToPathPending = false;
        sizeToPath();
    }
    // 4.
    updatePreview();
    // 5.
    _promoteRecentFonts();
    _applyFontFilter();
    _showCurrentFont();
    // 6.
    if (!missingFamily.isEmpty()) {
        TykMessageBox::warning(this, 2, missingFamily, QStringLiteral("OK"));
        // Cleared after the warning, so the same missing family isn't reported again on the next
        // run.
        missingFamily.clear();
    }
    // 7.
    ui.arcWarpStack->setCurrentIndex(pathFollow ? 1 : 0);
    // The caller has set the path and the edited carving by now.
    _updateOkState();
    // 8.
    if (FontListItem::paletteChanged())
        refreshFontIcons();
    _startIconTimer();
    // 9.
    TextPreview* previous = TextPreview::instance();
    TextPreview::setInstance(this);
    ui.textBox->setFocus();
    const int result = QDialog::exec();
    // Hands the role back to whichever preview held it before. If that was this dialog itself, the
    // instance becomes null rather than pointing at a dialog that has closed.
    TextPreview::setInstance(previous == this ? nullptr : previous);
    // 10.
    if (iconTimerId) {
        // The timer serves only the open dialog. Zeroing its id keeps the destructor from killing
        // it a second time.
        killTimer(iconTimerId);
        iconTimerId = 0;
    }
    FontGenerator::unlockInstance();
    boardWin = nullptr;
    generator = nullptr;
    return result;
}

void TextDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}
