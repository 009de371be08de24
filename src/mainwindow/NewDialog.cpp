// The new-board form: its widgets, the lumber sizes, the resolution rule and
// the checks that turn typed sizes into board units.
#include "mainwindow/NewDialog.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "widgets/FieldWidth.h"
#include "widgets/Help.h"
#include "widgets/Units.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

using BoardEntry::CmPerInch;
using BoardEntry::MinLength;
using BoardEntry::MinThickness;
using BoardEntry::number;

constexpr double Pi = std::numbers::pi;

// Message catalogue entries of the form.
constexpr MessageID MissingDimension = 72;
constexpr MessageID BoardTooLarge = 73;
constexpr MessageID BoardTooSmall = 74;
constexpr MessageID BlankTooLarge = 75;
constexpr MessageID BlankTooSmall = 76;

struct Lumber {
    const char* name;
    double thickness;
    double width;
};

// Nominal lumber and its actual size in inches; item i of the list is row i.
constexpr Lumber LumberSizes[] = {
    {"", 0, 0},           {"1x4", 0.75, 3.5},    {"1x6", 0.75, 5.5},   {"1x8", 0.75, 7.25},
    {"1x10", 0.75, 9.25}, {"1x12", 0.75, 11.25}, {"2x4", 1.5, 3.5},    {"2x6", 1.5, 5.5},
    {"2x8", 1.5, 7.25},   {"2x10", 1.5, 9.25},   {"2x12", 1.5, 11.25},
};
// Row 0 stands for Custom and is left out of the count: eleven rows give 10, and a picked row is
// valid from 1 up to and including this value.
constexpr int LumberCount = int(std::size(LumberSizes)) - 1;

// The remembered sizes, in inches, and the entries they fill.
constexpr const char* BoardKeys[] = {"/new/width", "/new/height", "/new/depth"};
constexpr const char* RotaryKeys[] = {"/new/length", "/new/diameter", "/new/partoff"};
constexpr const char* FourthAxisKeys[] = {"/new/fourthaxislength", "/new/fourthaxisdiameter"};

// A typed size; anything that is not a finite number counts as 0.
double valueOf(const QLineEdit* edit)
{
    const double v = edit->text().toDouble();
    return std::isfinite(v) ? v : 0;
}

// The text is converted to inches first when the form is in centimetres. Text that is no finite
// number gives 0, which updateAutoResolutionText takes as a size not yet known.
double inchesOf(const QString& text, bool cm)
{
    const double v = (cm ? Units::cmToIn(text) : text).toDouble();
    return std::isfinite(v) ? v : 0;
}

// To inches, then to hundredths, half away from zero.
double roundedInches(double value, bool metric)
{
    // Adding a half before truncating does the rounding: 3.456 in becomes 345.6, then 346.1, and
    // is cut to 346, giving 3.46. An entry of 0.004 in becomes 0.4, then 0.9, and ends as 0, so
    // the checks treat it as missing.
    const double hundredths = (metric ? value / CmPerInch : value) * 100;
    return std::trunc(hundredths + (hundredths < 0 ? -0.5 : 0.5)) / 100;
}

// Nearest whole number with halves going away from zero: 2.5 gives 3 and -2.5 gives -3. The result
// stays a double, so a huge diameter cannot overflow before saturate sees it.
double roundAway(double value)
{
    return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

// A truncating conversion that saturates instead of overflowing; absurd
// entries are refused by the record limit afterwards.
int saturate(double value)
{
    // NaN is the one value not equal to itself. It has to be caught here because it would fail
    // both range tests below and reach the cast.
    if (!(value == value))
        return 0;
    // The limits are tested before the cast because converting a double outside the range of int
    // is undefined behaviour in C++.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// Nearest whole unit for a positive size: 7.25 at 256 units per inch is 1856.5 after the half is
// added and is cut to 1856. The value and upm must use the same measure, inches with units per
// inch or centimetres with units per centimetre.
int units(double value, unsigned int upm)
{
    return saturate(value * upm + 0.5);
}

// Tests the upper limit only. Zero and negative sizes pass, so callers refuse those before they
// ask.
bool withinRecord(std::initializer_list<int> sizes)
{
    for (int v : sizes)
        if (v > Board::MaxRecordUnits)
            return false;
    return true;
}

QString minimumArgs()
{
    // The order is part of the message's format: an inch figure followed by its centimetre figure,
    // for length, width and then thickness. The six numbers are joined by colons into one argument
    // string.
    const double mins[] = {MinLength,    MinLength * CmPerInch,   MinLength, MinLength * CmPerInch,
                           MinThickness, MinThickness * CmPerInch};
    QStringList parts;
    for (double v : mins)
        parts << number(v);
    return parts.join(QLatin1Char(':'));
}

QLineEdit* sizeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    FieldWidth::fit(edit, QLatin1String(BoardEntry::widestNumber));
    return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The item's data carries the resolution and the text is only for show; 0 stands for Auto. The
// lookups by findData(0u) depend on that entry, and the text of the Auto item may change without
// affecting them.
void addWideList(QComboBox* box)
{
    box->addItem(NewDialog::tr("Auto"), 0u);
    for (unsigned int dpi : {256u, 512u, 1024u})
        box->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
}

} // namespace

NewDialog::NewDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    buildForm();
    // Connected before readSettings so that a unit restored from the settings also reaches the
    // unit labels.
    connect(m_form.scaleBox, &QComboBox::currentIndexChanged, this, [this](int) { showUnits(); });
    readSettings();

    connect(m_form.buttonOk, &QPushButton::clicked, this, &NewDialog::okPressed);
    connect(m_form.buttonCancel, &QPushButton::clicked, this, &NewDialog::cancelPressed);
    connect(m_form.buttonHelp, &QPushButton::clicked, this, &NewDialog::help);
    connect(m_form.tabWidget, &QTabWidget::currentChanged, this, &NewDialog::tabChanged);
    connect(m_form.machineListComboBox, &QComboBox::currentTextChanged, this,
            &NewDialog::machineTargetChanged);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so restoring
    // the unit or calling setScaleBox leaves the numbers as they are. Only the labels follow
    // those, through currentIndexChanged above.
    connect(m_form.scaleBox, &QComboBox::activated, this,
            [this](int) { unitsChanged(m_form.scaleBox->currentText()); });
    // Connected after readSettings, so filling in the remembered sizes does not refresh the Auto
    // entries field by field. The refresh for those sizes comes at the end of
    // machineTargetChanged, which exec calls.
    for (QLineEdit* edit : {m_form.widthBox, m_form.heightBox, m_form.fourthAxisLengthLineEdit,
                            m_form.fourthAxisDiameterLineEdit})
        connect(edit, &QLineEdit::textChanged, this, &NewDialog::updateAutoResolutionText);
    _buildLumberList();
}

