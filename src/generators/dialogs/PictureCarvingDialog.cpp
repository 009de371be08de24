// The picture-carving dialog: its controls, the plaque checks, the picture
// sources and the picture prepared for the relief service.
#include "generators/dialogs/PictureCarvingDialog.h"

#include "core/MachineTargets.h"
#include "generators/Lithophane.h"
#include "generators/PictureDecode.h"
#include "generators/dialogs/Inches.h"
#include "generators/dialogs/PicturePreview.h"
#include "generators/dialogs/Segments.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Gathers the controls into one plaque spec and renders the loaded picture into the image for the
// relief service. The constructor builds the controls and connects those that shape the plaque to
// refresh(), some after storing their choice in a member. refresh() takes a new spec() and from it
// updates the preview, the board note, the warning and the Create button, so display and result
// come from the same values. Loading a picture ends in refresh() too. aiImage() combines the spec
// with the placement held by the preview, so it has to be read while the dialog still exists.
const char* const PictureCarvingDialog::EndpointKey = "genpattern/stl_endpoint";
const QString PictureCarvingDialog::DefaultEndpoint = QStringLiteral("https://ai.hobbelstane.com/genpattern_stl.php");

namespace {


} // namespace

QString PictureCarvingDialog::formatInches(double inches)
{
    return formatInchesText(inches);
}

