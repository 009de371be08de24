// The bit tree chooser and library editor with its bit configuration page.
#include "bits/dialogs/BitTreeDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitDialogResources.h"
#include "bits/BoardBitInfo.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "core/dialogs/TykMessageBox.h"
#include "widgets/HbTheme.h"
#include "widgets/PerMinuteLabel.h"
#include "widgets/Units.h"

#include <QColor>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QPainter>
#include <QRegularExpression>
#include <QTreeWidgetItemIterator>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HighestIcon = BitTreeDialog::TreeIconCount - 1;
const char* const emptyFieldStyle = "QLineEdit { background: solid red; border: none; margin: 2px; }";

// Headings store an int key, and the "No Bit" and "Default Bit" rows store an int 0. The type test
// turns these into null, so a row yields a bit just when a Bit pointer was stored in it.
Bit* bitOf(const QVariant& data)
{
    return data.metaType() == QMetaType::fromType<Bit*>() ? data.value<Bit*>() : nullptr;
}

void showRow(QWidget* label, QWidget* field, bool shown)
{
    label->setVisible(shown);
    field->setVisible(shown);
}

// Moves a feed field into a row of its own with its per-minute label beside it.
QWidget* wrapWithPerMinute(QLineEdit* field, bool metric)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* perMinute = makePerMinuteLabel(field, metric);
    perMinute->setObjectName(field->objectName() + QStringLiteral("PerMinute"));
    row->addWidget(field);
    row->addWidget(perMinute);
    row->addStretch();
    return box;
}

// The cell is read before the field leaves the grid, since its position is lost with the removal.
// A field that is not in this grid is left where it is.
void attachPerMinuteLabel(QGridLayout* grid, QLineEdit* field, bool metric)
{
    const int index = grid->indexOf(field);
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(field);
    grid->addWidget(wrapWithPerMinute(field, metric), row, column, rowSpan, columnSpan);
}

// The row stays -1 when the form does not hold the field, and nothing is moved then. Otherwise the
// box goes back into the same row and role, beside the label that was there.
void attachPerMinuteLabel(QFormLayout* form, QLineEdit* field, bool metric)
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    form->getWidgetPosition(field, &row, &role);
    if (row < 0)
        return;
    form->removeWidget(field);
    form->setWidget(row, role, wrapWithPerMinute(field, metric));
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Looks a text up from the lowest key: "V-Bit" in the tool type list gives 5. A text that is not
// listed gives 0, which is the same answer as for the first entry.
int keyOf(const QMap<int, QString>& list, const QString& text)
{
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        if (it.value() == text)
            return it.key();
    return 0;
}

} // namespace

// Indexed by a bit's icon number, so rows must not move. _saveBitParms computes the row of a form
// bit as its form type plus 22: Classical Ogee, form 1, is row 23 and Straight, form 15, is row
// 37. An empty second string means no coloured dot.
const BitTreeDialog::TreeIcon BitTreeDialog::_treeIconTable[TreeIconCount] = {
    {":/Bit_Keyhole", ""},
    {":/Bit_1_16-Ballnose", "#ffffff"},
    {":/Bit_1_16-Endmill", ""},
    {":/Bit_1_16-Ballnose", "#ff3740"},
    {":/Bit_1_2-Ballnose", ""},
    {":/Bit_1_2-Classical", ""},
    {":/Bit_1_2-Roundover", ""},
    {":/Bit_Straight", ""},
    {":/Bit_1_16-Ballnose", "#b7f362"},
    {":/Bit_1_4-Ballnose", ""},
    {":/Bit_1_4-Roundover", ""},
    {":/Bit_1_8-Ballnose", "#69ba6c"},
    {":/Bit_1_8-Endmill", "#ffbe38"},
    {":/Bit_1_8-LongBallnose", "#18b7ff"},
    {":/Bit_1_8-Roman", ""},
    {":/Bit_3_16-Ballnose", "#894aba"},
    {":/Bit_3_16-Endmill", "#fdfd37"},
    {":/Bit_3_16-Roman", ""},
    {":/Bit_3_8-Classical", ""},
    {":/Bit_Straight", ""},
    {":/Bit_60-VBit", ""},
    {":/Bit_90-VBit", ""},
    {":/Bit_Keyhole", ""},
    {":/Classical Ogee-Icon", ""},
    {":/Classical Double-Icon", ""},
    {":/Roman Ogee-Icon", ""},
    {":/Roman Ogee Groove-Icon", ""},
    {":/Ogee Groove-Icon", ""},
    {":/Cove_Bowl-Icon", ""},
    {":/Classical Cove-Icon", ""},
    {":/Crown-Icon", ""},
    {":/Ogee Filet-Icon", ""},
    {":/Ogee-Icon", ""},
    {":/Roundover-Icon", ""},
    {":/Bead-Icon", ""},
    {":/Double Roundover-Icon", ""},
    {":/Ballnose-Icon", ""},
    {":/Straight Bit-Icon", ""},
    {":/Bit_Engraving", ""},
    {":/Bit_DragKnife", ""},
    {":/Bit_Endmill", ""},
    {":/Bit_3_16-Ballnose", ""},
    {":/Bit_Engraving", ""},
};

// Indexed by BitOperation; the numbers are indexes into _groups, and their order is the order in
// which the tree is filled. Where group 7 comes last it adds the bits that the groups before it
// left out.
const QList<int> BitTreeDialog::_groupList[OperationCount] = {
    {0}, {2}, {4, 1, 3, 7}, {2}, {3, 1, 4, 7}, {5, 4, 1, 7}, {6}, {1, 3, 4, 5, 6}, {0},
};

// The keys must run from 0 without a gap. The combo box is filled in key order and _loadBitParms
// selects a row by the tool type itself, so row and key have to be the same number.
const QMap<int, QString> BitTreeDialog::_toolTypeList = {
    {0, "Ballnose Endmill"},
    {1, "Tapered Ballnose"},
    {2, "Endmill"},
    {3, "Radiused Endmill"},
    {4, "Form"},
    {5, "V-Bit"},
    {6, "Engraving"},
    {7, "Drag Knife"},
    {8, "Drill"},
    {9, "Keyhole"},
    {10, "Laser"},
};

// Used in _setIcon for a bit that is not a stock bit and has icon 0, so that the tool type decides
// the picture.
const QMap<int, QString> BitTreeDialog::_genericIconList = {
    {0, ":/Bit_Ballnose"},   {1, ":/Bit_TaperedBallnose"},
    {2, ":/Bit_Endmill"},    {3, ":/Bit_RadiusedEndmill"},
    {4, ":/Bit_Form"},       {5, ":/Bit_V-Bit"},
    {6, ":/Bit_Engraving"},  {7, ":/Bit_DragKnife"},
    {8, ":/Bit_Drill"},      {9, ":/Bit_Keyhole"},
    {10, ":/Bit_Engraving"},
};

// The tab position is handed on as the function without translation, so the keys must agree with
// Carving and Vector.
const QMap<int, QString> BitTreeDialog::_functionList = {{0, "Carving"}, {1, "Cutting/Vector"}};

// The keys are indexes into a bit's carve schedules, not tab positions; qualityForTab translates
// between the two.
const QMap<int, QString> BitTreeDialog::_qualityList = {
    {0, "Good (Roughing)"}, {1, "Good"}, {2, "Best"}, {3, "Best (Roughing)"}};