NewDialog::~NewDialog()
{
    // The fields can still be read here, because Qt deletes child widgets in the base class
    // destructor, after this body has run. A cancelled dialog leaves the remembered sizes
    // untouched.
    if (result() == QDialog::Accepted)
        writeSettings();
}

void NewDialog::buildForm()
{
    setObjectName(QStringLiteral("NewDialog"));
    setWindowTitle(tr("New..."));
    resize(380, 365);

    auto* top = new QVBoxLayout(this);
    m_form.tabWidget = new QTabWidget(this);
    m_form.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    top->addWidget(m_form.tabWidget);

    // Board tab.
    m_form.boardTab = new QWidget;
    m_form.boardTab->setObjectName(QStringLiteral("BoardTab"));
    auto* boardGrid = new QGridLayout(m_form.boardTab);
    auto* sizes = new QGridLayout;
    m_form.lumberComboBox = combo(m_form.boardTab, "lumberComboBox");
    m_form.lumberComboBox->setToolTip(
        tr("Pick a nominal size and the actual Width and Thickness are filled in."));
    m_form.widthBox = sizeEdit(m_form.boardTab, "widthBox");
    m_form.heightBox = sizeEdit(m_form.boardTab, "heightBox");
    m_form.depthBox = sizeEdit(m_form.boardTab, "depthBox");
    m_form.resolutionComboBox = combo(m_form.boardTab, "resolutionComboBox");
    sizes->addWidget(label(m_form.boardTab, "lumberLabel", tr("Lumber:")), 0, 0);
    sizes->addWidget(m_form.lumberComboBox, 0, 1);
    // The names and captions differ: widthBox holds the length and heightBox holds the width. The
    // settings keys, the lumber picks and the arguments of validate all follow this pairing, so
    // swapping the two fields would turn the board.
    sizes->addWidget(label(m_form.boardTab, "widthLabel", tr("Length:")), 1, 0);
    sizes->addWidget(m_form.widthBox, 1, 1);
    sizes->addWidget(label(m_form.boardTab, "heightLabel", tr("Width:")), 2, 0);
    sizes->addWidget(m_form.heightBox, 2, 1);
    sizes->addWidget(label(m_form.boardTab, "depthLabel", tr("Thickness:")), 3, 0);
    sizes->addWidget(m_form.depthBox, 3, 1);
    for (int row = 1; row <= 3; ++row)
        sizes->addWidget(unitLabel(m_form.boardTab), row, 2);
    sizes->addWidget(label(m_form.boardTab, "reolutionLabel", tr("Resolution:")), 4, 0);
    sizes->addWidget(m_form.resolutionComboBox, 4, 1);
    boardGrid->addLayout(sizes, 0, 0);
    m_form.noteLabel = new QLabel(m_form.boardTab);
    m_form.noteLabel->setObjectName(QStringLiteral("label"));
    m_form.noteLabel->setTextFormat(Qt::RichText);
    m_form.noteLabel->setText(QStringLiteral("<span style=\"font-weight:600;\">%1</span>%2<br/>%3")
                                  .arg(tr("Note:"), tr(" Higher resolutions capture finer detail;"),
                                       tr("some operations may take a little longer.")));
    boardGrid->addWidget(m_form.noteLabel, 1, 0);
    boardGrid->setRowStretch(2, 1);
    // Other methods address the tabs by index constants, so the order of the three addTab calls
    // must agree with those constants.
    m_form.tabWidget->addTab(m_form.boardTab, tr("Board"));

    // Rotary tab.
    m_form.rotaryTab = new QWidget;
    m_form.rotaryTab->setObjectName(QStringLiteral("RotaryTab"));
    auto* rotaryGrid = new QGridLayout(m_form.rotaryTab);
    m_form.lengthBox = sizeEdit(m_form.rotaryTab, "lengthBox");
    m_form.diameterBox = sizeEdit(m_form.rotaryTab, "diameterBox");
    m_form.partOffBox = sizeEdit(m_form.rotaryTab, "partOffBox");
    rotaryGrid->addWidget(label(m_form.rotaryTab, "lengthLabel", tr("Length:")), 0, 0);
    rotaryGrid->addWidget(m_form.lengthBox, 0, 1);
    rotaryGrid->addWidget(label(m_form.rotaryTab, "diameterLabel", tr("Diameter:")), 1, 0);
    rotaryGrid->addWidget(m_form.diameterBox, 1, 1);
    rotaryGrid->addWidget(label(m_form.rotaryTab, "partOffLabel", tr("Part-Off Dia:")), 2, 0);
    rotaryGrid->addWidget(m_form.partOffBox, 2, 1);
    for (int row = 0; row <= 2; ++row)
        rotaryGrid->addWidget(unitLabel(m_form.rotaryTab), row, 2);
    rotaryGrid->setRowStretch(3, 1);
    m_form.tabWidget->addTab(m_form.rotaryTab, tr("Rotary"));

    // Fourth-axis tab.
    m_form.fourthAxisTab = new QWidget;
    m_form.fourthAxisTab->setObjectName(QStringLiteral("fourthAxisTab"));
    auto* axisGrid = new QGridLayout(m_form.fourthAxisTab);
    m_form.fourthAxisLengthLineEdit = sizeEdit(m_form.fourthAxisTab, "fourthAxisLengthLineEdit");
    m_form.fourthAxisDiameterLineEdit = sizeEdit(m_form.fourthAxisTab, "fourthAxisDiameterLineEdit");
    m_form.fourthAxisResolutionComboBox = combo(m_form.fourthAxisTab, "fourthAxisResolutionComboBox");
    axisGrid->addWidget(label(m_form.fourthAxisTab, "fourthAxisLengthLabel", tr("Length")), 0, 0);
    axisGrid->addWidget(m_form.fourthAxisLengthLineEdit, 0, 1);
    axisGrid->addWidget(label(m_form.fourthAxisTab, "fourthAxisDiameterLabel", tr("Diameter")), 1, 0);
    axisGrid->addWidget(m_form.fourthAxisDiameterLineEdit, 1, 1);
    for (int row = 0; row <= 1; ++row)
        axisGrid->addWidget(unitLabel(m_form.fourthAxisTab), row, 2);
    axisGrid->addWidget(label(m_form.fourthAxisTab, "fourthAxisResolutionLabel", tr("Resolution")), 2, 0);
    axisGrid->addWidget(m_form.fourthAxisResolutionComboBox, 2, 1);
    axisGrid->setRowStretch(3, 1);
    m_form.tabWidget->addTab(m_form.fourthAxisTab, tr("4th Axis"));
    m_form.tabWidget->setCurrentIndex(BoardTabIndex);

    // Units and machine.
    auto* common = new QGridLayout;
    m_form.scaleBox = combo(this, "scaleBox");
    // Both the order and the text of these two items matter: some methods test for an index other
    // than 0, others compare the text with "cm". The text is also what the unit labels show.
    m_form.scaleBox->addItem(QStringLiteral("in"));
    m_form.scaleBox->addItem(QStringLiteral("cm"));
    m_form.machineListComboBox = combo(this, "machineListComboBox");
    common->addWidget(label(this, "systemLabel", tr("Measurement System:")), 0, 0);
    common->addWidget(m_form.scaleBox, 0, 1);
    common->addWidget(label(this, "machineListLabel", tr("Machine Type")), 1, 0);
    common->addWidget(m_form.machineListComboBox, 1, 1);
    top->addLayout(common);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    top->addWidget(line);

    auto* buttons = new QHBoxLayout;
    m_form.buttonHelp = new QPushButton(tr("Help"), this);
    m_form.buttonHelp->setObjectName(QStringLiteral("buttonHelp"));
    m_form.buttonHelp->setShortcut(QKeySequence(QStringLiteral("F1")));
    m_form.buttonOk = new QPushButton(tr("OK"), this);
    m_form.buttonOk->setObjectName(QStringLiteral("buttonOk"));
    m_form.buttonOk->setDefault(true);
    m_form.buttonCancel = new QPushButton(tr("Cancel"), this);
    m_form.buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttons->addWidget(m_form.buttonHelp);
    buttons->addStretch();
    buttons->addWidget(m_form.buttonOk);
    buttons->addWidget(m_form.buttonCancel);
    top->addLayout(buttons);

    setTabOrder(m_form.widthBox, m_form.heightBox);
    setTabOrder(m_form.heightBox, m_form.depthBox);
    setTabOrder(m_form.depthBox, m_form.buttonOk);
    setTabOrder(m_form.buttonOk, m_form.buttonCancel);
    setTabOrder(m_form.buttonCancel, m_form.buttonHelp);
    setTabOrder(m_form.buttonHelp, m_form.tabWidget);
    setTabOrder(m_form.tabWidget, m_form.scaleBox);
}