// The order matters: the settings column creates the outer layouts, addPreview() the start panel
// and hint, and addButtons() the Create button, all of which refresh() uses. Each control gets its
// starting value before its signal is connected, so no refresh() runs on half-built controls.
PictureCarvingDialog::PictureCarvingDialog(QWidget* parent) : PictureDropDialog(parent)
{
    setWindowTitle(tr("Picture Carving"));
    QVBoxLayout* columnLayout = addSettingsColumn();
    QWidget* column = columnLayout->parentWidget();
    column->setStyleSheet(QStringLiteral("font-size: 11px;"));
    columnLayout->setSpacing(6);
    columnLayout->addWidget(makeCreditBox(column));
    columnLayout->addSpacing(6);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    int row = 0;
    QStringList sizeLabels;
    // The buttons have to keep the order of standardSizes(), because the id of a clicked one is
    // used as an index into that list.
    for (const Lithophane::StandardSize& size : Lithophane::standardSizes())
        sizeLabels << QString(size.label).replace(QStringLiteral(" x "), QStringLiteral("×"));
    grid->addWidget(new QLabel(tr("Size:"), column), row, 0);
    grid->addWidget(Segments::makeSegments(column, sizeLabels, m_sizes), row++, 1);
    connect(m_sizes.group, &QButtonGroup::idClicked, this, [this](int id) {
        m_sizeIndex = id;
        refresh();
    });
    grid->addWidget(Segments::makeSegments(column, {tr("Portrait"), tr("Landscape")}, m_orientations), row++, 1);
    connect(m_orientations.group, &QButtonGroup::idClicked, this, [this](int id) {
        // The first button is Portrait; syncSegments() relies on the same numbering when it checks
        // the button again.
        m_portrait = id == 0;
        refresh();
    });

    auto inchRow = [&](QDoubleSpinBox* box) {
        auto* holder = new QWidget(column);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
        layout->addWidget(new QLabel(tr("in"), holder));
        layout->addStretch(1);
        return holder;
    };
    {
        auto* holder = new QWidget(column);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_width = makeInchBox(holder, 2, 144, 8);
        m_height = makeInchBox(holder, 2, 144, 10);
        layout->addWidget(m_width);
        layout->addWidget(new QLabel(QStringLiteral("×"), holder));
        layout->addWidget(m_height);
        layout->addWidget(new QLabel(tr("in"), holder));
        layout->addStretch(1);
        grid->addWidget(new QLabel(tr("Custom:"), column), row, 0);
        grid->addWidget(holder, row++, 1);
        // Both boxes go through customEdited() rather than straight to refresh(), since typing a
        // size has to leave the standard one first.
        connect(m_width, &QDoubleSpinBox::valueChanged, this, &PictureCarvingDialog::customEdited);
        connect(m_height, &QDoubleSpinBox::valueChanged, this, &PictureCarvingDialog::customEdited);
    }
    m_thickness = makeInchBox(column, 0.25, 4, 0.75);
    grid->addWidget(new QLabel(tr("Thickness:"), column), row, 0);
    grid->addWidget(inchRow(m_thickness), row++, 1);
    m_border = makeInchBox(column, 0.25, 6, 1);
    grid->addWidget(new QLabel(tr("Border:"), column), row, 0);
    grid->addWidget(inchRow(m_border), row++, 1);
    m_depth = makeInchBox(column, 0.0625, 1, 0.25);
    grid->addWidget(new QLabel(tr("Carve depth:"), column), row, 0);
    grid->addWidget(inchRow(m_depth), row++, 1);
    for (QDoubleSpinBox* box : {m_thickness, m_border, m_depth})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PictureCarvingDialog::refresh);

    grid->addWidget(new QLabel(tr("Inner shape:"), column), row, 0);
    grid->addWidget(Segments::makeSegments(column, {tr("Oval"), tr("Rectangle")}, m_shapes), row++, 1);
    connect(m_shapes.group, &QButtonGroup::idClicked, this, [this](int id) {
        // The id is cast straight to the enum, so the order of the two buttons has to match the
        // values of PictureCarving::Shape.
        m_innerShape = PictureCarving::Shape(id);
        refresh();
    });
    m_follows = new QCheckBox(tr("Outer edge follows the inner shape"), column);
    grid->addWidget(m_follows, row++, 0, 1, 2);
    connect(m_follows, &QCheckBox::toggled, this, &PictureCarvingDialog::refresh);

    m_innerCombo = makeProfileCombo(column, m_innerProfile);
    grid->addWidget(new QLabel(tr("Inner edge:"), column), row, 0);
    grid->addWidget(m_innerCombo, row++, 1);
    connect(m_innerCombo, &QComboBox::currentIndexChanged, this, [this] {
        // The profile comes from the item's data, not from its position, so the list may be
        // reordered freely.
        m_innerProfile = PictureCarving::Profile(m_innerCombo->currentData().toInt());
        refresh();
    });
    m_outerEdge = new QCheckBox(tr("Outer edge:"), column);
    m_outerCombo = makeProfileCombo(column, m_outerProfile);
    grid->addWidget(m_outerEdge, row, 0);
    grid->addWidget(m_outerCombo, row++, 1);
    connect(m_outerEdge, &QCheckBox::toggled, this, &PictureCarvingDialog::refresh);
    connect(m_outerCombo, &QComboBox::currentIndexChanged, this, [this] {
        m_outerProfile = PictureCarving::Profile(m_outerCombo->currentData().toInt());
        refresh();
    });
    m_cutOut = new QCheckBox(tr("Cut it out"), column);
    grid->addWidget(m_cutOut, row++, 0, 1, 2);
    connect(m_cutOut, &QCheckBox::toggled, this, &PictureCarvingDialog::refresh);
    columnLayout->addLayout(grid);

    m_note = new QFrame(column);
    m_note->setObjectName(QStringLiteral("InfoBox"));
    auto* noteLayout = new QVBoxLayout(m_note);
    noteLayout->setContentsMargins(10, 6, 10, 6);
    m_noteText = new QLabel(m_note);
    m_noteText->setWordWrap(true);
    noteLayout->addWidget(m_noteText);
    columnLayout->addWidget(m_note);
    m_warning = new QLabel(column);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("font-weight: bold;"));
    columnLayout->addWidget(m_warning);

    auto* machineRow = new QHBoxLayout;
    machineRow->addWidget(new QLabel(tr("Machine:"), column));
    m_machine = new QComboBox(column);
    m_machine->setFixedWidth(100);
    m_machine->addItems({QLatin1String(MachineTargets::_tarvishName), QLatin1String(MachineTargets::_tarvish2Name),
                         QLatin1String(MachineTargets::_klmName)});
    machineRow->addWidget(m_machine);
    m_resolution = new QLabel(column);
    machineRow->addWidget(m_resolution, 1);
    columnLayout->addLayout(machineRow);
    columnLayout->addStretch(1);
    connect(m_machine, &QComboBox::currentIndexChanged, this, &PictureCarvingDialog::refresh);

    m_preview = new PicturePreview(this);
    addPreview(m_preview, tr("Drop a photo or drawing here, or"),
               tr("Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp)"));
    // The translucent background is the start panel's own: a sheet on the
    // panel would reach its buttons too.
    m_startPanel->setAttribute(Qt::WA_StyledBackground);
    m_startPanel->setObjectName(QStringLiteral("PictureOverlay"));
    m_startPanel->setStyleSheet(QStringLiteral("#PictureOverlay { background: rgba(0, 0, 0, 120); }"));

    auto* personRow = new QHBoxLayout;
    personRow->addWidget(new QLabel(tr("Is this a photograph of a person?"), this));
    // Not connected to refresh(): the answer is picked up whenever spec() is next called, at the
    // latest by the caller after acceptance.
    m_person = new QCheckBox(tr("Yes"), this);
    personRow->addWidget(m_person);
    personRow->addStretch(1);
    m_outer->addLayout(personRow);

    QDialogButtonBox* box = addButtons();
    // Goes to createPressed() instead of accept(), so the plaque is checked once more before the
    // dialog closes.
    connect(box, &QDialogButtonBox::accepted, this, &PictureCarvingDialog::createPressed);

    // Brings boxes, buttons, note and warning in line with the members' starting values; it can
    // run only now that every widget it touches exists.
    refresh();
    // The query starts from the event loop, after the constructor has returned, so a caller can
    // still connect to costChanged() in time.
    QTimer::singleShot(0, this, &PictureCarvingDialog::queryBalance);
}

