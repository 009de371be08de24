// The lithophane dialog: sizes, the picture sources, the contrast, the
// resolution list, and the crop and build on "Create".
#include "generators/dialogs/LithophaneDialog.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "core/dialogs/Prompts.h"
#include "generators/Lithophane.h"
#include "generators/PictureDecode.h"
#include "generators/dialogs/Inches.h"
#include "generators/dialogs/LithophanePreview.h"
#include "generators/dialogs/Segments.h"
#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Hidden radio buttons and a size list hold the choices; the visible segment rows set them on a
// click and are matched to them again by syncSegments(). Size and shape changes end in refresh(),
// which hands the material size in inches to the preview and calls updateEnabled() to rebuild the
// resolution list and enable or disable Create. A picture enters through setPhoto() into m_source,
// and applyContrast() derives m_shown from it for the preview. createPressed() reads the placement
// back from the preview, crops m_shown to the material and holds the built board in m_board.
constexpr double Pi = 3.141592653589793;
const int Resolutions[] = {1024, 512, 256, 128};

// Fifteen significant digits stay within what a double holds exactly in decimal, so 16.1 prints as
// "16.1" with neither trailing zeros nor binary noise.
QString shortest(double value)
{
    return QString::number(value, 'g', 15);
}

// The test for a usable relief, shared by loading, the library chooser and the Create button. The
// body is tested first, so a default Pattern without one fails before its size is asked for.
bool heights(const Pattern& pattern)
{
    return pattern.body && pattern.width() > 0 && pattern.height() > 0;
}

QDoubleSpinBox* spinBox(QWidget* parent, double minimum, double maximum, int decimals, double value,
                        const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

} // namespace