// Each label made here is also kept in m_form.unitLabels, which is how showUnits reaches them on
// all three tabs. A unit label made any other way would not follow a change of unit.
QLabel* NewDialog::unitLabel(QWidget* parent)
{
    auto* unit = new QLabel(parent);
    unit->setObjectName(QStringLiteral("unitLabel"));
    m_form.unitLabels.append(unit);
    return unit;
}

void NewDialog::showUnits()
{
    for (QLabel* unit : std::as_const(m_form.unitLabels))
        unit->setText(m_form.scaleBox->currentText());
}

void NewDialog::readSettings()
{
    TykSettings settings;
    const bool standard = settings.value(QStringLiteral("/state/general/standard"), true).toBool();
    m_form.scaleBox->setCurrentIndex(standard ? 0 : 1);
    // Called directly because setCurrentIndex emits no signal when the index is already the wanted
    // one, as it is for inches on a new form; the labels would otherwise stay blank.
    showUnits();
    const double factor = standard ? 1.0 : CmPerInch;

    // Stored sizes are in inches and are scaled to the shown unit, so a stored 10 appears as 25.4
    // in centimetres. A missing, zero or non-finite value leaves the field empty instead of
    // showing 0.
    auto fill = [&](const char* key, QLineEdit* edit) {
        const double v = settings.value(QLatin1String(key), 0.0).toDouble() * factor;
        if (v != 0 && std::isfinite(v))
            edit->setText(number(v));
    };
    // Each array pairs with its key array by position, so the order must match BoardKeys,
    // RotaryKeys and FourthAxisKeys.
    QLineEdit* boardEdits[] = {m_form.widthBox, m_form.heightBox, m_form.depthBox};
    QLineEdit* rotaryEdits[] = {m_form.lengthBox, m_form.diameterBox, m_form.partOffBox};
    QLineEdit* axisEdits[] = {m_form.fourthAxisLengthLineEdit, m_form.fourthAxisDiameterLineEdit};
    for (int i = 0; i < 3; ++i) {
        fill(BoardKeys[i], boardEdits[i]);
        fill(RotaryKeys[i], rotaryEdits[i]);
    }
    for (int i = 0; i < 2; ++i)
        fill(FourthAxisKeys[i], axisEdits[i]);
}