// The balance query's reply goes with the receiver (~NetworkResponse).
PictureCarvingDialog::~PictureCarvingDialog() = default;

QDoubleSpinBox* PictureCarvingDialog::makeInchBox(QWidget* parent, double minimum, double maximum, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    // Decimals come before the range and the range before the value, because the box rounds to the
    // decimals and clamps to the range in force at that moment. Three decimals hold the
    // eighth-inch step, 0.125, exactly.
    box->setDecimals(3);
    box->setSingleStep(0.125);
    // Only the arrow buttons are hidden; the arrow keys still step the value.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setFixedWidth(84);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QComboBox* PictureCarvingDialog::makeProfileCombo(QWidget* parent, PictureCarving::Profile profile)
{
    auto* combo = new QComboBox(parent);
    for (PictureCarving::Profile each : PictureCarving::allProfiles())
        combo->addItem(PictureCarving::profileName(each), int(each));
    // findData() gives -1 for a profile that is not in the list; the first entry is then chosen
    // instead of leaving the box blank.
    combo->setCurrentIndex(std::max(0, combo->findData(int(profile))));
    return combo;
}

// Runs for the user's typing and also when refresh() writes a standard size into the boxes;
// m_syncing tells the two apart.
void PictureCarvingDialog::customEdited()
{
    if (m_syncing)
        return;
    // An index of -1 stands for a custom size: plaqueWidthIn() and plaqueHeightIn() then read the
    // boxes, and refresh() no longer overwrites them.
    m_sizeIndex = -1;
    refresh();
}

// The width as the plaque stands, with the orientation applied: a standard 8 by 10 gives 8 in
// portrait and 10 in landscape. Without a valid standard index the box's value counts as typed,
// whatever the orientation.
double PictureCarvingDialog::plaqueWidthIn() const
{
    const auto& sizes = Lithophane::standardSizes();
    if (m_sizeIndex >= 0 && m_sizeIndex < sizes.size())
        return m_portrait ? sizes[m_sizeIndex].width : sizes[m_sizeIndex].height;
    return m_width->value();
}

// The counterpart of plaqueWidthIn(), with the sides exchanged; the two have to change together,
// or a turned plaque would get the wrong proportions.
double PictureCarvingDialog::plaqueHeightIn() const
{
    const auto& sizes = Lithophane::standardSizes();
    if (m_sizeIndex >= 0 && m_sizeIndex < sizes.size())
        return m_portrait ? sizes[m_sizeIndex].height : sizes[m_sizeIndex].width;
    return m_height->value();
}

// Builds a new snapshot at each call, partly from members and partly straight from the widgets, so
// it needs the controls the constructor makes. Nothing is checked here; the limits are applied in
// refresh().
PictureCarving::Spec PictureCarvingDialog::spec() const
{
    PictureCarving::Spec s;
    s.innerShape = m_innerShape;
    s.outerFollowsInner = m_follows->isChecked();
    s.widthIn = plaqueWidthIn();
    s.heightIn = plaqueHeightIn();
    s.thicknessIn = m_thickness->value();
    s.borderIn = m_border->value();
    s.carveDepthIn = m_depth->value();
    s.innerProfile = m_innerProfile;
    s.outerProfile = m_outerProfile;
    s.outerEdge = m_outerEdge->isChecked();
    s.cutOut = m_cutOut->isChecked();
    s.machine = m_machine->currentText();
    s.personPhoto = m_person->isChecked();
    return s;
}

// Carries the members back to the buttons, so a size typed by hand is reflected in the size row as
// index -1.
void PictureCarvingDialog::syncSegments()
{
    Segments::check(m_shapes, int(m_innerShape));
    Segments::check(m_sizes, m_sizeIndex);
    Segments::check(m_orientations, m_portrait ? 0 : 1);
    // Disabling leaves the choice and the check mark in place, so they return when the control is
    // enabled again; spec() reports them even while disabled.
    m_outerCombo->setEnabled(m_outerEdge->isChecked());
    m_follows->setEnabled(m_innerShape == PictureCarving::Oval);
}

// The one place where the display catches up with the settings. It may be called at any time after
// construction, and repeating it without a change gives the same result.
void PictureCarvingDialog::refresh()
{
    // Shows the standard size in the custom boxes. Without the flag, the first setValue() that
    // changes a box would reach customEdited(), set the index to -1 and turn the chosen size into
    // a custom one halfway through.
    if (m_sizeIndex >= 0) {
        m_syncing = true;
        m_width->setValue(plaqueWidthIn());
        m_height->setValue(plaqueHeightIn());
        m_syncing = false;
    }
    syncSegments();
    const PictureCarving::Spec s = spec();
    m_preview->setSpec(s);

    const double support = PictureCarving::supportIn(s);
    const double boardW = PictureCarving::boardWidthIn(s);
    const double boardH = PictureCarving::boardHeightIn(s);
    // The box is hidden when the plaque needs no support, and its old text is then left unread.
    m_note->setVisible(support > 0);
    if (support > 0)
        m_noteText->setText(tr("Board: at least %1 × %2 in, with %3 in of support all round.")
                                .arg(formatInches(boardW), formatInches(boardH), formatInches(support)));

    // At most one warning is shown, the missing room first. The second test takes the board's
    // height as the side across the machine, which is why its text suggests Landscape.
    QString warning;
    // More than half an inch has to remain between the borders: on an 8 by 10 plaque a border of
    // 3.75 gives 7.5 >= 7.5 and is refused, while 3.7 gives 7.4 and passes.
    if (2 * s.borderIn >= std::min(s.widthIn, s.heightIn) - 0.5)
        warning = tr("No Room! The border leaves no room for the picture.");
    else if (boardH > MachineWidthIn)
        warning = tr("Too Wide! The board is %1 in across; the machine takes 15.5 in. Turn it to Landscape or make "
                     "it smaller.")
                      .arg(formatInches(boardH));
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());

    m_resolution->setText(tr("%1 dpi").arg(Lithophane::upmFor(s.machine, false, boardW, boardH)));
    m_costLine->setText(tr("Creating this carving uses %1 AI credits.").arg(m_cost));

    const bool hasPicture = !m_picture.isNull();
    showPictureInput(hasPicture);
    // This enabled state is also the verdict createPressed() goes by, so a new reason to refuse a
    // plaque has to be included here.
    m_create->setEnabled(hasPicture && warning.isEmpty());
}