LithophaneDialog::LithophaneDialog(QWidget* parent) : PictureDropDialog(parent)
{
    setWindowTitle(tr("Make a Lithophane"));
    QVBoxLayout* columnLayout = addSettingsColumn();
    QWidget* column = columnLayout->parentWidget();

    // The hidden controls that hold the state the segments show.
    m_flat = new QRadioButton(column);
    m_cylinder = new QRadioButton(column);
    m_portrait = new QRadioButton(column);
    m_landscape = new QRadioButton(column);
    auto* shapes = new QButtonGroup(column);
    shapes->addButton(m_flat);
    shapes->addButton(m_cylinder);
    auto* orientations = new QButtonGroup(column);
    orientations->addButton(m_portrait);
    orientations->addButton(m_landscape);
    // Each pair sits in its own exclusive group, so choosing a shape does not uncheck the
    // orientation. One button of each pair is checked from the start, which lets the rest of the
    // code test a single button and take the other for granted.
    m_flat->setChecked(true);
    m_portrait->setChecked(true);
    for (QRadioButton* button : {m_flat, m_cylinder, m_portrait, m_landscape})
        button->hide();

    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(new QLabel(tr("Shape:"), column));
    shapeRow->addWidget(Segments::makeSegments(column, {tr("Flat Panel"), tr("Around a Cylinder")}, m_shapes), 1);
    columnLayout->addLayout(shapeRow);
    // The segment ids are positions in the row, and syncSegments() uses the same numbering.
    // Checking a button from code does not raise idClicked, so syncing the row cannot come back
    // here.
    connect(m_shapes.group, &QButtonGroup::idClicked, this,
            [this](int id) { (id == 1 ? m_cylinder : m_flat)->setChecked(true); });
    m_unroll = new QLabel(column);
    m_unroll->setWordWrap(true);
    columnLayout->addWidget(m_unroll);

    m_sizePanel = new QWidget(column);
    auto* sizeLayout = new QGridLayout(m_sizePanel);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    QStringList sizeLabels;
    m_sizeList = new QComboBox(m_sizePanel);
    // The list and the segments are filled in the order of standardSizes(), so one index serves
    // all three. The segment label is tightened, for example from "8 x 10" to "8×10".
    for (const Lithophane::StandardSize& size : Lithophane::standardSizes()) {
        sizeLabels << QString(size.label).replace(QStringLiteral(" x "), QStringLiteral("×"));
        m_sizeList->addItem(tr("%1 in").arg(size.label));
    }
    // Custom goes last, which makes its index equal to standardSizes().size(); materialWidthIn(),
    // materialHeightIn(), sizeChanged() and customEdited() rely on that.
    m_sizeList->addItem(tr("Custom"));
    m_sizeList->setCurrentIndex(2);
    m_sizeList->hide();
    sizeLayout->addWidget(new QLabel(tr("Size:"), m_sizePanel), 0, 0);
    sizeLayout->addWidget(Segments::makeSegments(m_sizePanel, sizeLabels, m_sizes), 0, 1);
    connect(m_sizes.group, &QButtonGroup::idClicked, this, [this](int id) { m_sizeList->setCurrentIndex(id); });
    sizeLayout->addWidget(Segments::makeSegments(m_sizePanel, {tr("Portrait"), tr("Landscape")}, m_orientations), 1, 1);
    connect(m_orientations.group, &QButtonGroup::idClicked, this,
            [this](int id) { (id == 1 ? m_landscape : m_portrait)->setChecked(true); });
    auto* custom = new QHBoxLayout;
    m_customWidth = spinBox(m_sizePanel, 1, 144, 2, 8, tr(" in"));
    m_customHeight = spinBox(m_sizePanel, 1, 144, 2, 10, tr(" in"));
    custom->addWidget(m_customWidth);
    custom->addWidget(new QLabel(QStringLiteral("×"), m_sizePanel));
    custom->addWidget(m_customHeight);
    sizeLayout->addWidget(new QLabel(tr("Custom:"), m_sizePanel), 2, 0);
    sizeLayout->addLayout(custom, 2, 1);
    columnLayout->addWidget(m_sizePanel);

    m_cylinderPanel = new QWidget(column);
    auto* cylinderLayout = new QHBoxLayout(m_cylinderPanel);
    cylinderLayout->setContentsMargins(0, 0, 0, 0);
    cylinderLayout->addWidget(new QLabel(tr("Cylinder:"), m_cylinderPanel));
    m_diameter = new QComboBox(m_cylinderPanel);
    // The diameter travels as item data, so rotaryDiameterIn() reads a number and does not parse
    // the translated text.
    for (double diameter : {3.5, 2.5})
        m_diameter->addItem(tr("%1 in diameter").arg(diameter, 0, 'f', 1), diameter);
    m_length = spinBox(m_cylinderPanel, 1, 13, 2, 6, tr(" in long"));
    cylinderLayout->addWidget(m_diameter);
    cylinderLayout->addWidget(m_length);
    columnLayout->addWidget(m_cylinderPanel);

    auto* borderRow = new QHBoxLayout;
    borderRow->addWidget(new QLabel(tr("Border:"), column));
    m_border = spinBox(column, 0, 4, 3, 0.25, tr(" in"));
    m_border->setSingleStep(0.05);
    borderRow->addWidget(m_border, 1);
    columnLayout->addLayout(borderRow);

    auto* contrastRow = new QHBoxLayout;
    contrastRow->addWidget(new QLabel(tr("Contrast:"), column));
    contrastRow->addStretch(1);
    auto* reset = new QPushButton(tr("Reset to Auto"), column);
    reset->setProperty("role", QStringLiteral("link"));
    reset->setCursor(Qt::PointingHandCursor);
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter could
    // then reset the contrast.
    reset->setAutoDefault(false);
    contrastRow->addWidget(reset);
    columnLayout->addLayout(contrastRow);
    m_contrast = new QSlider(Qt::Horizontal, column);
    // The slider counts in hundredths: 40 to 220 stands for a factor of 0.4 to 2.2, and 100 leaves
    // the factor at 1.
    m_contrast->setRange(40, 220);
    m_contrast->setValue(100);
    columnLayout->addWidget(m_contrast);

    auto* machineRow = new QHBoxLayout;
    machineRow->addWidget(new QLabel(tr("Machine:"), column));
    m_machine = new QComboBox(column);
    m_machine->setFixedWidth(100);
    m_machine->addItems({QLatin1String(MachineTargets::_tarvishName), QLatin1String(MachineTargets::_tarvish2Name),
                         QLatin1String(MachineTargets::_klmName)});
    m_resolution = new QComboBox(column);
    m_resolution->setToolTip(tr("Carve resolution.  Lower is quicker to work with, to compile and to carve; higher "
                                "shows finer detail in the picture."));
    machineRow->addWidget(m_machine);
    machineRow->addWidget(m_resolution, 1);
    columnLayout->addLayout(machineRow);
    m_message = new QLabel(column);
    m_message->setWordWrap(true);
    columnLayout->addWidget(m_message);
    columnLayout->addStretch(1);

    m_preview = new LithophanePreview(this);
    addPreview(m_preview, tr("Drop an image here, or"), tr("Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"),
               {{tr("Pattern Library…"), [this] { pickLibraryPattern(); }}});
    QDialogButtonBox* box = addButtons();

    // The slots are connected after the controls have their starting values, so building the
    // dialog does not run them on half-made state. The order matters too: Qt calls slots in
    // connection order, and customEdited() must switch the list to Custom before sizeChanged()
    // sees the same edit. The other way round, a 9 typed over a standard width of 8 would be
    // overwritten with 8.
    connect(m_customWidth, &QDoubleSpinBox::valueChanged, this, &LithophaneDialog::customEdited);
    connect(m_customHeight, &QDoubleSpinBox::valueChanged, this, &LithophaneDialog::customEdited);
    connect(m_sizeList, &QComboBox::currentIndexChanged, this, &LithophaneDialog::sizeChanged);
    connect(m_cylinder, &QRadioButton::toggled, this, &LithophaneDialog::shapeChanged);
    connect(m_machine, &QComboBox::currentIndexChanged, this, &LithophaneDialog::machineChanged);
    connect(m_diameter, &QComboBox::currentIndexChanged, this, &LithophaneDialog::sizeChanged);
    connect(m_length, &QDoubleSpinBox::valueChanged, this, &LithophaneDialog::sizeChanged);
    // Turning the panel toggles both radio buttons, so sizeChanged() runs twice. The second run
    // finds the sides already in the right order and does not swap them back.
    connect(m_portrait, &QRadioButton::toggled, this, &LithophaneDialog::sizeChanged);
    connect(m_landscape, &QRadioButton::toggled, this, &LithophaneDialog::sizeChanged);
    connect(m_customWidth, &QDoubleSpinBox::valueChanged, this, &LithophaneDialog::sizeChanged);
    connect(m_customHeight, &QDoubleSpinBox::valueChanged, this, &LithophaneDialog::sizeChanged);
    connect(m_border, &QDoubleSpinBox::valueChanged, this, &LithophaneDialog::sizeChanged);
    connect(m_contrast, &QSlider::valueChanged, this, &LithophaneDialog::contrastChanged);
    connect(reset, &QPushButton::clicked, this, &LithophaneDialog::resetContrast);
    // The button leads to createPressed(), which calls accept() itself once a board exists; a
    // failed build leaves the dialog open with its message.
    connect(box, &QDialogButtonBox::accepted, this, &LithophaneDialog::createPressed);
    // activated reports a choice by the user and not a change made by code, so refilling the list
    // in updateEnabled() leaves m_chosenResolution alone.
    connect(m_resolution, &QComboBox::activated, this, &LithophaneDialog::pickResolution);

    sizeChanged();
    updateEnabled();
}