void NewDialog::writeSettings()
{
    TykSettings settings;
    // Sizes go back to inches whatever unit is shown, the reverse of the factor in readSettings:
    // 25.4 cm is stored as 10.
    const double divisor = m_form.scaleBox->currentIndex() != 0 ? CmPerInch : 1.0;
    auto store = [&](const char* key, const QLineEdit* edit) {
        settings.setValue(QLatin1String(key), edit->text().toDouble() / divisor);
    };
    // Only the sizes of the tab that was accepted are remembered; the keys of the other two tabs
    // keep their earlier values.
    QWidget* tab = m_form.tabWidget->currentWidget();
    if (tab == m_form.boardTab) {
        store(BoardKeys[0], m_form.widthBox);
        store(BoardKeys[1], m_form.heightBox);
        store(BoardKeys[2], m_form.depthBox);
    } else if (tab == m_form.rotaryTab) {
        store(RotaryKeys[0], m_form.lengthBox);
        store(RotaryKeys[1], m_form.diameterBox);
        store(RotaryKeys[2], m_form.partOffBox);
    } else if (tab == m_form.fourthAxisTab) {
        store(FourthAxisKeys[0], m_form.fourthAxisLengthLineEdit);
        store(FourthAxisKeys[1], m_form.fourthAxisDiameterLineEdit);
    }
}

void NewDialog::addMachine(const QString& name, int version)
{
    m_form.machineListComboBox->addItem(name, version);
}

QString NewDialog::machineTarget() const
{
    return m_form.machineListComboBox->currentText();
}

void NewDialog::setScaleBox(bool standard)
{
    // Changes the unit and its labels but does not convert numbers already in the fields, since
    // unitsChanged answers a user's choice and not this call.
    m_form.scaleBox->setCurrentIndex(standard ? 0 : 1);
}

void NewDialog::setRotaryEnabled(bool enabled)
{
    m_form.tabWidget->setTabEnabled(RotaryTabIndex, enabled);
}

int NewDialog::exec()
{
    // The resolution lists are filled nowhere but in machineTargetChanged. Calling it here makes
    // sure they exist and match the chosen machine even when no change of machine name was
    // signalled.
    machineTargetChanged(m_form.machineListComboBox->currentText());
    return QDialog::exec();
}

// ---- Resolution ----

int NewDialog::sizeBasedUpm(double width, double height)
{
    // Sizes are in inches. An unknown size gets the middle resolution.
    if (width <= 0 || height <= 0)
        return 512;
    // Small boards get the finest resolution: 8 by 10 gives 1024. The area decides the rest: 12 by
    // 60 is exactly 720 and still gives 512, while 12 by 61 is 732 and gives 256.
    if (width <= 10 && height <= 10)
        return 1024;
    if (width * height > 720)
        return 256;
    return 512;
}