// Works in four steps on a white image: draw the placed picture, extend the area's edge pixels
// into the uncovered margin, and for an oval whiten what lies outside it. The order counts, since
// the extension copies pixels already drawn and would fill the whitened corners again if it came
// later.
QImage PictureCarvingDialog::aiImage() const
{
    const PictureCarving::Spec s = spec();
    const QRectF r = PictureCarving::pictureRectIn(s);
    if (m_picture.isNull() || r.width() <= 0 || r.height() <= 0)
        return {};
    const double m = PictureCarving::reliefMarginIn(s);
    const double extentW = r.width() + 2 * m;
    const double extentH = r.height() + 2 * m;
    // Pixels per inch. An area of 6 by 8 in with a margin of 0.5 spans 7 by 9 in, so k is 1024 /
    // 9, about 113.78, and the image is 796 by 1024.
    const double k = 1024 / std::max(extentW, extentH);
    // The small allowance keeps the longer side at 1024 where x * (1024 / x)
    // rounds just below it.
    const int w = std::max(1, int(extentW * k + 1e-9));
    const int h = std::max(1, int(extentH * k + 1e-9));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);

    // A pixel belongs to a rectangle when its centre lies inside, the rule
    // the painter fills by: the area and the drawn picture then meet with no
    // white row or column between them.
    auto span = [](double from, double length, int limit, int* first, int* end) {
        *first = std::clamp(int(std::ceil(from - 0.5)), 0, limit);
        *end = std::clamp(int(std::ceil(from + length - 0.5)), 0, limit);
    };
    const double areaStart = m * k;
    int ax0, ax1, ay0, ay1;
    // In that example the area starts at 56.89 and ends at 739.56, giving columns 57 up to but not
    // including 740: the centre of column 56, at 56.5, is still outside and that of 739 inside.
    span(areaStart, r.width() * k, w, &ax0, &ax1);
    span(areaStart, r.height() * k, h, &ay0, &ay1);
    // Offset and size are in inches, the offset counted from the picture area's corner; adding the
    // margin moves it to the image's corner.
    const QPointF offset = m_preview->pictureOffset;
    const QSizeF size = m_preview->pictureSize;
    int cx0, cx1, cy0, cy1;
    span((m + offset.x()) * k, size.width() * k, w, &cx0, &cx1);
    span((m + offset.y()) * k, size.height() * k, h, &cy0, &cy1);
    if (cx1 > cx0 && cy1 > cy0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole picture, of which the clip keeps the part on the image.
        const QRectF placed((m + offset.x()) * k, (m + offset.y()) * k, size.width() * k, size.height() * k);
        // Rounded like span() but not clamped to the image: a clamped target would squeeze the
        // whole picture into the visible part instead of cutting it off.
        const QRectF whole(std::ceil(placed.x() - 0.5), std::ceil(placed.y() - 0.5),
                           std::ceil(placed.right() - 0.5) - std::ceil(placed.x() - 0.5),
                           std::ceil(placed.bottom() - 0.5) - std::ceil(placed.y() - 0.5));
        painter.drawImage(whole, m_picture);
    }

    // An area without a pixel has nothing to copy, and the clamps below would get an upper bound
    // under their lower one.
    if (ax1 > ax0 && ay1 > ay0) {
        auto inC = [&](int x, int y) { return x >= cx0 && x < cx1 && y >= cy0 && y < cy1; };
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const int sy = std::clamp(y, ay0, ay1 - 1);
            // Rows above or below the area take its first or last row. The source may be the very
            // row being written, which does no harm: pixels inside the area are skipped below and
            // so never change.
            const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
            const bool rowInA = y >= ay0 && y < ay1;
            for (int x = 0; x < w; ++x) {
                // Pixels of the area and those the picture covers stay as drawn, so a part of the
                // area without picture remains white. The rest take the nearest area pixel: with
                // the area starting at column 57, column 10 copies column 57.
                if ((rowInA && x >= ax0 && x < ax1) || inC(x, y))
                    continue;
                line[x] = source[std::clamp(x, ax0, ax1 - 1)];
            }
        }
    }

    if (s.innerShape == PictureCarving::Oval) {
        const double rx = w / 2.0, ry = h / 2.0;
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Distances are taken at pixel centres and scaled to the half axes, so the edge of the
            // ellipse lies at 1. It touches the sides of the whole image, margin included; a
            // corner pixel comes to nearly 2 and turns white.
            const double dy = (y + 0.5 - ry) / ry;
            for (int x = 0; x < w; ++x) {
                const double dx = (x + 0.5 - rx) / rx;
                if (dx * dx + dy * dy > 1)
                    line[x] = qRgb(255, 255, 255);
            }
        }
    }
    return image;
}