const QMap<int, QString> BitTreeDialog::_toolIconList = {
    {0, ":/Ballnose-Icon"},         {1, ":/Tapered Ballnose-Icon"}, {2, ":/Endmill-Icon"},
    {3, ":/Radiused Endmill-Icon"}, {4, ":/Classical Ogee-Icon"},   {5, ":/Vbit-Icon"},
    {6, ":/Engraving-Icon"},        {7, ":/Drag-knife-Icon"},       {8, ":/Drill-Icon"},
    {9, ":/Keyhole-Icon"},          {10, ":/Engraving-Icon"},
};

// "None" has no row in the form combo box. Row i there stands for form type i + 1, so code that
// selects a row subtracts 1 from the type.
const QMap<int, QString> BitTreeDialog::_formList = {
    {0, "None"},
    {1, "Classical Ogee"},
    {2, "Classical Double"},
    {3, "Roman Ogee"},
    {4, "Roman Groove"},
    {5, "Ogee Groove"},
    {6, "Cove Bowl"},
    {7, "Classical Cove"},
    {8, "Crown"},
    {9, "Ogee Filet"},
    {10, "Ogee"},
    {11, "Roundover"},
    {12, "Bead"},
    {13, "Double Roundover"},
    {14, "Ballnose"},
    {15, "Straight"},
};

// This list and the two below fill their combo boxes in key order, and a bit's stored value is
// used as the row to select. A new entry therefore belongs at the end, with the next key.
const QMap<int, QString> BitTreeDialog::_searchList = {{0, "Normal"}, {1, "Expanded"}};
const QMap<int, QString> BitTreeDialog::_surfaceList = {{0, "Electric Contact"}, {1, "Force Feedback"}};
const QMap<int, QString> BitTreeDialog::_velocityList = {{0, "Absolute Depth"}, {1, "Relative Depth"}};
// Entry 1 is the square behind a project bit's picture and entry 2 the one behind other bits that
// are not stock bits.
const char* const BitTreeDialog::_iconBG[3] = {"#ffffff", "#5bc7fa", "#75fb4c"};
// _filter recognises the choice of no filter by this exact text, and so it does with the machine
// text below.
const QString BitTreeDialog::_allMaterialsText = QStringLiteral("All Materials");
const QString BitTreeDialog::_allMachinesText = QStringLiteral("All Machines");

namespace {

// The form list's pictures, entry i standing for form type i + 1.
const char* const formIcons[15] = {
    ":/Classical Ogee-Icon",   ":/Classical Double-Icon",
    ":/Roman Ogee-Icon",       ":/Roman Ogee Groove-Icon",
    ":/Ogee Groove-Icon",      ":/Cove_Bowl-Icon",
    ":/Classical Cove-Icon",   ":/Crown-Icon",
    ":/Ogee Filet-Icon",       ":/Ogee-Icon",
    ":/Roundover-Icon",        ":/Bead-Icon",
    ":/Double Roundover-Icon", ":/Ballnose-Icon",
    ":/Straight-Icon",
};

// Profile pictures and the extra measures each form takes.
struct FormRule {
    const char* picture;
    // One flag governs two rows, the minor diameter and the radius, which appear or vanish
    // together.
    bool minorAndRadius;
    bool height;
};
// Indexed by the row of the form combo box, which is the form type less 1. The order must match
// _formList without its "None" entry.
const FormRule formRules[15] = {
    {":/Classical Ogee", true, false},     {":/Classical Double", true, true},
    {":/Roman Ogee", true, true},          {":/Roman Ogee Groove", true, false},
    {":/Ogee Groove", true, false},        {":/Cove-Bowl", true, false},
    {":/Classical Cove", true, true},      {":/Crown", true, false},
    {":/Ogee Filet", true, false},         {":/Ogee", true, false},
    {":/Roundover", true, true},           {":/Bead", true, false},
    {":/Double Round", true, false},       {":/Form Ballnose", false, false},
    {":/Straight Form Bit", false, false},
};

} // namespace

// Names that both start with a fraction go by its value, so 3/16 (0.1875) precedes 1/4 (0.25).
// Equal values, a NaN from "0/0", or a name without a fraction fall back to the text, where case
// does not count.
bool bitNameLess(const Bit* a, const Bit* b)
{
    const QString& na = a->description.name;
    const QString& nb = b->description.name;
    float va = 0, vb = 0;
    if (BitChooserDialog::leadingFraction(na, &va) && BitChooserDialog::leadingFraction(nb, &vb) && va != vb &&
        !std::isnan(va) && !std::isnan(vb))
        return va < vb;
    return na.compare(nb, Qt::CaseInsensitive) < 0;
}

// Replaces every pixel's colour by the given one and turns its brightness into transparency. An
// unreadable picture gives a null pixmap, which _setIcon tests before it draws.
QPixmap tintPixmap(const QString& picture, const QColor& colour)
{
    QImage image(picture);
    if (image.isNull())
        return QPixmap();
    // The loop below treats a line as an array of QRgb values, which needs 32 bits a pixel and
    // colours not premultiplied by alpha.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The sum runs from 0 to 765. Below 273 a pixel keeps its alpha; from 273 to 659 it
            // fades; from 660 it vanishes. An opaque pixel with sum 450 gets (220 - 150) * 255 /
            // 130 = 137, and one with sum 659 gets 1.
            const int s = qRed(p) + qGreen(p) + qBlue(p);
            int alpha = qAlpha(p);
            if (alpha < 20 || s >= 660)
                alpha = 0;
            else if (s >= 273)
                alpha = (220 - s / 3) * alpha / 130;
            line[x] = qRgba(r, g, b, alpha);
        }
    }
    return QPixmap::fromImage(image);
}

// Positions 2 and 3 are swapped, so the tabs read Good (Roughing), Good, Best (Roughing), Best. A
// position outside 0 to 3, such as the -1 of a tab bar without a current tab, gives schedule 0.
int BitTreeDialog::qualityForTab(int position)
{
    static const int table[4] = {0, 1, 3, 2};
    return position >= 0 && position < 4 ? table[position] : 0;
}

BitTreeDialog::BitTreeDialog(Board* board, int, QWidget* parent, const QString& title) : BitChooserDialog(parent)
{
    BitDialogResources::load();
    setupUi(this);
    setCutFields(DepthLineEdit, PassDepthLineEdit, InsetLineEdit, CleaningPassCheckBox, SettingsGroupBox);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Select Bit") : title);

    _board = board;
    if (board) {
        // The unit has to be settled before _setupConfigurePage runs, because that method builds
        // the ranges, table headings and rate labels from it and does so once.
        _metric = BoardBitInfo::metric(board);
        AddBitButton->hide();
        RemoveBitButton->hide();
        _settingsDisabled = false;
    } else {
        // Without a board the unit comes from the settings. A missing entry counts as true, which
        // means inches.
        _metric = !TykSettings().value(QStringLiteral("/state/general/standard"), true).toBool();
        SettingsGroupBox->hide();
        _settingsDisabled = true;
    }
    _setupConfigurePage();
    _enableConfig(false);
    // The groups must be filled before setBit, which builds the tree from them. CarvingBit is
    // passed because setBit then leaves the window title and the visibility of the settings as
    // they were set above.
    _populateBitGroups(_board, true, bitNameLess);
    setBit(nullptr, CarvingBit);
}