// The size rule, limited to what the machine's list offers. If the list lacks the rule's answer,
// the first of 512, 256 and 128 that it does offer is taken: an 8 by 10 board asks for 1024 but
// gets 128 from a list holding only Auto and 128 dpi. The board tab's list is consulted for the
// fourth axis as well; machineTargetChanged gives both lists the same entries whenever it shows
// that tab.
int NewDialog::autoUpm(double width, double height) const
{
    const int rule = sizeBasedUpm(width, height);
    const QComboBox* box = m_form.resolutionComboBox;
    auto offers = [box](int upm) { return box->findData(upm) >= 0; };
    if (offers(rule))
        return rule;
    for (int upm : {512, 256, 128})
        if (offers(upm))
            return upm;
    return rule;
}

// Greys out each resolution finer than the cap and explains why in its tool tip. With a cap of
// 512, the 1024 entry is disabled while 256 and 512 stay open. Entries come back, and lose the
// tip, when a change of size raises the cap, so the method can be run again after each edit.
void NewDialog::gateToAuto(QComboBox* box, int cap)
{
    if (!box || cap <= 0)
        return;
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model)
        return;
    for (int i = 0; i < box->count(); ++i) {
        const int dpi = box->itemData(i).toInt();
        // Auto itself is never disabled, which leaves a valid entry to fall back on below.
        if (dpi == 0)
            continue;
        QStandardItem* item = model->item(i);
        const bool enabled = dpi <= cap;
        item->setEnabled(enabled);
        item->setToolTip(enabled ? QString()
                                 : tr("A board this size is built at %1 dpi.  A finer resolution "
                                      "would slow every edit and the carve without adding "
                                      "detail the machine can cut.")
                                       .arg(cap));
    }
    // A resolution chosen earlier may now be too fine for the typed size. The choice then moves to
    // Auto, because disabling an item does not deselect it.
    const int current = box->currentIndex();
    if (current >= 0 && !model->item(current)->isEnabled())
        box->setCurrentIndex(box->findData(0u));
}

// Keeps each list's Auto entry showing the resolution it would give, and limits the list to that
// resolution. It runs on each edit of the sizes that count and after the lists are rebuilt. While
// either size is missing the entry reads plain "Auto" and the limits stay as they were.
void NewDialog::updateAutoResolutionText()
{
    const bool cm = m_form.scaleBox->currentText() == QLatin1String("cm");
    auto refresh = [this](QComboBox* box, double a, double b) {
        const bool known = a > 0 && b > 0;
        const int autoIndex = box->findData(0u);
        if (autoIndex >= 0) {
            const QString text = known ? tr("Auto (%1 dpi)").arg(autoUpm(a, b)) : tr("Auto");
            if (box->itemText(autoIndex) != text)
                box->setItemText(autoIndex, text);
        }
        if (known)
            gateToAuto(box, autoUpm(a, b));
    };
    refresh(m_form.resolutionComboBox, inchesOf(m_form.widthBox->text(), cm),
            inchesOf(m_form.heightBox->text(), cm));
    // The blank's surface unrolls to its length by its circumference, so the diameter is
    // multiplied by pi before the size rule is applied: a diameter of 3 in counts as about 9.42
    // in.
    refresh(m_form.fourthAxisResolutionComboBox, inchesOf(m_form.fourthAxisLengthLineEdit->text(), cm),
            inchesOf(m_form.fourthAxisDiameterLineEdit->text(), cm) * Pi);
}

// Turns units per inch into round units per centimetre, for boards entered in metric. 512 per inch
// becomes 200 per centimetre, which is 508 per inch, so a metric board comes out slightly coarser
// than the list says. A number outside the four cases is returned unchanged.
unsigned int NewDialog::metricUpm(unsigned int upm, bool metric)
{
    if (!metric)
        return upm;
    switch (upm) {
    case 128: return 50;
    case 256: return 100;
    case 512: return 200;
    case 1024: return 400;
    default: return upm;
    }
}

// Expects both sizes in inches, even for a metric board, because the Auto rule works in inches;
// the conversion to units per centimetre comes last. An 8 by 10 in board on Auto, where 1024 is
// offered, gives 1024, or 400 if metric. An empty list has no data, which reads as 0 and so counts
// as Auto.
unsigned int NewDialog::chosenUpm(QComboBox* box, double widthIn, double heightIn, bool metric) const
{
    unsigned int chosen = box->currentData().toUInt();
    if (chosen == 0)
        chosen = unsigned(autoUpm(widthIn, heightIn));
    return metricUpm(chosen, metric);
}

QString NewDialog::largestSizes(unsigned int upm, bool metric, bool turned)
{
    // Floored to hundredths and kept clear of the rounding of the units (a
    // diameter is rounded before it is multiplied by pi), so that the size
    // named is one the form takes.
    auto floor2 = [](double v) { return std::floor(v * 100) / 100; };
    QStringList args;
    auto add = [&](double factor) {
        // Solves size * upm * factor for the record limit less one factor. That leaves one whole
        // unit of the size to spare, more than the half unit that rounding can add. The result is
        // in centimetres when metric and in inches otherwise, and both figures are then written,
        // inches first.
        const double most = (Board::MaxRecordUnits - factor) / (double(upm) * factor);
        args << number(floor2(metric ? most / CmPerInch : most))
             << number(floor2(metric ? most : most * CmPerInch));
    };
    // A turned blank reports two sizes, length and then diameter, the latter with pi as its factor
    // since its circumference must fit. A flat board reports length, width and thickness, all with
    // the same limit.
    add(1.0);
    if (turned) {
        add(Pi);
    } else {
        add(1.0);
        add(1.0);
    }
    return args.join(QLatin1Char(':'));
}