// Files, pasted and dropped pictures all end here. A null image changes only the hint, so the
// former picture, its name and its source stay together.
bool PictureCarvingDialog::loadImage(const QImage& image, const QString& name)
{
    if (image.isNull()) {
        m_hint->setText(tr("%1 is not an image this can read.").arg(name));
        return false;
    }
    m_picture = image.convertToFormat(QImage::Format_RGB32);
    m_pictureName = name;
    // Cleared for every new picture; loadImageFile() fills it in again afterwards.
    m_pictureSource.clear();
    m_hint->clear();
    m_preview->picture = m_picture;
    m_preview->fitPicture();
    m_preview->update();
    // Comes last because it reads m_picture to swap the start panel for the Replace button and to
    // enable Create.
    refresh();
    return true;
}

bool PictureCarvingDialog::loadImageFile(const QString& path)
{
    // A file that cannot be read arrives as a null image and is refused by loadImage(), which
    // shows the file's name in the hint.
    if (!loadImage(PictureDecode::read(path, true), QFileInfo(path).fileName()))
        return false;
    // Has to follow loadImage(), which empties the source.
    m_pictureSource = path;
    return true;
}

// Checks the current values again before accepting; with a warning or without a picture the dialog
// just stays open.
void PictureCarvingDialog::createPressed()
{
    refresh();
    if (m_create->isEnabled())
        accept();
}