LithophaneDialog::~LithophaneDialog()
{
    // Frees a board nobody took. After takeBoard() the pointer is null and the delete does
    // nothing.
    delete m_board;
}

// Hands over ownership by clearing m_board, so a second call returns null until another board is
// built.
Board* LithophaneDialog::takeBoard()
{
    Board* board = m_board;
    m_board = nullptr;
    return board;
}

bool LithophaneDialog::isRotary() const
{
    return m_cylinder->isChecked();
}

double LithophaneDialog::rotaryDiameterIn() const
{
    return m_diameter ? m_diameter->currentData().toDouble() : 0;
}

QString LithophaneDialog::machineTarget() const
{
    return m_machine ? m_machine->currentText() : QLatin1String(MachineTargets::_tarvishName);
}

// For a cylinder the width is the circumference: 3.5 in across gives about 11.00 in. For a flat
// panel a standard size is stored in portrait form and its sides are exchanged for landscape,
// while an index outside the standard sizes means the custom box.
double LithophaneDialog::materialWidthIn() const
{
    if (isRotary())
        return rotaryDiameterIn() * Pi;
    const auto& sizes = Lithophane::standardSizes();
    const int i = m_sizeList->currentIndex();
    if (i >= 0 && i < sizes.size())
        return m_portrait->isChecked() ? sizes[i].width : sizes[i].height;
    return m_customWidth->value();
}