BitTreeDialog::~BitTreeDialog()
{
    // _editBit is the dialog's own working bit until Save hands it on and clears the pointer, so
    // closing the window in the middle of an edit frees it here. _bit is not freed.
    delete _editBit;
}

// Rates per second go through this pair as well as lengths, since just the length part of the unit
// differs. _stored is the way back, and text read from a field must pass through it before it
// enters a description.
double BitTreeDialog::_shown(double inches) const
{
    return Units::shownLength(inches, _metric);
}

double BitTreeDialog::_stored(double shown) const
{
    return Units::inchesOf(shown, _metric);
}

void BitTreeDialog::_setupConfigurePage()
{
    // setupUi has already connected the tab handlers, and the first tab added to an empty bar
    // becomes current. The signals are blocked so that filling the bars does not run them.
    const bool blockedF = FunctionTabBar->blockSignals(true);
    const bool blockedQ = QualityTabBar->blockSignals(true);
    for (const QString& text : _functionList)
        FunctionTabBar->addTab(text);
    // Tab positions: the two roughing tables first.
    for (int position = 0; position < 4; ++position)
        QualityTabBar->addTab(_qualityList.value(qualityForTab(position)));
    FunctionTabBar->setCurrentIndex(0);
    QualityTabBar->setCurrentIndex(0);
    FunctionTabBar->blockSignals(blockedF);
    QualityTabBar->blockSignals(blockedQ);
    // A tab bar that is not shown yet does not tell its layout that it grew.
    FunctionTabBar->updateGeometry();
    QualityTabBar->updateGeometry();

    const bool blockedT = ToolTypeDefComboBox->blockSignals(true);
    // A QMap is walked in key order, which is what makes the row number equal to the tool type.
    for (auto it = _toolTypeList.cbegin(); it != _toolTypeList.cend(); ++it)
        ToolTypeDefComboBox->addItem(QIcon(_toolIconList.value(it.key())), it.value());
    ToolTypeDefComboBox->blockSignals(blockedT);
    const bool blockedForm = FormBitComboBox->blockSignals(true);
    for (int i = 0; i < 15; ++i)
        FormBitComboBox->addItem(QIcon(QString::fromLatin1(formIcons[i])), _formList.value(i + 1));
    FormBitComboBox->blockSignals(blockedForm);
    MaterialDefComboBox->setDuplicatesEnabled(false);
    MachineDefComboBox->setDuplicatesEnabled(false);
    for (const QString& text : _surfaceList)
        SurfaceDefComboBox->addItem(text);
    for (const QString& text : _searchList)
        SearchDefComboBox->addItem(text);
    for (const QString& text : _velocityList)
        VelocityComboBox->addItem(text);

    // Parentheses belong to the permitted characters because _createBit appends a copy number such
    // as "(2)" to the name.
    static const QRegularExpression nameExpression(QStringLiteral("[\\w/\" .()]+"));
    _setRegex(BitNameDefLineEdit, nameExpression);
    BitNameDefLineEdit->setMaxLength(31);
    // One inch in the shown unit. The limits below are written in inches and scaled by it, so the
    // 1.5 of the diameter becomes 3.81 where centimetres are shown. The angle, stepover and
    // spindle speed are not lengths and stay unscaled.
    const double k = _shown(1.0);
    _setDblRange(DiameterDefLineEdit, 0, 1.5 * k, 3, false);
    _setDblRange(minorDiameterLineEdit, 0, 1.5 * k, 3, false);
    _setDblRange(MaxDepthDefLineEdit, 0, 99.999 * k, 3, false);
    _setDblRange(radiusLineEdit, 0, 9.999 * k, 3, false);
    _setDblRange(heightLineEdit, 0, 1.5 * k, 3, false);
    _setDblRange(angleLineEdit, 0, 180, 1, false);
    _setDblRange(MaxPassDepthDefLineEdit, 0, 99.999 * k, 3, false);
    _setDblRange(CleanDepthDefLineEdit, 0, 0.25 * k, 3, false);
    _setDblRange(CleanFeedDefLineEdit, 0, 1 * k, 3, false);
    _setDblRange(PlungeRateDefLineEdit, 0, 1 * k, 3, false);
    _setIntRange(StepoverLineEdit, 1, 10000, false);
    _setIntRange(SpindleSpeedDefLineEdit, 3000, 21000, false);

    SpeedTableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    SpeedTableWidget->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    SpeedTableWidget->setSortingEnabled(false);
    SpeedTableWidget->setColumnCount(3);
    SpeedTableWidget->setHorizontalHeaderLabels(
        {_metric ? QStringLiteral("Depth (cm)") : QStringLiteral("Depth (in)"),
         _metric ? QStringLiteral("Feed Rate (cm/s)") : QStringLiteral("Feed Rate (in/s)"),
         QStringLiteral("Feed Rate (%1)").arg(Units::perMinLabel(_metric))});
    // Connected before any cell is filled: _loadRangeTable writes just the first two columns and
    // relies on this signal to work out the third.
    connect(SpeedTableWidget, &QTableWidget::itemChanged, this, &BitTreeDialog::_companionCell);

    PlungeRateDefLabel->setText(QStringLiteral("Plunge Rate (%1)").arg(Units::perSecLabel(_metric)));
    CleanFeedDefLabel->setText(QStringLiteral("Cleaning Feed (%1)").arg(Units::perSecLabel(_metric)));
    // The fields are moved out of the layouts that setupUi built, so this cannot come earlier.
    // Each ends up in its former cell, inside a box with the label beside it.
    attachPerMinuteLabel(SpeedGridLayout, PlungeRateDefLineEdit, _metric);
    attachPerMinuteLabel(formLayout, CleanFeedDefLineEdit, _metric);
}

// ---- selection page ----

void BitTreeDialog::_addNoBit()
{
    // Naming the tree as parent appends the row at top level.
    auto* item = new QTreeWidgetItem(BitTreeWidget, {QStringLiteral("No Bit")});
    item->setData(0, Qt::UserRole, 0);
}

void BitTreeDialog::_addDefaultBit()
{
    auto* item = new QTreeWidgetItem(BitTreeWidget, {QStringLiteral("Default Bit")});
    // The stored value is the same as for "No Bit": both rows make the choice null and differ just
    // in their text.
    item->setData(0, Qt::UserRole, 0);
}

// Finds the heading with this name among the direct children of the parent, or of the tree when
// the parent is null, and creates it when it is absent. Bits of one tool type thus share a heading
// even when they come from different groups.
QTreeWidgetItem* BitTreeDialog::_findBitArchetype(const QString& name, QTreeWidgetItem* parent)
{
    const int count = parent ? parent->childCount() : BitTreeWidget->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : BitTreeWidget->topLevelItem(i);
        if (item->text(0) == name)
            return item;
    }
    auto* heading = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(BitTreeWidget, {name});
    heading->setData(0, Qt::UserRole, keyOf(_toolTypeList, name));
    // The heading is enabled but not selectable, and _filter relies on the missing flag to leave
    // headings alone.
    heading->setFlags(Qt::ItemIsEnabled);
    return heading;
}