// ---- Lumber ----

QString NewDialog::_fraction(double value)
{
    // The whole part is split off and the rest compared with the quarters: 0.75 gives "3/4", 3.5
    // gives "3-1/2" and 11.25 gives "11-1/4". Anything else, whole numbers included, is written as
    // a plain number.
    const int whole = int(value);
    const double rest = value - whole;
    QString fraction;
    if (std::abs(rest - 0.25) < 1e-9)
        fraction = QStringLiteral("1/4");
    else if (std::abs(rest - 0.5) < 1e-9)
        fraction = QStringLiteral("1/2");
    else if (std::abs(rest - 0.75) < 1e-9)
        fraction = QStringLiteral("3/4");
    if (fraction.isEmpty())
        return number(value);
    return whole != 0 ? QStringLiteral("%1-%2").arg(whole).arg(fraction) : fraction;
}

void NewDialog::_buildLumberList()
{
    QComboBox* box = m_form.lumberComboBox;
    box->addItem(tr("Custom"));
    // Starts at 1 because "Custom" has already taken row 0, which keeps each row of the list equal
    // to its index in LumberSizes. Row 1 reads "1x4  (3/4 x 3-1/2 in)".
    for (int i = 1; i <= LumberCount; ++i) {
        const Lumber& l = LumberSizes[i];
        box->addItem(QStringLiteral("%1  (%2 x %3 in)")
                         .arg(QLatin1String(l.name), _fraction(l.thickness), _fraction(l.width)));
    }
    connect(box, &QComboBox::activated, this, &NewDialog::_lumberPicked);
    // A width or thickness typed by hand is no longer the picked lumber.
    auto typed = [this] {
        if (!settingSizes && m_form.lumberComboBox->currentIndex() != 0)
            m_form.lumberComboBox->setCurrentIndex(0);
    };
    connect(m_form.heightBox, &QLineEdit::textChanged, this, typed);
    connect(m_form.depthBox, &QLineEdit::textChanged, this, typed);
}

void NewDialog::_lumberPicked(int index)
{
    // Choosing Custom, row 0, changes nothing, so the sizes in the fields stay. The upper test
    // keeps the index inside the table.
    if (index < 1 || index > LumberCount)
        return;
    const Lumber& l = LumberSizes[index];
    const bool cm = m_form.scaleBox->currentText() == QLatin1String("cm");
    QString width = number(l.width), thickness = number(l.thickness);
    if (cm) {
        width = Units::inToCm(width);
        thickness = Units::inToCm(thickness);
    }
    // setText emits textChanged at once, and without this flag the handler set in _buildLumberList
    // would take the new sizes for typing and put the list back to Custom. A 2x6 in inches sets
    // the width to 5.5 and the thickness to 1.5; the length is not touched.
    settingSizes = true;
    m_form.heightBox->setText(width);
    m_form.depthBox->setText(thickness);
    settingSizes = false;
}

// ---- Slots ----

void NewDialog::cancelPressed()
{
    reject();
}

void NewDialog::help()
{
    Help::showTopic(Help::NewBoard);
}

void NewDialog::tabChanged(int index)
{
    // machineTargetChanged may switch tabs on its own, and the focus should not jump into a size
    // field while the user is working in the machine list.
    if (adjustingTabs)
        return;
    QLineEdit* first = nullptr;
    switch (index) {
    case BoardTabIndex: first = m_form.widthBox; break;
    case RotaryTabIndex: first = m_form.lengthBox; break;
    case FourthAxisTabIndex: first = m_form.fourthAxisLengthLineEdit; break;
    default: return;
    }
    first->setFocus(Qt::OtherFocusReason);
}

void NewDialog::machineTargetChanged(const QString& target)
{
    qInfo("NewDialog: machine target -> \"%s\"", qPrintable(target));

    adjustingTabs = true;
    QTabWidget* tabs = m_form.tabWidget;
    const bool showAxis = target == QLatin1String(MachineTargets::_tarvish2Name);
    if (tabs->isTabVisible(FourthAxisTabIndex) != showAxis) {
        // The current tab is moved to Board before the fourth-axis tab is hidden, so the choice of
        // the next tab is made here and not left to Qt.
        if (!showAxis && tabs->currentIndex() == FourthAxisTabIndex)
            tabs->setCurrentIndex(BoardTabIndex);
        tabs->setTabVisible(FourthAxisTabIndex, showAxis);
    }
    adjustingTabs = false;

    QComboBox* board = m_form.resolutionComboBox;
    // The choices depend on the machine: two of them offer Auto, 256, 512 and 1024 dpi, any other
    // Auto and 128 dpi. Rebuilding the list drops the earlier choice, so a change of machine
    // returns both lists to Auto.
    board->clear();
    if (target == QLatin1String(MachineTargets::_tarvishName) ||
        target == QLatin1String(MachineTargets::_tarvish2Name)) {
        addWideList(board);
    } else {
        board->addItem(tr("Auto"), 0u);
        board->addItem(QStringLiteral("128 dpi"), 128u);
    }
    board->setCurrentIndex(0);

    m_form.fourthAxisResolutionComboBox->clear();
    addWideList(m_form.fourthAxisResolutionComboBox);
    m_form.fourthAxisResolutionComboBox->setCurrentIndex(0);

    // Must come after both lists are filled: the new items start enabled, with a plain "Auto", and
    // need their limits and text worked out again for the sizes in the fields.
    updateAutoResolutionText();
}