// Must choose its case by the same tests as materialWidthIn(), or the two would describe different
// panels. On a cylinder the height is the length along the axis.
double LithophaneDialog::materialHeightIn() const
{
    if (isRotary())
        return m_length->value();
    const auto& sizes = Lithophane::standardSizes();
    const int i = m_sizeList->currentIndex();
    if (i >= 0 && i < sizes.size())
        return m_portrait->isChecked() ? sizes[i].height : sizes[i].width;
    return m_customHeight->value();
}

bool LithophaneDialog::hasPicture() const
{
    return heights(m_shown);
}

// An edit by the user moves the list to Custom. The boxes are also written by sizeChanged(), and
// m_updating keeps those writes from being taken for an edit.
void LithophaneDialog::customEdited()
{
    if (m_updating)
        return;
    const int custom = int(Lithophane::standardSizes().size());
    if (m_sizeList->currentIndex() != custom) {
        // Changing the index would call sizeChanged() from inside this slot; the flag makes that
        // nested call return at once.
        m_updating = true;
        m_sizeList->setCurrentIndex(custom);
        m_updating = false;
    }
    refresh();
}

// Brings the custom boxes and the orientation into agreement, then refreshes. m_updating is held
// while the boxes are written, because each setValue() would otherwise call both size slots again.
void LithophaneDialog::sizeChanged()
{
    if (m_updating)
        return;
    m_portrait->setEnabled(true);
    m_landscape->setEnabled(true);
    m_updating = true;
    const int i = m_sizeList->currentIndex();
    if (i >= 0 && i < Lithophane::standardSizes().size()) {
        // The size functions already account for the orientation, so their results are copied
        // without another exchange of sides.
        m_customWidth->setValue(materialWidthIn());
        m_customHeight->setValue(materialHeightIn());
    } else {
        const double w = m_customWidth->value();
        const double h = m_customHeight->value();
        // A custom size follows the chosen orientation: 12 x 10 under Portrait becomes 10 x 12.
        // Equal sides are left alone. Both values are read before the first write, so neither is
        // lost in the exchange.
        if ((m_portrait->isChecked() && w > h) || (m_landscape->isChecked() && h > w)) {
            m_customWidth->setValue(h);
            m_customHeight->setValue(w);
        }
    }
    m_updating = false;
    refresh();
}

// The single place where a new size or border reaches the preview. It ends in updateEnabled(),
// since the size also affects the resolution limit and the Create button.
void LithophaneDialog::refresh()
{
    const double w = materialWidthIn();
    const double h = materialHeightIn();
    m_preview->setMaterial(w, h, m_border->value());
    // The shorter side is tested, since a long panel can be carved lengthwise. With the 15.5 in
    // limit named in the message, 12 x 40 passes and 16 x 20 does not.
    if (std::min(w, h) > MachineWidthIn)
        m_message->setText(tr("A %1 x %2 in panel is wider than the machine can carve (15.5 in across). Choose a "
                              "smaller size.")
                               .arg(shortest(w), shortest(h)));
    else
        m_message->clear();
    updateEnabled();
}