void BitTreeDialog::_populateBitTree(BitOperation operation)
{
    // The tree is emptied before the filter boxes. Clearing and refilling those fires their index
    // handlers, which run _filter over the tree; at this point it holds at most a row without a
    // bit, and such a row is not hidden.
    BitTreeWidget->clear();
    if (operation == PocketBit || operation == EdgeBit || operation == CarvingBit)
        _addNoBit();
    else if (operation == IndividualBit)
        _addDefaultBit();

    MaterialDefComboBox->clear();
    MaterialDefComboBox->addItem(QStringLiteral("Default"), 0);
    MaterialFilterComboBox->clear();
    MaterialFilterComboBox->addItem(_allMaterialsText);
    MachineDefComboBox->clear();
    MachineFilterComboBox->clear();
    MachineFilterComboBox->addItem(_allMachinesText);

    // The material and machine boxes are rebuilt from the bits met here, so they offer the values
    // in use for this operation. Both filters are back at their "All" entry afterwards.
    for (int group : _groupList[operation]) {
        for (Bit* bit : _groups[group]) {
            const QString& name = bit->description.name;
            // Group 7 repeats bits from the groups before it. The search goes through the whole
            // tree by name, so a bit that shares its name with a listed one is not added from this
            // group.
            if (group == 7 &&
                !BitTreeWidget->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
                continue;
            QTreeWidgetItem* heading =
                _findBitArchetype(_toolTypeList.value(bit->description.toolType), nullptr);
            auto* item = new QTreeWidgetItem(heading, {name});
            item->setData(0, Qt::UserRole, QVariant::fromValue(bit));
            _setIcon(bit, item);
            _setMaterial(bit->description.material);
            _setMachine(bit->description.machine);
        }
    }
    BitTreeWidget->expandAll();
}

// Draws on a 42 by 30 canvas: a 22 pixel picture on the left, over a coloured square for bits that
// are not stock, and an optional dot on the right.
void BitTreeDialog::_setIcon(Bit* bit, QTreeWidgetItem* item)
{
    QPixmap pixmap(42, 30);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    int index = bit->description.icon;
    // An index past the table falls back to 0, with a line in the debug log, so the lookups below
    // stay inside the table.
    if (index > HighestIcon) {
        qDebug("BitTreeDialog: bit \"%s\" has icon index %d, outside 0..%d -- using 0",
               qPrintable(bit->description.name), index, HighestIcon);
        index = 0;
    }
    QPixmap picture;
    // A stock bit has no square behind it, so its picture is tinted to stand out against the
    // current theme. The other bits have their own background and use one dark tint in both
    // themes.
    if (bit->isStockBit()) {
        const QColor tint(HbTheme::currentMode() == HbTheme::Dark ? "#cfcfcf" : "#4d4d4d");
        picture = tintPixmap(QString::fromLatin1(_treeIconTable[index].picture), tint);
    } else {
        const bool project = Bit::isProjectId(bit->description.id) || bit->projectBit;
        painter.fillRect(QRect(3, 3, 24, 24), QColor(_iconBG[project ? 1 : 2]));
        const QString source = index == 0 ? _genericIconList.value(bit->description.toolType)
                                          : QString::fromLatin1(_treeIconTable[index].picture);
        if (!source.isEmpty())
            picture = tintPixmap(source, QColor("#333333"));
    }
    if (!picture.isNull())
        painter.drawPixmap(4, 5, picture.scaled(22, 22, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const char* dot = _treeIconTable[index].dot;
    if (index != 0 && dot[0]) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(dot));
        painter.drawEllipse(QRect(29, 8, 12, 12));
    }
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    item->setIcon(0, QIcon(pixmap));
}

// Returns the row of the name in the editor's box, adding the name to both boxes when it is new.
// _loadBitParms uses the result as the row to select, so a bit's material can be shown whether or
// not it was listed before.
int BitTreeDialog::_setMaterial(const QString& name)
{
    const int found = MaterialDefComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        return found;
    MaterialDefComboBox->addItem(name);
    MaterialFilterComboBox->addItem(name);
    return MaterialDefComboBox->count() - 1;
}

// Works as _setMaterial does. The filter box holds the "All Machines" entry too, so a count of 3
// means that at least two machines are listed.
int BitTreeDialog::_setMachine(const QString& name)
{
    const int found = MachineDefComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        return found;
    MachineDefComboBox->addItem(name);
    MachineFilterComboBox->addItem(name);
    // One machine among the bits leaves nothing to filter by.
    MachineFilterComboBox->setVisible(MachineFilterComboBox->count() >= 3);
    return MachineDefComboBox->count() - 1;
}

// Both conditions must hold for a bit to stay visible. Hiding a row does not change the chosen
// bit.
void BitTreeDialog::_filter(const QString& material, const QString& machine)
{
    const bool allMaterials = material == _allMaterialsText;
    const bool allMachines = machine == _allMachinesText;
    for (QTreeWidgetItemIterator it(BitTreeWidget); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (!(item->flags() & Qt::ItemIsSelectable))
            continue;
        const Bit* bit = bitOf(item->data(0, Qt::UserRole));
        // A selectable row without a bit, "No Bit" or "Default Bit", stays visible under any
        // filter.
        const bool hidden = bit && ((!allMaterials && bit->description.material != material) ||
                                    (!allMachines && bit->description.machine != machine));
        item->setHidden(hidden);
    }
}

void BitTreeDialog::on_MaterialFilterComboBox_currentIndexChanged(int index)
{
    // The changed box is read through the index of its signal and the other one through its
    // current text, so both filters apply together.
    _filter(MaterialFilterComboBox->itemText(index), MachineFilterComboBox->currentText());
}

void BitTreeDialog::on_MachineFilterComboBox_currentIndexChanged(int index)
{
    _filter(MaterialFilterComboBox->currentText(), MachineFilterComboBox->itemText(index));
}

// The limits are computed in inches and converted for display. The inset may go as far as the
// bit's width to either side, and the depth ends at the bit's maximum.
void BitTreeDialog::_setRanges(const Bit* bit)
{
    _setDblRange(InsetLineEdit, -_shown(bit->width()), _shown(bit->width()), 3, false);
    _setDblRange(DepthLineEdit, 0, _shown(bit->maxDepth()), 3, false);
    _setDblRange(PassDepthLineEdit, _shown(0.001), _shown(bit->description.maxPass), 4, true);
}

void BitTreeDialog::setBit(Bit* bit, BitOperation operation)
{
    // Kept so that saving or removing a bit can rebuild the tree for the same operation.
    _operation = operation;
    if (operation != CarvingBit) {
        if (operation == BoardBit)
            setWindowTitle(QStringLiteral("Select Board's Pattern Bit"));
        if (!_settingsDisabled)
            SettingsGroupBox->setVisible(operation == VectorBit || operation == PocketBit ||
                                         operation == EdgeBit || operation == KeyholeBit);
    }
    _populateBitTree(operation);
    // A bit the library no longer holds cannot be handed back as the choice.
    if (bit && !_bitManager->holds(bit))
        bit = nullptr;
    if (bit) {
        // The bit becomes the choice even if the tree does not list its name; ranges and
        // parameters are loaded just when the name is found.
        _bit = bit;
        const QList<QTreeWidgetItem*> named =
            BitTreeWidget->findItems(bit->description.name, Qt::MatchExactly | Qt::MatchRecursive);
        if (!named.isEmpty()) {
            QTreeWidgetItem* carrier = nullptr;
            // Names can repeat between bits, so the row is settled by comparing the stored
            // pointer.
            for (QTreeWidgetItem* item : named)
                if (bitOf(item->data(0, Qt::UserRole)) == bit) {
                    carrier = item;
                    break;
                }
            if (carrier) {
                // Making a row current does not emit itemClicked. The depth, inset and pass depth
                // that the caller set therefore survive, where a user's click would replace them
                // with the bit's defaults.
                BitTreeWidget->setCurrentItem(carrier);
                BitTreeWidget->scrollToItem(carrier);
            }
            _setRanges(bit);
            _loadBitParms(_bit);
        }
    } else {
        _bit = nullptr;
        // Called with a null item to reuse its clearing branch, after _bit has been set to null.
        on_BitTreeWidget_itemClicked(nullptr, 0);
    }
    _enableConfig(bit != nullptr);
}

// A click on a bit loads it and presets the cut fields. A row without a bit makes the choice null,
// and the texts are cleared. A null item leaves _bit alone and just clears.
void BitTreeDialog::on_BitTreeWidget_itemClicked(QTreeWidgetItem* item, int)
{
    if (item) {
        const QVariant data = item->data(0, Qt::UserRole);
        if (data.isValid())
            _bit = bitOf(data);
    }
    if (item && _bit) {
        _loadBitParms(_bit);
        // The ranges come before the texts, so the validators already fit this bit when its
        // defaults are written. A field that the caller disabled keeps what it shows.
        _setRanges(_bit);
        if (InsetLineEdit->isEnabled())
            InsetLineEdit->setText(fixed(_shown(_bit->defaultInset()), 3));
        if (DepthLineEdit->isEnabled())
            DepthLineEdit->setText(fixed(_shown(_bit->defaultDepth()), 3));
        if (PassDepthLineEdit->isEnabled())
            PassDepthLineEdit->setText(QString::number(_shown(_bit->description.maxPass), 'g', 6));
        _enableConfig(true);
        return;
    }
    MaxDepthValLabel->clear();
    PlungeRateValLabel->clear();
    CleaningSpdValLabel->clear();
    SpindleSpdValLabel->clear();
    ProjectValLabel->clear();
    NotesTextEdit->clear();
    InsetLineEdit->clear();
    DepthLineEdit->clear();
    PassDepthLineEdit->clear();
    _enableConfig(false);
}

// The buttons depend on _bit and _board alone. The argument decides one thing: false brings the
// selection page back to the front, while true leaves the current page showing.
void BitTreeDialog::_enableConfig(bool on)
{
    AddBitButton->setEnabled(true);
    // A bit can be removed if it is neither a stock bit nor marked as used. The removal handler
    // repeats these tests before it acts.
    RemoveBitButton->setEnabled(_bit && !_bit->isStockBit() && !_bit->used);
    if (!_bit) {
        ConfigureBitButton->setEnabled(false);
    } else if (_bit->isStockBit()) {
        // Configuring a stock bit makes a copy of it, and that is offered when there is a board.
        ConfigureBitButton->setEnabled(_board != nullptr);
    } else {
        ConfigureBitButton->setText(QStringLiteral("Configure"));
        ConfigureBitButton->setEnabled(true);
        // "Edit" means that the bit itself will change: a project bit, or any bit that is not
        // stock while no board is open. A user bit on a board keeps "Configure", because the
        // handler makes a copy of it.
        if (Bit::isProjectId(_bit->description.id) || _bit->projectBit || !_board)
            ConfigureBitButton->setText(QStringLiteral("Edit"));
    }
    if (!on)
        BitTreeStackedWidget->setCurrentWidget(BitSelectPage);
}

void BitTreeDialog::on_OkPushButton_clicked()
{
    _acceptChoice();
}

void BitTreeDialog::on_CancelPushButton_clicked()
{
    reject();
}














// ---- configuration page ----

void BitTreeDialog::_loadBitParms(Bit* bit)
{
    // Fills two places from one bit: the summary on the selection page and the fields of the
    // configuration page. It serves the chosen bit as well as the working bit, and does not alter
    // _bit or _editBit itself.
    if (!bit)
        return;
    const Bit::Description& d = bit->description;
    const QString length = _metric ? QStringLiteral("cm.") : QStringLiteral("in.");
    const QString speed = _metric ? QStringLiteral("cm./s") : QStringLiteral("in./s");
    MaxDepthValLabel->setText(QStringLiteral("%1%2").arg(fixed(_shown(d.maxDepth), 3), length));
    PlungeRateValLabel->setText(QStringLiteral("%1%2 %3").arg(
        fixed(_shown(d.plungeVel), 3), speed, Units::perMinuteSuffix(_shown(d.plungeVel), _metric, 1)));
    CleaningSpdValLabel->setText(QStringLiteral("%1%2 %3").arg(
        fixed(_shown(d.cleanVel), 3), speed, Units::perMinuteSuffix(_shown(d.cleanVel), _metric, 1)));
    SpindleSpdValLabel->setText(QString::number(d.rpm));
    // With a board, the project name appears if the bit is in that board. Without one, the names
    // of the boards that hold the bit are listed.
    if (_board)
        ProjectValLabel->setText(bit->inBoard(_board) ? QFileInfo(BoardBitInfo::path(_board)).baseName()
                                                      : QString());
    else
        ProjectValLabel->setText(bit->boardList().isEmpty() ? QString() : bit->boardNames());
    NotesTextEdit->setPlainText(d.notes);

    BitNameDefLineEdit->setText(d.name);
    DiameterDefLineEdit->setText(fixed(_shown(bit->width()), 3));
    MaxDepthDefLineEdit->setText(fixed(_shown(bit->maxDepth()), 3));
    minorDiameterLineEdit->setText(fixed(_shown(bit->getMinorDiameter()), 3));
    radiusLineEdit->setText(fixed(_shown(bit->getRadius()), 3));
    heightLineEdit->setText(fixed(_shown(bit->getHeight()), 3));
    angleLineEdit->setText(fixed(d.angle, 3));
    PlungeRateDefLineEdit->setText(fixed(_shown(d.plungeVel), 3));
    CleanFeedDefLineEdit->setText(fixed(_shown(d.cleanVel), 3));
    CleanDepthDefLineEdit->setText(fixed(_shown(d.cleanDepth), 3));
    MaxPassDepthDefLineEdit->setText(fixed(_shown(d.maxPass), 3));
    SpindleSpeedDefLineEdit->setText(QString::number(d.rpm, 'g', 6));
    SpindleSpeedDefLineEdit->setEnabled(d.toolType != Bit::Engraving && d.toolType != Bit::DragKnife);

    // The signals are blocked and the handler is called by hand below. It then runs exactly once,
    // even when the row does not change and the box would have stayed silent.
    const bool blocked = ToolTypeDefComboBox->blockSignals(true);
    ToolTypeDefComboBox->setCurrentIndex(d.toolType);
    ToolTypeDefComboBox->blockSignals(blocked);
    // The form list follows first so that the tool type rule sees the bit's form.
    const bool blockedForm = FormBitComboBox->blockSignals(true);
    // Form type 0 gives row -1, which leaves the box without a selection.
    FormBitComboBox->setCurrentIndex(d.formType - 1);
    FormBitComboBox->blockSignals(blockedForm);
    on_ToolTypeDefComboBox_currentIndexChanged(d.toolType);
    // _setMaterial may have to add the text first, so its result and not a separate search gives
    // the row. The machine is handled in the same way.
    MaterialDefComboBox->setCurrentIndex(_setMaterial(d.material));
    MachineDefComboBox->setCurrentIndex(_setMachine(d.machine));
    SurfaceDefComboBox->setCurrentIndex(d.surface);
    SearchDefComboBox->setCurrentIndex(d.searchRange);
    VelocityComboBox->setCurrentIndex(d.velocityMode);
    NotesDefTextEdit->setPlainText(d.notes);
    // Loads schedule 0, the one behind the first quality tab, or the vector table for a bit that
    // does not carve.
    _loadRangeTable(bit, bit->isArchetype(Bit::Carve) ? Carving : Vector, 0);
}

void BitTreeDialog::on_ToolTypeDefComboBox_currentIndexChanged(int type)
{
    // An icon number can stand for a particular tool, so a new type drops it. With 0, _setIcon
    // goes by the tool type instead.
    if (_editBit && type != _editBit->description.toolType)
        _editBit->description.icon = 0;
    FormBitComboBox->setVisible(type == Bit::Form);
    // Form bits leave early because their picture and measures follow from the form and not from
    // the tool type.
    if (type == Bit::Form) {
        _applyFormRule(FormBitComboBox->currentIndex());
        return;
    }
    const char* picture = nullptr;
    // The flags start from the plain case, a spindle speed and no extra measure, and a case sets
    // just what differs. The minor diameter is hidden for every type that gets past the form
    // branch.
    bool radius = false, height = false, angle = false, spindle = true;
    switch (type) {
    case Bit::Ballnose: picture = ":/Ballnose"; break;
    case Bit::TaperedBallnose:
        picture = ":/Tapered Ballnose";
        angle = true;
        break;
    case Bit::Endmill: picture = ":/Endmill"; break;
    case Bit::RadiusedEndmill:
        picture = ":/Radiused Endmill";
        radius = true;
        break;
    case Bit::VBit:
        picture = ":/V-bit";
        angle = true;
        break;
    case Bit::Engraving:
        picture = ":/Engraving";
        angle = true;
        spindle = false;
        break;
    case Bit::DragKnife:
        picture = ":/Drag-knife";
        angle = true;
        spindle = false;
        break;
    case Bit::Drill: picture = ":/Drill bit"; break;
    case Bit::Keyhole:
        picture = ":/Keyhole_Bit";
        height = true;
        break;
    case Bit::Laser:
        picture = ":/Engraving";
        spindle = false;
        break;
    default: qDebug("BitTreeDialog: unhandled case %d", type); break;
    }
    BitProfileLabel->setPixmap(picture ? QPixmap(QString::fromLatin1(picture)) : QPixmap());
    showRow(minorDiameterLabel, minorDiameterLineEdit, false);
    showRow(radiusLabel, radiusLineEdit, radius);
    showRow(heightLabel, heightLineEdit, height);
    showRow(angleLabel, angleLineEdit, angle);
    SpindleSpeedDefLineEdit->setEnabled(spindle);
}

void BitTreeDialog::on_FormBitComboBox_currentIndexChanged(int index)
{
    // The form list only speaks for form bits; for the others the tool type
    // decides which measures show.
    if (ToolTypeDefComboBox->currentIndex() == Bit::Form)
        _applyFormRule(index);
}

// The index is the row of the form box. A value outside 0 to 14, such as -1 for no selection,
// clears the picture and shows the minor diameter and radius but not the height.
void BitTreeDialog::_applyFormRule(int index)
{
    showRow(angleLabel, angleLineEdit, false);
    if (index < 0 || index >= 15) {
        qDebug("BitTreeDialog: unhandled case %d", index);
        BitProfileLabel->setPixmap(QPixmap());
        showRow(minorDiameterLabel, minorDiameterLineEdit, true);
        showRow(radiusLabel, radiusLineEdit, true);
        showRow(heightLabel, heightLineEdit, false);
        return;
    }
    const FormRule& rule = formRules[index];
    BitProfileLabel->setPixmap(QPixmap(QString::fromLatin1(rule.picture)));
    showRow(minorDiameterLabel, minorDiameterLineEdit, rule.minorAndRadius);
    showRow(radiusLabel, radiusLineEdit, rule.minorAndRadius);
    showRow(heightLabel, heightLineEdit, rule.height);
}

void BitTreeDialog::_loadRangeTable(Bit* bit, int function, int quality)
{
    // Records which table the cells stand for. _saveBitParms writes the cells back to this table,
    // so the two values must change together with what is shown.
    _rangeFunction = function;
    _rangeQuality = quality;
    if (!bit)
        return;
    StepoverGroup->setVisible(function == Carving);
    QualityTabBar->setVisible(function == Carving);
    VelocityGroup->setVisible(function == Vector);
    // The vector table is the default source. For carving, the schedule of the requested quality
    // replaces it, with the index held between 0 and 3.
    const Bit::VelTable* table = &bit->description.vectorVel;
    if (function == Carving) {
        const Bit::CarveData& carve = bit->description.carve[qBound(0, quality, QUALITY_CARVE_COUNT - 1)];
        StepoverLineEdit->setText(QString::number(carve.stepover));
        table = &carve.vel;
    }
    const float cells[3][2] = {
        {table->depth0, table->vel0}, {table->depth1, table->vel1}, {table->depth2, table->vel2}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* cell = SpeedTableWidget->item(row, column);
            if (!cell) {
                cell = new QTableWidgetItem;
                SpeedTableWidget->setItem(row, column, cell);
            }
            // Writing the rate in column 1 emits itemChanged, and _companionCell then fills the
            // per-minute column.
            cell->setText(fixed(_shown(cells[row][column]), 3));
        }
}

// Keeps the two rate columns in step. 0.5 per second puts 30.0 into the per-minute column, and 100
// per minute puts 1.667 into the per-second one. Other columns are ignored, and text that is no
// number leaves the partner unchanged.
void BitTreeDialog::_companionCell(QTableWidgetItem* item)
{
    const int column = item->column();
    if (column != 1 && column != 2)
        return;
    const QString text = item->text();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok && !text.isEmpty())
        return;
    const int other = column == 1 ? 2 : 1;
    // Without the block, the partner's change would come back here and overwrite what was typed:
    // 0.3335 gives 20.0, which would return as 0.333.
    const bool blocked = SpeedTableWidget->blockSignals(true);
    QTableWidgetItem* cell = SpeedTableWidget->item(item->row(), other);
    if (!cell) {
        cell = new QTableWidgetItem;
        SpeedTableWidget->setItem(item->row(), other, cell);
    }
    if (text.isEmpty())
        cell->setText(QString());
    else
        cell->setText(column == 1 ? fixed(value * 60.0, 1) : fixed(value / 60.0, 3));
    SpeedTableWidget->blockSignals(blocked);
}