// Takes the unit just chosen; the numbers in the fields are still in the other one. It must
// therefore run once for each change, as a second call would convert the same numbers again.
void NewDialog::unitsChanged(const QString& units)
{
    const bool toCm = units == QLatin1String("cm");
    auto convert = [toCm](std::initializer_list<QLineEdit*> edits) {
        for (QLineEdit* e : edits)
            e->setText(toCm ? Units::inToCm(e->text()) : Units::cmToIn(e->text()));
    };
    QWidget* tab = m_form.tabWidget->currentWidget();
    if (tab == m_form.boardTab) {
        // A conversion is not typing: the flag keeps the picked lumber selected while its width
        // and thickness are rewritten in the new unit.
        settingSizes = true;
        convert({m_form.widthBox, m_form.heightBox, m_form.depthBox});
        settingSizes = false;
    } else if (tab == m_form.rotaryTab) {
        convert({m_form.lengthBox, m_form.diameterBox, m_form.partOffBox});
    } else if (tab == m_form.fourthAxisTab) {
        convert({m_form.fourthAxisLengthLineEdit, m_form.fourthAxisDiameterLineEdit});
    }
}

// Reads the visible tab and hands its sizes to the matching check. The dialog closes only if the
// check passes; otherwise the user stays on the form, after the check's message, with the entries
// intact.
void NewDialog::okPressed()
{
    const bool metric = m_form.scaleBox->currentIndex() != 0;
    QWidget* tab = m_form.tabWidget->currentWidget();
    bool ok = false;
    if (tab == m_form.boardTab) {
        kind = BoardKind;
        ok = validate(valueOf(m_form.widthBox), valueOf(m_form.heightBox), valueOf(m_form.depthBox), metric);
    } else if (tab == m_form.rotaryTab) {
        kind = RotaryKind;
        ok = validateRotary(valueOf(m_form.lengthBox), valueOf(m_form.diameterBox),
                            valueOf(m_form.partOffBox), metric);
    } else if (tab == m_form.fourthAxisTab) {
        kind = FourthAxisKind;
        ok = validateFourthAxis(valueOf(m_form.fourthAxisLengthLineEdit),
                                valueOf(m_form.fourthAxisDiameterLineEdit), metric);
    } else {
        return;
    }
    if (ok)
        accept();
}

// ---- Checks ----

bool NewDialog::validate(double length, double width, double thickness, bool metric)
{
    // The values rounded to hundredths of an inch serve only the missing and minimum tests. The
    // board units are worked out from the sizes as typed, so no precision is lost to this
    // rounding.
    const double l = roundedInches(length, metric), w = roundedInches(width, metric),
                 t = roundedInches(thickness, metric);
    const double toIn = metric ? 1 / CmPerInch : 1.0;

    // The resolution comes first because the three unit sizes depend on it. A board 8 long, 10
    // wide and 0.75 thick in inches, on Auto with 1024 offered, gets 8192, 10240 and 768 units.
    // These members are set before the checks, so they hold values even after a refusal and count
    // only once the dialog is accepted.
    upm = chosenUpm(m_form.resolutionComboBox, length * toIn, width * toIn, metric);
    qInfo("upm = %d", int(upm));
    widthUnits = units(length, upm);
    heightUnits = units(width, upm);
    thicknessUnits = units(thickness, upm);

    // The order of the checks picks the message: an empty or unreadable field is reported as
    // missing before it could be called too small.
    if (l <= 0 || w <= 0 || t <= 0) {
        Prompts::instance().message(Prompts::Kind::Warning, this, MissingDimension, {}, {});
        return false;
    }
    if (l < MinLength || w < MinLength || t < MinThickness) {
        Prompts::instance().message(Prompts::Kind::Warning, this, BoardTooSmall, minimumArgs(),
                                    {tr("Retry")});
        return false;
    }
    // Oversized entries have been saturated to the largest int by now, not wrapped round to a
    // small or negative number, so they fail here as they should.
    if (!withinRecord({widthUnits, heightUnits, thicknessUnits})) {
        Prompts::instance().message(Prompts::Kind::Warning, this, BoardTooLarge,
                                    largestSizes(upm, metric, false), {tr("Retry")});
        return false;
    }
    return true;
}