// Derives the visible panels, the resolution list and the Create button from the current state. It
// changes no size, so it can be called after any change without starting a loop.
void LithophaneDialog::updateEnabled()
{
    const bool cylinder = isRotary();
    m_sizePanel->setVisible(!cylinder);
    m_cylinderPanel->setVisible(cylinder);
    m_customWidth->setEnabled(!cylinder);
    m_customHeight->setEnabled(!cylinder);
    const double w = materialWidthIn();
    const double h = materialHeightIn();
    m_unroll->setVisible(cylinder);
    if (cylinder)
        m_unroll->setText(tr("Unrolls to %1 x %2 in.").arg(w, 0, 'f', 2).arg(h, 0, 'f', 2));
    else
        m_unroll->clear();

    // The highest resolution depends on the machine, the shape and the size, so the list is
    // refilled on each call instead of being kept.
    const int max = Lithophane::upmFor(machineTarget(), cylinder, w, h);
    {
        // Clearing and refilling would otherwise announce several index changes to listeners, with
        // the list still incomplete.
        const QSignalBlocker blocker(m_resolution);
        m_resolution->clear();
        for (int upm : Resolutions)
            if (upm <= max)
                m_resolution->addItem(tr("%1 dpi").arg(upm), upm);
        // A pick below the limit is kept; no pick, or one at or above it, gives the limit. With a
        // limit of 512, a pick of 256 stays and a pick of 1024 shows 512. The pick itself is not
        // overwritten, so 1024 returns when the limit rises again.
        const int wanted = m_chosenResolution > 0 && m_chosenResolution < max ? m_chosenResolution : max;
        // findData() gives -1 when the limit is not one of the listed values, and row 0 is then
        // used, the highest entry that fits.
        m_resolution->setCurrentIndex(std::max(0, m_resolution->findData(wanted)));
    }
    m_resolution->setEnabled(m_resolution->count() > 1);

    // Uses the same width test as refresh(), so the button is disabled whenever the size message
    // is shown.
    m_create->setEnabled(hasPicture() && std::min(w, h) <= MachineWidthIn);
    showPictureInput(hasPicture());
    syncSegments();
}

void LithophaneDialog::pickResolution(int index)
{
    m_chosenResolution = m_resolution->itemData(index).toInt();
}

void LithophaneDialog::syncSegments()
{
    Segments::check(m_shapes, isRotary() ? 1 : 0);
    Segments::check(m_orientations, m_portrait->isChecked() ? 0 : 1);
    // With Custom selected this index is one past the last size segment.
    Segments::check(m_sizes, m_sizeList->currentIndex());
}

// The panels are swapped first, then refresh() sends the new material size to the preview.
void LithophaneDialog::shapeChanged()
{
    updateEnabled();
    refresh();
}

// The machine does not affect the material size, so the preview needs no update here.
void LithophaneDialog::machineChanged()
{
    updateEnabled();
}

// A null image leaves the relief empty and fails the same test as an import that yields no
// heights. On failure the picture already in the dialog is kept.
bool LithophaneDialog::loadImage(const QImage& image, const QString& name)
{
    Pattern relief;
    // The relief is named after the file without its last suffix, so "old.house.png" gives
    // "old.house".
    if (!image.isNull())
        relief.importImage(image.copy(), QFileInfo(name).completeBaseName(), false);
    if (!heights(relief)) {
        m_hint->setText(tr("%1 could not be turned into a relief.").arg(name));
        return false;
    }
    setPhoto(relief, name);
    return true;
}

// Reports an unreadable file separately from an image that gives no relief, which loadImage()
// reports.
bool LithophaneDialog::loadImageFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QImage image = PictureDecode::read(path, true);
    if (image.isNull()) {
        m_hint->setText(tr("%1 is not an image this can read.").arg(name));
        return false;
    }
    return loadImage(image, name);
}

void LithophaneDialog::usePattern(const Pattern& pattern, const QString& name)
{
    if (!heights(pattern)) {
        m_hint->setText(tr("That library item has no relief to carve."));
        return;
    }
    setPhoto(pattern, name);
}

// Images and library patterns both arrive here, after their callers have checked the heights. The
// despeckled relief is stored as m_source and is not altered by the contrast.
void LithophaneDialog::setPhoto(const Pattern& picture, const QString& name)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_source = Lithophane::despeckle(picture);
    QApplication::restoreOverrideCursor();
    m_pictureName = name;
    m_hint->setText(name);
    {
        // Without the blocker a slider standing elsewhere would run contrastChanged() first and
        // draw the new picture in the old one's placement. The explicit call below is needed
        // anyway, since a slider already at 100 sends no signal.
        const QSignalBlocker blocker(m_contrast);
        m_contrast->setValue(100);
    }
    applyContrast(true);
}

// Starts from m_source each time, so moving the slider back and forth does not pile one adjustment
// on another. A new picture is fitted afresh; a contrast change keeps the place the user gave it.
void LithophaneDialog::applyContrast(bool newPicture)
{
    if (heights(m_source)) {
        m_shown = Lithophane::contrast(m_source, m_contrast->value() / 100.0);
        m_preview->setPhoto(m_shown, !newPicture);
    } else {
        m_shown = Pattern();
        m_preview->clearPhoto();
    }
    updateEnabled();
}