// Reads the first two columns only. A rate typed per minute is saved through the per-second cell
// that _companionCell keeps up to date. A missing cell leaves the bit's value as it is, and empty
// text is stored as 0.
void BitTreeDialog::_saveRangeTable(Bit* bit, BitFunction function, QualityEnum quality)
{
    if (!bit)
        return;
    Bit::VelTable* table = &bit->description.vectorVel;
    if (function != Vector) {
        Bit::CarveData& carve = bit->description.carve[qBound(0, int(quality), QUALITY_CARVE_COUNT - 1)];
        carve.stepover = StepoverLineEdit->text().toInt();
        table = &carve.vel;
    }
    float* cells[3][2] = {
        {&table->depth0, &table->vel0}, {&table->depth1, &table->vel1}, {&table->depth2, &table->vel2}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            if (const QTableWidgetItem* cell = SpeedTableWidget->item(row, column))
                *cells[row][column] = float(_stored(cell->text().toFloat()));
}

void BitTreeDialog::_saveBitParms()
{
    Bit* target = _editBit;
    // A function of -1 means that no table has been loaded, so the cells belong to none and
    // nothing is written.
    if (!target || _rangeFunction == -1)
        return;
    Bit::Description& d = target->description;
    const int heldType = d.toolType;
    d.name = BitNameDefLineEdit->text();
    // Reads a field in the shown unit and returns inches. It serves the two rates per second as
    // well.
    const auto length = [this](const QLineEdit* edit) { return float(_stored(edit->text().toFloat())); };
    d.diameter = length(DiameterDefLineEdit);
    d.maxDepth = length(MaxDepthDefLineEdit);
    d.minorDiameter = length(minorDiameterLineEdit);
    d.radius = length(radiusLineEdit);
    d.height = length(heightLineEdit);
    d.plungeVel = length(PlungeRateDefLineEdit);
    d.cleanVel = length(CleanFeedDefLineEdit);
    d.cleanDepth = length(CleanDepthDefLineEdit);
    d.maxPass = length(MaxPassDepthDefLineEdit);
    d.angle = qint16(std::trunc(angleLineEdit->text().toDouble()));
    d.rpm = heldType == Bit::Engraving || heldType == Bit::DragKnife
                ? 0
                : SpindleSpeedDefLineEdit->text().toInt();
    // The choices are stored by looking their text up in the lists, so the combo texts must stay
    // identical to the list entries.
    d.toolType = keyOf(_toolTypeList, ToolTypeDefComboBox->currentText());
    d.formType = keyOf(_formList, FormBitComboBox->currentText());
    d.surface = keyOf(_surfaceList, SurfaceDefComboBox->currentText());
    d.searchRange = keyOf(_searchList, SearchDefComboBox->currentText());
    d.velocityMode = keyOf(_velocityList, VelocityComboBox->currentText());
    d.material = MaterialDefComboBox->currentText();
    d.machine = MachineDefComboBox->currentText();
    d.notes = NotesDefTextEdit->toPlainText();
    if (d.toolType == Bit::Form)
        d.icon = quint16(d.formType + 22);
    // The target is the table recorded when the cells were loaded and not the current tab. The tab
    // handlers call this after the tab has changed, so going by the tab would put the old numbers
    // into the new table.
    _saveRangeTable(target, BitFunction(_rangeFunction), QualityEnum(_rangeQuality));
}

// Tests for empty fields alone; the validators from _setupConfigurePage look after the ranges. The
// loop goes on past the first empty field, so that each of them is marked, and a hidden one fails
// the test too.
bool BitTreeDialog::_validateBit()
{
    QLineEdit* const fields[] = {DiameterDefLineEdit,     minorDiameterLineEdit,  MaxDepthDefLineEdit,
                                 radiusLineEdit,          heightLineEdit,         angleLineEdit,
                                 PlungeRateDefLineEdit,   CleanDepthDefLineEdit,  CleanFeedDefLineEdit,
                                 MaxPassDepthDefLineEdit, SpindleSpeedDefLineEdit};
    QLineEdit* firstEmpty = nullptr;
    QLineEdit* firstReachable = nullptr;
    for (QLineEdit* field : fields) {
        if (!field->text().isEmpty())
            continue;
        field->setStyleSheet(QLatin1String(emptyFieldStyle));
        if (!firstEmpty)
            firstEmpty = field;
        if (!firstReachable && field->isEnabled() && field->isVisibleTo(BitConfigurePage))
            firstReachable = field;
    }
    if (!firstEmpty)
        return true;
    TykMessageBox::warning(this, 25, QString(), QStringLiteral("OK"));
    // A hidden or locked field cannot take the focus: the first one the
    // user can type in does.
    (firstReachable ? firstReachable : firstEmpty)->setFocus();
    return false;
}

// Changing a tab runs its handler, which saves the fields into _editBit and loads another table.
// The fields must therefore already show the working bit, as they do in both callers.
void BitTreeDialog::_selectTabs(const Bit* bit)
{
    FunctionTabBar->setCurrentIndex(bit->isArchetype(Bit::Carve) ? Carving : Vector);
    QualityTabBar->setCurrentIndex(0);
}

void BitTreeDialog::_createBit(bool user)
{
    // A working bit left from an earlier edit is dropped first, as this method always replaces it.
    delete _editBit;
    _editBit = nullptr;
    if (_bit) {
        // The chosen bit serves as the template. The original stays untouched, and the copy gets a
        // name, an id and flags of its own below.
        auto* copy = new Bit(*_bit);
        // The copy is a new bit: no board uses it yet.
        const QList<Board*> boards = copy->boardList();
        for (Board* board : boards)
            copy->clrBoard(board);
        // The name is escaped because it may itself contain dots or parentheses.
        const QRegularExpression copies(QRegularExpression::escape(copy->description.name) +
                                            QStringLiteral("\\(.*\\)"),
                                        QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression number(QStringLiteral(".+\\((.+)\\)$"));
        // Finds the highest copy number in the tree. With "Oak(1)" and "Oak(2)" present, a copy of
        // "Oak" becomes "Oak(3)"; with none it becomes "Oak(1)". Text in the parentheses that is
        // not a whole number is ignored.
        int highest = 0;
        for (QTreeWidgetItemIterator it(BitTreeWidget); *it; ++it) {
            const QString text = (*it)->text(0);
            if (!copies.match(text).hasMatch())
                continue;
            const QRegularExpressionMatch m = number.match(text);
            bool whole = false;
            const int n = m.hasMatch() ? m.captured(1).toInt(&whole) : 0;
            if (whole)
                highest = std::max(highest, n);
        }
        copy->description.name += QStringLiteral("(%1)").arg(highest > 0 ? highest + 1 : 1);
        copy->description.notes.clear();
        _editBit = copy;
    } else {
        _editBit = new Bit;
        _editBit->description.name = QStringLiteral("Unnamed Bit");
        _editBit->description.material = QStringLiteral("Default");
        _editBit->description.machine = QStringLiteral("Tarvish");
    }
    // Needed because a copy starts with its template's id, and the save handler takes an equal id
    // as a change to the chosen bit itself.
    _editBit->genId(user);
    _editBit->editable = true;
    _editBit->used = false;
    _editBit->description.searchRange = 1;
    _loadBitParms(_editBit);
}

void BitTreeDialog::on_ConfigureBitButton_clicked()
{
    if (!_bit)
        return;
    // A stock bit, or a user bit while a board is open, is not changed itself: a copy with a new
    // id is configured. Any other bit is edited through a working copy that keeps its id, which
    // tells the save handler to write the result back.
    if (_bit->isStockBit() || (Bit::isUserId(_bit->description.id) && !_bit->projectBit && _board)) {
        qDebug("BitConfigure: Create new bit");
        _createBit(false);
    } else {
        qDebug("BitConfigure: Edit current bit");
        delete _editBit;
        _editBit = new Bit(*_bit);
        _loadBitParms(_editBit);
    }
    // A bit that is being configured keeps its shape: the measures, tool type and form are locked
    // on both paths. on_AddBitButton_clicked unlocks them again.
    for (QWidget* w : std::initializer_list<QWidget*>{DiameterDefLineEdit, MaxDepthDefLineEdit,
                                                      minorDiameterLineEdit, radiusLineEdit, heightLineEdit,
                                                      angleLineEdit, ToolTypeDefComboBox, FormBitComboBox})
        w->setEnabled(false);
    _selectTabs(_bit);
    BitTreeStackedWidget->setCurrentWidget(BitConfigurePage);
}

void BitTreeDialog::on_AddBitButton_clicked()
{
    // A selected bit serves as the template for the new one; without a selection, the bit starts
    // with the name "Unnamed Bit".
    _createBit(true);
    for (QWidget* w : std::initializer_list<QWidget*>{DiameterDefLineEdit, MaxDepthDefLineEdit,
                                                      minorDiameterLineEdit, radiusLineEdit, heightLineEdit,
                                                      angleLineEdit, ToolTypeDefComboBox, FormBitComboBox})
        w->setEnabled(true);
    // The tabs follow the working bit, since there may be no chosen bit here.
    _selectTabs(_editBit);
    BitTreeStackedWidget->setCurrentWidget(BitConfigurePage);
}

void BitTreeDialog::on_FunctionTabBar_currentChanged(int index)
{
    // Without a working bit there is nothing to save into, so the tabs do not change the table.
    if (!_editBit)
        return;
    // Taking the focus closes a cell editor that is still open, so its text reaches the cell
    // before the save. The old table must be saved before the next one overwrites the cells.
    SpeedTableWidget->setFocus();
    _saveBitParms();
    _loadRangeTable(_editBit, index, qualityForTab(QualityTabBar->currentIndex()));
}

void BitTreeDialog::on_QualityTabBar_currentChanged(int index)
{
    if (!_editBit)
        return;
    SpeedTableWidget->setFocus();
    // The fields go into the schedule that was on display; after that, the new position is
    // translated into its schedule.
    _saveBitParms();
    _loadRangeTable(_editBit, FunctionTabBar->currentIndex(), qualityForTab(index));
}

// The stepover is a percentage of the diameter: 40 on a 0.25 inch bit shows 0.100. Text that is no
// number counts as 0.
void BitTreeDialog::on_StepoverLineEdit_textChanged(const QString& text)
{
    if (!_editBit)
        return;
    // The size is in inches in both unit systems, and says so.
    StepoverSizeLabel->setText(
        QStringLiteral("  (%1\")").arg(fixed(_editBit->description.diameter * text.toDouble() / 100.0, 3)));
}

void BitTreeDialog::on_DiameterDefLineEdit_editingFinished()
{
    // As with a new tool type, a changed diameter drops the icon number, and the picture then goes
    // by the tool type.
    if (_editBit)
        _editBit->description.icon = 0;
}

void BitTreeDialog::on_SaveConfigureButton_clicked()
{
    if (!_editBit || !_validateBit())
        return;
    _saveBitParms();
    Bit* saved = _editBit;
    // An equal id means that the chosen bit itself was edited. The new values are copied into the
    // existing object, so pointers to it stay valid, and the working copy is freed. A copy with a
    // new id skips this block and is added as a bit of its own.
    if (!_bit || _editBit->description.id == _bit->description.id) {
        if (Bit::isUserId(_editBit->description.id) && _editBit->projectBit)
            _editBit->genId(false);
        if (_bit) {
            *_bit = *_editBit;
            delete _editBit;
            saved = _bit;
        } else {
            _bit = _editBit;
        }
    }
    // Cleared before the tree is rebuilt: the bit now belongs to the library side, and the
    // handlers that write into a working bit must not reach it any more.
    _editBit = nullptr;
    // The default depth is the smallest of three limits. A 0.25 wide bit with a maximum depth of 1
    // gets 0.125, and a 1 inch wide one gets 0.375.
    saved->description.defaultDepth = std::min({0.375f, saved->width() / 2.0f, saved->maxDepth()});
    // The result can be a different object, which then takes the place of the saved one, or null,
    // which leaves the saved one in use.
    Bit* held = _bitManager->addBit(saved, _board);
    if (held && held != saved) {
        // The manager kept another bit under that id: that one is the result.
        if (_bit == saved)
            _bit = held;
        delete saved;
        saved = held;
    }
    // The groups are rebuilt before setBit reads them, since they may still hold the pointer that
    // was just deleted and do not yet hold a new bit.
    _populateBitGroups(_board, true, bitNameLess);
    // Each board that uses the bit has its undo state set again: the two flags go back with their
    // current values and only the third argument is fixed. A board without a history is skipped.
    for (Board* board : saved->boardList())
        if (Undo* undo = BoardBitInfo::undo(board))
            undo->setState(undo->canUndoState, undo->canRedoState, true);
    // A failed write is just logged. The bit stays in the library and is selected below as usual.
    if (!_bitManager->save())
        qWarning("BitConfigure: the user library was not saved: %s", qPrintable(_bitManager->lastError()));
    setBit(saved, _operation);
    BitTreeStackedWidget->setCurrentWidget(BitSelectPage);
}

void BitTreeDialog::on_RevertConfigureButton_clicked()
{
    const int answer =
        TykMessageBox::warning(this, 27, QString(), QStringLiteral("Resume"), QStringLiteral("Discard"));
    if (answer == 1) {
        delete _editBit;
        _editBit = nullptr;
        on_AddBitButton_clicked();
        return;
    }
    // Without a selected bit the working bit is its own source.
    _loadBitParms(_bit ? _bit : _editBit);
}

void BitTreeDialog::on_CancelConfigureButton_clicked()
{
    const int answer =
        TykMessageBox::warning(this, 26, QString(), QStringLiteral("Resume"), QStringLiteral("Discard"));
    // Any answer but 1 returns to the page with the edits intact. Dropping them is simple because
    // they live in _editBit, and the chosen bit has not been touched.
    if (answer != 1)
        return;
    delete _editBit;
    _editBit = nullptr;
    BitTreeStackedWidget->setCurrentWidget(BitSelectPage);
}

void BitTreeDialog::on_RemoveBitButton_clicked()
{
    if (!_bit || _bit->isStockBit() || _bit->used)
        return;
    const int answer =
        TykMessageBox::warning(this, 28, QString(), QStringLiteral("Not yet"), QStringLiteral("OK"));
    if (answer != 1)
        return;
    // The pointer is handed to the manager first, and _bit is cleared only if the removal
    // succeeds. The groups are then rebuilt ahead of the tree, so that no row is made for the
    // removed bit. On failure the selection stays as it was.
    Bit* doomed = _bit;
    if (_bitManager->removeUserBit(doomed)) {
        _bit = nullptr;
        _populateBitGroups(_board, true, bitNameLess);
        setBit(nullptr, _operation);
    }
}

// Adds the name to the boxes without selecting it. The boxes are rebuilt from the bits whenever
// the tree is, so a name that no bit has taken by then disappears again.
void BitTreeDialog::on_MaterialDefPushButton_clicked()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Add Material"), QStringLiteral("Add a new material"),
                              QLineEdit::Normal, QString(), &ok);
    if (ok && !name.isEmpty())
        _setMaterial(name);
}

// The same holds for a new machine, which can also bring the machine filter into view.
void BitTreeDialog::on_MachineDefPushButton_clicked()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Add Machine"), QStringLiteral("Add a new machine"),
                              QLineEdit::Normal, QString(), &ok);
    if (ok && !name.isEmpty())
        _setMachine(name);
}