// Describes a round blank as an unrolled sheet: the circumference becomes the width, the length
// the height, and the radius the thickness.
bool NewDialog::validateRotary(double length, double diameter, double partOff, bool metric)
{
    const double l = roundedInches(length, metric), d = roundedInches(diameter, metric),
                 p = roundedInches(partOff, metric);

    // A turned blank is always built at the coarsest resolution.
    upm = metric ? 50 : 128;
    // The diameters are rounded to whole units before pi or the half is applied. At 128 units per
    // inch, a blank 12 in long and 3 in across with a 1 in part-off gives D = 384 and P = 128,
    // hence a width of 1206, a height of 1536, a thickness of 192 and a part-off radius of 64.
    const double D = roundAway(diameter * upm), P = roundAway(partOff * upm);
    widthUnits = saturate(Pi * D);
    heightUnits = units(length, upm);
    thicknessUnits = saturate(D * 0.5);
    partOffUnits = saturate(P * 0.5);

    if (l <= 0 || d <= 0 || p <= 0) {
        Prompts::instance().message(Prompts::Kind::Warning, this, MissingDimension, {}, {});
        return false;
    }
    if (l < MinLength || d < MinLength || p < MinThickness) {
        Prompts::instance().message(Prompts::Kind::Warning, this, BlankTooSmall, minimumArgs(),
                                    {tr("Retry")});
        return false;
    }
    // The part-off is left out because it is stored nowhere as a side of the sheet; the
    // circumference is the size that a wide blank exceeds first.
    if (!withinRecord({widthUnits, heightUnits, thicknessUnits})) {
        Prompts::instance().message(Prompts::Kind::Warning, this, BlankTooLarge,
                                    largestSizes(upm, metric, true), {tr("Retry")});
        return false;
    }
    return true;
}

// Unrolls the blank as validateRotary does but with the sides exchanged: here the length is the
// width and the circumference is the height. The resolution also differs, coming from the tab's
// own list.
bool NewDialog::validateFourthAxis(double length, double diameter, bool metric)
{
    const double l = roundedInches(length, metric), d = roundedInches(diameter, metric);
    const double toIn = metric ? 1 / CmPerInch : 1.0;

    // Auto judges the unrolled surface in inches. A blank 10 in long and 3 in across is about 10
    // by 9.42, so it gets 1024, giving a width of 10240, D = 3072, a height of 9650 and a
    // thickness of 1536.
    upm = chosenUpm(m_form.fourthAxisResolutionComboBox, length * toIn, diameter * toIn * Pi, metric);
    const double D = roundAway(diameter * upm);
    widthUnits = units(length, upm);
    heightUnits = saturate(Pi * D);
    thicknessUnits = saturate(D * 0.5);
    partOffUnits = 0;

    if (l <= 0 || d <= 0) {
        Prompts::instance().message(Prompts::Kind::Warning, this, MissingDimension, {}, {});
        return false;
    }
    if (l < MinLength || d < MinLength) {
        Prompts::instance().message(Prompts::Kind::Warning, this, BlankTooSmall, minimumArgs(),
                                    {tr("Retry")});
        return false;
    }
    if (!withinRecord({widthUnits, heightUnits, thicknessUnits})) {
        Prompts::instance().message(Prompts::Kind::Warning, this, BlankTooLarge,
                                    largestSizes(upm, metric, true), {tr("Retry")});
        return false;
    }
    return true;
}

// ---- Choice repair ----

void NewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Run on each show, which is harmless: installing the same filter again does not make it run
    // twice, and the map entry is simply replaced.
    for (QComboBox* box : {m_form.machineListComboBox, m_form.resolutionComboBox,
                           m_form.fourthAxisResolutionComboBox, m_form.scaleBox})
        armCombo(box);
}

// The filter goes on the viewport of the popup list, since that widget and not the combo box
// receives the mouse release over an item. The map leads from the viewport back to its box.
void NewDialog::armCombo(QComboBox* box)
{
    if (!box || !box->view() || !box->view()->viewport())
        return;
    QWidget* port = box->view()->viewport();
    port->installEventFilter(this);
    armedViews.insert(port, box);
}

// Watches releases over the popup lists and notes which row was under the pointer and which was
// current. The event is not consumed, so Qt handles the release as usual, and repairChoice steps
// in afterwards only if the choice did not take effect.
bool NewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (QComboBox* box = armedViews.value(watched)) {
            auto* port = static_cast<QWidget*>(watched);
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = port->mapFromGlobal(mouse->globalPosition().toPoint());
            const QModelIndex index = box->view()->indexAt(at);
            // A release over empty space, or over a resolution disabled by gateToAuto, must not be
            // turned into a choice.
            const Qt::ItemFlags need = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (index.isValid() && (index.flags() & need) == need) {
                const int row = index.row(), noted = box->currentIndex();
                QPointer<QComboBox> guarded(box);
                // A zero timer lets Qt finish with this release first, since the filter runs
                // before the list does. With the dialog as context the call is dropped if the
                // dialog goes away, and the guarded pointer covers the box.
                QTimer::singleShot(0, this, [this, guarded, row, noted] {
                    if (guarded)
                        repairChoice(guarded, row, noted);
                });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NewDialog::repairChoice(QComboBox* box, int row, int notedIndex)
{
    // Nothing to do if the row was already current, or if the index has moved since the release,
    // which means that a choice did land. With row 2 released and row 0 noted, the repair goes on
    // only while the index is still 0.
    if (row == notedIndex || box->currentIndex() != notedIndex)
        return;
    qInfo("NewDialog: the %s choice did not land -- picking row %d", qPrintable(box->objectName()), row);
    box->hidePopup();
    box->setCurrentIndex(row);
    // setCurrentIndex does not emit activated, so the numbers are converted by a direct call here.
    // The machine list needs no such help, as its slot listens to currentTextChanged, and the
    // resolution lists are read when OK is pressed.
    if (box == m_form.scaleBox)
        unitsChanged(box->currentText());
}