void LithophaneDialog::contrastChanged(int)
{
    applyContrast(false);
}

void LithophaneDialog::resetContrast()
{
    // The slider's own signal redraws the picture, and nothing happens if it already stands at
    // 100.
    m_contrast->setValue(100);
}

void LithophaneDialog::pickLibraryPattern()
{
    // The unique_ptr deletes the chooser on each way out; as a mere child it would stay until this
    // dialog is destroyed.
    auto chooser = std::make_unique<QDialog>(this);
    chooser->setObjectName(QStringLiteral("ChoosePatternDialog"));
    chooser->setWindowTitle(tr("Choose a Pattern"));
    chooser->resize(520, 560);
    auto* layout = new QVBoxLayout(chooser.get());
    auto* browser = new ColWidget(chooser.get());
    browser->setType(QStringLiteral("Pattern"));
    layout->addWidget(browser, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel, chooser.get());
    QPushButton* use = box->addButton(tr("Use This Pattern"), QDialogButtonBox::AcceptRole);
    use->setDefault(true);
    use->setEnabled(false);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, chooser.get(), &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, chooser.get(), &QDialog::reject);
    // The handler below writes to this local by reference, which works because the chooser is run
    // and finished before the function returns.
    Pattern kept;
    connect(browser, &ColWidget::itemSelected, chooser.get(),
            [&kept, use](const LibraryCollection*, const CollectionItem* item) {
                // Selecting something that is not a pattern changes nothing: the last pattern and
                // the button state stay.
                const auto* pattern = dynamic_cast<const Pattern*>(item);
                if (!pattern)
                    return;
                // A copy is kept, so the choice does not depend on the library item living on.
                kept = *pattern;
                use->setEnabled(heights(kept));
            });
    browser->show();
    if (Prompts::instance().dialog(chooser.get(), QStringLiteral("ChoosePatternDialog")) != QDialog::Accepted)
        return;
    usePattern(kept, kept.name);
}

// Works in inches until the crop, where the placement is translated into cells of the relief.
void LithophaneDialog::createPressed()
{
    if (!hasPicture())
        return;
    Lithophane::Spec spec;
    spec.widthIn = materialWidthIn();
    spec.heightIn = materialHeightIn();
    spec.borderIn = m_border->value();
    spec.rotary = isRotary();
    spec.diameterIn = spec.rotary ? rotaryDiameterIn() : 0;

    const QRectF placement = m_preview->photoRectIn;
    // The cut is made at the edge of the material, not at the border; the border goes to the
    // builder as a separate value.
    const QRectF visible = placement.intersected(QRectF(0, 0, spec.widthIn, spec.heightIn));
    if (visible.width() <= 0 || visible.height() <= 0) {
        m_message->setText(tr("The picture is entirely off the material."));
        return;
    }
    Pattern picture = m_shown;
    if (visible != placement && placement.width() > 0 && placement.height() > 0) {
        // Cells per inch in each direction. Take 800 x 1000 cells placed as 8 x 10 in at x = -1 on
        // an 8 x 10 panel: 7 in remain visible, across is 100, left is 100 and width is 700.
        const double across = m_shown.width() / placement.width();
        const double down = m_shown.height() / placement.height();
        const int left = int((visible.x() - placement.x()) * across + 0.5);
        const int top = int((visible.y() - placement.y()) * down + 0.5);
        // A sliver narrower than half a cell would round to zero, so at least one cell is kept.
        const int width = std::max(1, int(visible.width() * across + 0.5));
        const int height = std::max(1, int(visible.height() * down + 0.5));
        picture = m_shown.cropRect(QRect(left, top, width, height));
        picture.name = m_shown.name;
    }
    // The builder gets the visible rectangle, which matches the cropped relief; the full placement
    // would stretch the crop.
    spec.pictureRectIn = visible;
    spec.machine = machineTarget();
    spec.upm = m_resolution ? m_resolution->currentData().toInt() : 0;

    // Drops a board left from an earlier Create that was not taken, before the pointer is
    // replaced.
    delete m_board;
    m_board = Lithophane::buildBoard(picture, spec);
    if (m_board)
        accept();
    else
        m_message->setText(tr("The lithophane could not be built."));
}
