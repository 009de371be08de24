// The layer slicer's source page.
#include "generators/dialogs/LayerSourcePage.h"

#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "generators/ImageLayers.h"
#include "generators/LayerSlicer.h"
#include "generators/PictureDecode.h"
#include "generators/dialogs/Inches.h"
#include "library/dialogs/ColWidget.h"
#include "mesh/dialogs/StlImportDialog.h"
#include "patterns/CollectionItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The body is tested first because the size calls and the later direct reads of body->resolution
// and body->rise need it. A pattern with a body but zero columns or rows also counts as no grid,
// which keeps the divisions by width elsewhere on this page away from zero.
bool hasGrid(const Pattern& p)
{
    return p.body && p.width() > 0 && p.height() > 0;
}

// A rebuilt picture without a relief height of its own stands this tall per layer.
constexpr double InchesPerLayer = 0.125;
// Cells per inch given to a pattern whose own resolution is below 1; at 200, an 800-cell width
// starts out as 4 inches.
constexpr int DefaultResolution = 200;

} // namespace

// Controls get their starting values before their signals are connected, so building the page runs
// none of the slots. A new default belongs above the matching connect call; below it, the mode
// button, for one, would count as a choice by the user.
LayerSourcePage::LayerSourcePage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(tr("Choose what to slice"));
    setSubTitle(tr("Import an image, a 3D model or a pattern from your library, then set the finished size."));
    auto* layout = new QVBoxLayout(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // A widget created with the splitter as parent becomes its next pane. The tabs are therefore
    // pane 0 and the preview panel pane 1, the indexes the stretch factors below rely on.
    m_tabs = new QTabWidget(splitter);
    m_tabs->setMaximumWidth(340);
    auto* imageTab = new QWidget;
    auto* imageLayout = new QVBoxLayout(imageTab);
    auto* chooseImageButton = new QPushButton(tr("Choose Image..."), imageTab);
    auto* imageText = new QLabel(tr("The image is split into flat regions by tone.\nEach region becomes one layer."), imageTab);
    imageText->setWordWrap(true);
    imageLayout->addWidget(chooseImageButton);
    imageLayout->addWidget(imageText);
    imageLayout->addStretch(1);
    auto* modelTab = new QWidget;
    auto* modelLayout = new QVBoxLayout(modelTab);
    auto* chooseModelButton = new QPushButton(tr("Choose 3D Model..."), modelTab);
    auto* modelText = new QLabel(tr("The model is projected to a relief from the\ndirection you orient it."), modelTab);
    modelText->setWordWrap(true);
    modelLayout->addWidget(chooseModelButton);
    modelLayout->addWidget(modelText);
    modelLayout->addStretch(1);
    auto* libraryTab = new QWidget;
    auto* libraryLayout = new QVBoxLayout(libraryTab);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    m_library = new ColWidget(libraryTab);
    m_library->setType(QStringLiteral("Pattern"));
    m_library->disableSearchTab();
    libraryLayout->addWidget(m_library);
    m_tabs->addTab(imageTab, tr("Image"));
    m_tabs->addTab(modelTab, tr("3D Model"));
    m_tabs->addTab(libraryTab, tr("Pattern Library"));
    auto* panel = new QWidget(splitter);
    auto* panelLayout = new QVBoxLayout(panel);
    m_preview = new QLabel(tr("nothing loaded"), panel);
    m_preview->setMinimumSize(420, 320);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_info = new QLabel(panel);
    m_info->setWordWrap(true);
    panelLayout->addWidget(m_preview, 1);
    panelLayout->addWidget(m_info);
    // Extra width goes to the preview; the tab pane keeps its size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    connect(chooseImageButton, &QPushButton::clicked, this, &LayerSourcePage::chooseImage);
    connect(chooseModelButton, &QPushButton::clicked, this, &LayerSourcePage::chooseStl);
    connect(m_library, &ColWidget::itemSelected, this, &LayerSourcePage::librarySelected);
    connect(m_tabs, &QTabWidget::currentChanged, this, &LayerSourcePage::sourceTabChanged);

    m_separation = new QGroupBox(tr("Layer separation"), this);
    auto* grid = new QGridLayout(m_separation);
    m_method = new QComboBox(m_separation);
    // Each row carries its enum value as item data, and rebuildFromImage reads that data instead
    // of the row number, so the rows can be reordered without changing what they select.
    for (auto method : {ImageLayerOptions::ToneClusters, ImageLayerOptions::ShapeDepth, ImageLayerOptions::ToneBands})
        m_method->addItem(ImageLayers::methodName(method), int(method));
    m_method->setToolTip(
        tr("Tone clusters: finds the tones the image actually contains and puts the layer boundaries between them.\n"
           "Shape depth: ignores tone entirely -- cuts the silhouette into concentric layers stepping inward, giving "
           "a domed stack. Best for logos and line art.\nTone bands: fixed even intervals. Rarely what you want."));
    m_layers = new QSpinBox(m_separation);
    m_layers->setRange(2, 32);
    m_layers->setValue(4);
    m_layers->setToolTip(tr("How many tone regions to split the image into."));
    m_smoothing = new QSlider(Qt::Horizontal, m_separation);
    m_smoothing->setRange(0, 6);
    m_smoothing->setValue(2);
    m_smoothing->setToolTip(tr("Cleans up speckle without softening the boundaries the edge detector found."));
    m_edges = new QSlider(Qt::Horizontal, m_separation);
    m_edges->setRange(0, 255);
    m_edges->setValue(40);
    m_edges->setToolTip(tr("Which tone changes count as a real edge and are protected from smoothing. Lower keeps "
                           "more detail."));
    m_minRegion = new QSpinBox(m_separation);
    m_minRegion->setRange(0, 100000);
    m_minRegion->setSingleStep(50);
    m_minRegion->setValue(150);
    m_minRegion->setToolTip(tr("Regions smaller than this are merged into their surroundings instead of becoming "
                               "unassemblable specks."));
    m_invert = new QCheckBox(tr("Invert (dark areas stand tallest)"), m_separation);
    m_showEdges = new QCheckBox(tr("Show detected edges"), m_separation);
    grid->addWidget(new QLabel(tr("Method:"), m_separation), 0, 0);
    grid->addWidget(m_method, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Layers:"), m_separation), 1, 0);
    grid->addWidget(m_layers, 1, 1);
    grid->addWidget(new QLabel(tr("Smoothing:"), m_separation), 1, 2);
    grid->addWidget(m_smoothing, 1, 3);
    grid->addWidget(new QLabel(tr("Edge sensitivity:"), m_separation), 2, 0);
    grid->addWidget(m_edges, 2, 1);
    grid->addWidget(new QLabel(tr("Smallest region (px):"), m_separation), 2, 2);
    grid->addWidget(m_minRegion, 2, 3);
    grid->addWidget(m_invert, 3, 0, 1, 2);
    grid->addWidget(m_showEdges, 3, 2, 1, 2);
    // These options apply to pictures alone: loadImageFile shows the group and clearImageSource
    // hides it again.
    m_separation->hide();
    layout->addWidget(m_separation);
    // All seven controls lead to the same slot, and each change redoes the whole separation from
    // the source picture, even the edge display, which affects just the preview.
    connect(m_method, &QComboBox::currentIndexChanged, this, &LayerSourcePage::imageOptionsEdited);
    connect(m_layers, &QSpinBox::valueChanged, this, &LayerSourcePage::imageOptionsEdited);
    connect(m_smoothing, &QSlider::valueChanged, this, &LayerSourcePage::imageOptionsEdited);
    connect(m_edges, &QSlider::valueChanged, this, &LayerSourcePage::imageOptionsEdited);
    connect(m_minRegion, &QSpinBox::valueChanged, this, &LayerSourcePage::imageOptionsEdited);
    connect(m_invert, &QCheckBox::toggled, this, &LayerSourcePage::imageOptionsEdited);
    connect(m_showEdges, &QCheckBox::toggled, this, &LayerSourcePage::imageOptionsEdited);

    auto* build = new QGroupBox(tr("How to build it"), this);
    auto* buildLayout = new QVBoxLayout(build);
    m_even = new QRadioButton(tr("Cut the relief at even heights"), build);
    m_even->setChecked(true);
    m_even->setToolTip(tr("For a single 3D pattern -- a model, a scan or a carved relief. The layers are contours "
                          "through its shape."));
    m_elements = new QRadioButton(tr("One part per element, stacked"), build);
    m_elements->setToolTip(tr("For layered artwork, which is a few flat plates sitting on each other rather than a "
                              "continuous surface."));
    m_hint = new QLabel(build);
    m_hint->setWordWrap(true);
    m_hint->setEnabled(false);
    buildLayout->addWidget(m_even);
    buildLayout->addWidget(m_elements);
    buildLayout->addWidget(m_hint);
    layout->addWidget(build);
    // The two radio buttons share a parent and so exclude each other. Choosing either one toggles
    // this button, which makes a single connection enough to notice both choices.
    connect(m_even, &QRadioButton::toggled, this, &LayerSourcePage::modeChanged);

    auto* size = new QGroupBox(tr("Finished size"), this);
    auto* sizeGrid = new QGridLayout(size);
    auto* validator = new QDoubleValidator(0.001, 1000, 4, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_width = new QLineEdit(size);
    m_height = new QLineEdit(size);
    m_relief = new QLineEdit(size);
    m_relief->setToolTip(tr("How tall the finished stack stands."));
    for (QLineEdit* field : {m_width, m_height, m_relief}) {
        field->setValidator(validator);
        // editingFinished waits for Enter or loss of focus and for text the validator accepts, so
        // half-typed numbers don't resize the pattern. Text set from code doesn't emit it.
        connect(field, &QLineEdit::editingFinished, this, &LayerSourcePage::sizeEdited);
    }
    m_lock = new QCheckBox(tr("Lock aspect ratio"), size);
    m_lock->setChecked(true);
    sizeGrid->addWidget(new QLabel(tr("Width (in):"), size), 0, 0);
    sizeGrid->addWidget(m_width, 0, 1);
    sizeGrid->addWidget(new QLabel(tr("Height (in):"), size), 0, 2);
    sizeGrid->addWidget(m_height, 0, 3);
    sizeGrid->addWidget(m_lock, 1, 1);
    sizeGrid->addWidget(new QLabel(tr("Relief height (in):"), size), 1, 2);
    sizeGrid->addWidget(m_relief, 1, 3);
    layout->addWidget(size);
    connect(m_lock, &QCheckBox::toggled, this, &LayerSourcePage::aspectToggled);
}

// Fields hold three decimals, so a value read back can differ slightly from the one written: 1000
// cells at 300 per inch is shown as 3.333. Rounding in refreshSize brings that back to 300.
void LayerSourcePage::writeField(QLineEdit* field, double value)
{
    field->setText(QString::number(value, 'f', 3));
}

// The wizard asks again when completeChanged is emitted, which setPattern and sizeEdited do after
// they have updated the pattern and the fields.
bool LayerSourcePage::isComplete() const
{
    return hasGrid(m_pattern) && reliefIn() > 0;
}

double LayerSourcePage::widthIn() const
{
    return fieldNumber(m_width);
}

double LayerSourcePage::heightIn() const
{
    return fieldNumber(m_height);
}

double LayerSourcePage::reliefIn() const
{
    return fieldNumber(m_relief);
}

int LayerSourcePage::mode() const
{
    return m_elements->isChecked() ? 1 : 0;
}

// Gives the layer count used in the last separation, or 0 for a model or library pattern, which
// brings no count of its own.
int LayerSourcePage::suggestedLayers() const
{
    return m_imageSource ? m_options.layers : 0;
}

// Rows divided by columns, so a width times this gives the height: 400 x 300 cells give 0.75, and
// 6 inches wide becomes 4.5 high. Without a grid it falls back to a square.
double LayerSourcePage::pixelAspect() const
{
    return hasGrid(m_pattern) ? double(m_pattern.height()) / m_pattern.width() : 1.0;
}

// Field and pattern are changed together so that they agree on the height. The negated test also
// turns away NaN, which a plain "relief <= 0" would let through.
void LayerSourcePage::setReliefFromStack(double relief)
{
    if (!(relief > 0) || !hasGrid(m_pattern))
        return;
    m_updating = true;
    writeField(m_relief, relief);
    m_updating = false;
    m_pattern.setRise(float(relief));
}

// Call this before taking a pattern from another source. Dropping the picture stops a later option
// edit from rebuilding the relief over the new pattern.
void LayerSourcePage::clearImageSource()
{
    m_sourceImage = QImage();
    m_imageSource = false;
    m_separation->hide();
}

void LayerSourcePage::presetPattern(const Pattern& pattern, const QString& name)
{
    clearImageSource();
    setPattern(pattern, name);
    // The test is on the page's own pattern, not the argument: setPattern ignores one without a
    // grid, and the preview then shows whatever the page still holds.
    showPreviewImage(hasGrid(m_pattern) ? m_pattern.getImage(false) : QImage());
}

// The common entry for every source. The fields are filled from the pattern first, then
// refreshSize reads them back into it, then the build mode is suggested, and listeners are told
// last, when everything agrees. A pattern without a grid changes nothing.
void LayerSourcePage::setPattern(const Pattern& pattern, const QString& name)
{
    if (!hasGrid(pattern))
        return;
    m_pattern = pattern;
    // The sizes below divide by the resolution, so zero must be replaced before it is used.
    if (m_pattern.body->resolution < 1)
        m_pattern.body->resolution = DefaultResolution;
    const int resolution = m_pattern.body->resolution;
    m_updating = true;
    // 600 x 400 cells at 200 per inch fill in 3.000 and 2.000. A pattern with no rise gets 0.5
    // inch, which refreshSize then stores in the pattern too.
    writeField(m_width, double(m_pattern.width()) / resolution);
    writeField(m_height, double(m_pattern.height()) / resolution);
    writeField(m_relief, m_pattern.body->rise > 0 ? m_pattern.body->rise : 0.5);
    m_updating = false;
    m_info->setText(tr("%1  -  %2 x %3 pixels").arg(name).arg(m_pattern.width()).arg(m_pattern.height()));
    refreshSize();
    refreshMode();
    emit completeChanged();
}

// Carries the fields over to the pattern. The width alone decides the resolution, as there is one
// value for both directions; a width or relief that isn't positive leaves the pattern's present
// value alone.
void LayerSourcePage::refreshSize()
{
    if (!hasGrid(m_pattern))
        return;
    const double width = widthIn();
    const int cells = m_pattern.width();
    if (width > 0) {
        // Never below one cell per inch: a width past the grid's own cells
        // is held to it rather than writing a resolution of 0.
        if (cells / width < 1) {
            // At one cell per inch the inches equal the cell counts: 600 x 400 cells with 900
            // typed as width give 0.67, so the fields become 600 and 400.
            m_updating = true;
            writeField(m_width, cells);
            writeField(m_height, m_pattern.height());
            m_updating = false;
        }
        // The width is read again because the lines above may have just changed it. Adding 0.5
        // rounds to the nearest whole number: 600 cells over 3.5 inches is 171.4, stored as 171.
        m_pattern.body->resolution = std::max(1, int(cells / widthIn() + 0.5));
    }
    if (reliefIn() > 0)
        m_pattern.setRise(float(reliefIn()));
}

// Shared by the three size fields. With the lock on, the field just edited drives the other one,
// and only then does refreshSize update the pattern from both.
void LayerSourcePage::sizeEdited()
{
    if (m_updating || !hasGrid(m_pattern))
        return;
    if (m_lock->isChecked()) {
        const double ratio = m_pattern.width() > 0 ? double(m_pattern.height()) / m_pattern.width() : 1.0;
        m_updating = true;
        // sender() tells which field was edited. For 600 x 400 cells the ratio is 0.667, so a
        // height of 3 gives a width of 4.5, and a width of 3 gives a height of 2. A relief edit
        // matches neither branch and leaves both alone.
        if (sender() == m_height && heightIn() > 0 && ratio > 0)
            writeField(m_width, heightIn() / ratio);
        else if (sender() == m_width && widthIn() > 0)
            writeField(m_height, widthIn() * ratio);
        m_updating = false;
    }
    refreshSize();
    emit completeChanged();
}

void LayerSourcePage::aspectToggled(bool on)
{
    if (on)
        sizeEdited();
}

// The note is added strictly below 0.25; a confidence of exactly 0.25 returns the reason
// unchanged.
QString LayerSourcePage::hintFor(const QString& reason, double confidence)
{
    return confidence < 0.25 ? reason + QStringLiteral("  ") + tr("This one is close -- check it looks right.") : reason;
}

// Suggestions stop once the user has picked a mode: modeChanged clears the flag and nothing sets
// it again, so the choice outlasts later changes of source.
void LayerSourcePage::refreshMode()
{
    if (!m_followSuggestion)
        return;
    const LayerSlicer::Suggestion suggestion = LayerSlicer::suggestMode(m_pattern, 0);
    // Checking a button emits toggled, and without this flag modeChanged would take the suggestion
    // for the user's own choice and end all further suggestions.
    m_updating = true;
    (suggestion.mode == 1 ? m_elements : m_even)->setChecked(true);
    m_updating = false;
    m_hint->setText(hintFor(suggestion.reason, suggestion.confidence));
}

void LayerSourcePage::modeChanged()
{
    if (m_updating)
        return;
    m_followSuggestion = false;
    m_hint->setText(tr("Set by you."));
}

// The folder is remembered only after the picture has loaded, so cancelling or picking an
// unreadable file leaves both the setting and the current source as they were.
void LayerSourcePage::chooseImage()
{
    TykSettings settings;
    const QString path = Prompts::instance().openFileName(
        this, tr("Import Image"), settings.getLastDir(TykSettings::Image),
        tr("Images (*.bmp *.jpg *.jpeg *.png *.mng *.gif *.xpm);;All Files (*)"));
    if (path.isEmpty())
        return;
    if (!loadImageFile(path)) {
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Layer Slicer"), tr("That image could not be read."),
                                {tr("OK")});
        return;
    }
    settings.setLastFile(QFileInfo(path), TykSettings::Image);
}

// An unreadable file returns before anything is changed. True means the picture was read; if it
// then can't be separated, rebuildFromImage reports that in the info label.
bool LayerSourcePage::loadImageFile(const QString& path)
{
    const QImage image = PictureDecode::read(path, true);
    if (image.isNull())
        return false;
    m_sourceImage = image;
    m_imageSource = true;
    m_separation->show();
    rebuildFromImage();
    return true;
}

// Starts from the stored source picture each time, so successive option edits don't build on one
// another's results.
void LayerSourcePage::rebuildFromImage()
{
    m_options.method = ImageLayerOptions::Method(m_method->currentData().toInt());
    m_options.layers = m_layers->value();
    m_options.smoothing = m_smoothing->value();
    m_options.edgeThreshold = m_edges->value();
    m_options.minRegion = m_minRegion->value();
    m_options.invert = m_invert->isChecked();
    // The override cursor is a stack, so each set needs its restore; an early return added between
    // the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage preview = ImageLayers::preview(m_sourceImage, m_options, m_showEdges->isChecked());
    // A relief height already in the field wins. With an empty field, 4 layers give 4 x 0.125 =
    // 0.5 inch; going to 8 layers afterwards keeps that 0.5.
    const double rise = reliefIn() > 0 ? reliefIn() : m_options.layers * InchesPerLayer;
    const Pattern relief = ImageLayers::toPattern(m_sourceImage, m_options, rise);
    QApplication::restoreOverrideCursor();
    // The earlier pattern and its size fields stay in place when the separation yields no grid.
    if (!hasGrid(relief)) {
        m_info->setText(tr("The image could not be separated into layers."));
        return;
    }
    // Must be read before setPattern, which overwrites the fields with the new relief's natural
    // size.
    const double keptWidth = widthIn();
    setPattern(relief, tr("Image, %1 layers").arg(m_options.layers));
    // Puts the user's width back after an option edit. The height is worked out anew from the new
    // grid: 6 inches kept on 400 x 300 cells gives 4.5, and refreshSize then sets the resolution
    // to 67. With no earlier width, the natural size from setPattern stands.
    if (keptWidth > 0) {
        m_updating = true;
        writeField(m_width, keptWidth);
        writeField(m_height, keptWidth * pixelAspect());
        writeField(m_relief, rise);
        m_updating = false;
        refreshSize();
    }
    showPreviewImage(preview);
    // Set last, because setPattern has written its own text to this label.
    m_info->setText(tr("%1  -  %2 layers  -  working at %3 x %4 pixels")
                        .arg(ImageLayers::methodName(m_options.method))
                        .arg(m_options.layers)
                        .arg(m_pattern.width())
                        .arg(m_pattern.height()));
}

// Without a picture the edits simply stay in the controls, and the next rebuild reads them from
// there.
void LayerSourcePage::imageOptionsEdited()
{
    if (m_imageSource && !m_sourceImage.isNull())
        rebuildFromImage();
}

void LayerSourcePage::chooseStl()
{
    StlImportDialog dialog(this, "Layer Slicer STL", true);
    if (Prompts::instance().dialog(&dialog, QStringLiteral("Layer Slicer STL")) != QDialog::Accepted)
        return;
    useModel(Pattern(dialog._pattern, true));
}

// The picture is cleared first, so the options group disappears and suggestedLayers returns 0 for
// the model.
void LayerSourcePage::useModel(const Pattern& relief)
{
    clearImageSource();
    setPattern(relief, tr("Imported 3D model"));
    showPreviewImage(hasGrid(m_pattern) ? m_pattern.getImage(false) : QImage());
}

// Selecting nothing, or an item of another kind, keeps the current source. Both the type name and
// the cast have to agree before the item is used.
void LayerSourcePage::librarySelected(const LibraryCollection*, const CollectionItem* item)
{
    if (!item || !item->itemIsA("Pattern"))
        return;
    if (const auto* pattern = dynamic_cast<const Pattern*>(item))
        useLibraryPattern(*pattern);
}

void LayerSourcePage::useLibraryPattern(const Pattern& pattern)
{
    clearImageSource();
    setPattern(pattern, tr("Library pattern"));
    showPreviewImage(hasGrid(m_pattern) ? m_pattern.getImage(false) : QImage());
}

void LayerSourcePage::sourceTabChanged(int index)
{
    // Index 2 is the library tab, by the order of the addTab calls in the constructor; adding a
    // tab ahead of it means changing this number.
    if (index == 2)
        m_library->show();
}

// A label shows either text or a pixmap, so each call replaces what the other kind left behind.
void LayerSourcePage::showPreviewImage(const QImage& image)
{
    if (image.isNull()) {
        m_preview->setText(tr("nothing loaded"));
        return;
    }
    QSize target = m_preview->size() - QSize(8, 8);
    // The label can still be tiny before it has been laid out, so its minimum size is used
    // instead. An 800 x 400 picture then comes out at 420 x 210, its proportions kept.
    if (target.width() < 32 || target.height() < 32)
        target = QSize(420, 320);
    m_preview->setPixmap(QPixmap::fromImage(image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
