// The layer slicer's slice page.
#include "generators/dialogs/LayerSlicePage.h"

#include "generators/LayerElements.h"
#include "generators/LayerSlicer.h"
#include "generators/dialogs/Inches.h"
#include "generators/dialogs/LayerElementsPage.h"
#include "generators/dialogs/LayerSourcePage.h"
#include "views/PatternWin.h"
#include "widgets/ViewArea.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Slices the source page's relief into layers, lists them and previews the one that is picked.
// Entering the page or pressing Recalculate runs recalculate, which reads the fields into m_spec,
// fetches the pattern and replaces m_slices; the layout page builds its parts from that list.
// Editing a field only updates m_spec and the summary, and m_changed marks that the slices are
// older than the settings. The slices belong to this page until takeSlices hands them over.
constexpr double DefaultThickness = 0.125;

} // namespace

LayerSlicePage::LayerSlicePage(LayerSourcePage* source, LayerElementsPage* elements, QWidget* parent)
    : QWizardPage(parent), m_source(source), m_elements(elements)
{
    m_spec.thickness = DefaultThickness;
    m_spec.spacing = 0;
    // Zero stands for no fixed number, the same value readSettings stores for a blank field.
    m_spec.count = 0;
    m_spec.minPieceArea = 0.01;
    m_spec.combineDistance = 0;
    m_spec.maxLayers = 64;
    setTitle(tr("Slice into layers"));
    setSubTitle(tr("The preview shows the finished stack. Click a layer to see that part on its own."));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);
    auto* area = new ViewArea(this, "LayerSlicerArea");
    m_view = new PatternWin(area, "LayerSlicer");
    area->setChild(m_view, m_view);
    // Either scroll bar may be null, hence the check.
    for (QScrollBar* bar : {area->horizontalBar(), area->verticalBar()})
        if (bar)
            bar->hide();
    m_view->enableTexture(false);
    m_view->setFastStepSize(1);
    row->addWidget(area, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Parts:"), this));
    m_parts = new QListWidget(this);
    right->addWidget(m_parts, 1);
    row->addLayout(right, 1);

    auto* group = new QGroupBox(tr("Slices"), this);
    auto* form = new QFormLayout(group);
    auto* decimals = new QDoubleValidator(0, 1000, 4, this);
    decimals->setNotation(QDoubleValidator::StandardNotation);
    m_thickness = new QLineEdit(fourDigits(m_spec.thickness), group);
    m_spacing = new QLineEdit(fourDigits(m_spec.spacing), group);
    m_spacing->setToolTip(tr("Gap left between stacked slices. This raises the finished stack; the preview shows it "
                             "as taller steps, since a relief cannot show air."));
    m_count = new QLineEdit(group);
    m_count->setValidator(new QIntValidator(0, 64, this));
    m_count->setToolTip(tr("Leave blank to let the relief height and the slice thickness decide."));
    m_minPiece = new QLineEdit(fourDigits(m_spec.minPieceArea), group);
    m_minPiece->setToolTip(tr("Pieces smaller than this are dropped as noise. Raise it to remove confetti; lower it "
                              "to keep fine detail."));
    m_combine = new QLineEdit(fourDigits(m_spec.combineDistance), group);
    m_combine->setToolTip(tr("Pieces separated by less than this are fused into one piece, so a layer that came out "
                             "as dozens of loose scrolls becomes something you can actually cut and glue. 0 leaves "
                             "every piece separate."));
    for (QLineEdit* field : {m_thickness, m_spacing, m_minPiece, m_combine})
        field->setValidator(decimals);
    form->addRow(tr("Slice thickness (in):"), m_thickness);
    form->addRow(tr("Spacing between slices (in):"), m_spacing);
    form->addRow(tr("Number of slices:"), m_count);
    form->addRow(tr("Smallest piece (sq in):"), m_minPiece);
    form->addRow(tr("Combine pieces closer than (in):"), m_combine);
    auto* button = new QPushButton(tr("Recalculate"), group);
    form->addRow(QString(), button);
    layout->addWidget(group);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    for (QLineEdit* field : {m_thickness, m_spacing, m_count, m_minPiece, m_combine})
        connect(field, &QLineEdit::editingFinished, this, &LayerSlicePage::settingsEdited);
    connect(button, &QPushButton::clicked, this, &LayerSlicePage::recalculate);
    connect(m_parts, &QListWidget::currentRowChanged, this, &LayerSlicePage::layerSelected);
}

// Frees what is still held; after takeSlices the list is empty and the slices are the caller's to
// free.
LayerSlicePage::~LayerSlicePage()
{
    LayerSlicer::free(m_slices);
}

// Clearing the list drops the pointers without freeing the slices, so exactly one owner remains.
// The page counts as incomplete until it slices again.
QList<LayerSlice> LayerSlicePage::takeSlices()
{
    QList<LayerSlice> taken = m_slices;
    m_slices.clear();
    return taken;
}

// Fills in the suggested count, or blanks the field in mode 1 or when there is no suggestion, so a
// number typed on an earlier visit does not survive. The field has to be set before recalculate
// reads it.
void LayerSlicePage::initializePage()
{
    if (!m_source || m_source->mode() == 1 || m_source->suggestedLayers() <= 0)
        m_count->clear();
    else
        m_count->setText(QString::number(m_source->suggestedLayers()));
    recalculate();
}

bool LayerSlicePage::isComplete() const
{
    return !m_slices.isEmpty();
}

// Brings every field into a usable range, so the slicing code gets no negative distance and no
// zero thickness. The fields themselves are not rewritten.
void LayerSlicePage::readSettings()
{
    m_spec.thickness = fieldNumber(m_thickness);
    m_spec.spacing = fieldNumber(m_spacing);
    m_spec.minPieceArea = fieldNumber(m_minPiece);
    m_spec.combineDistance = fieldNumber(m_combine);
    bool ok = false;
    const int count = m_count->text().trimmed().toInt(&ok);
    // Blank or unreadable text becomes 0, and 80 would become 64.
    m_spec.count = ok ? std::clamp(count, 0, 64) : 0;
    if (m_spec.combineDistance < 0)
        m_spec.combineDistance = 0;
    // Written as a negated test so that a value that is not a number also falls back to the
    // default.
    if (!(m_spec.thickness > 0))
        m_spec.thickness = DefaultThickness;
    if (m_spec.spacing < 0)
        m_spec.spacing = 0;
    if (m_spec.minPieceArea < 0)
        m_spec.minPieceArea = 0;
}

void LayerSlicePage::recalculate()
{
    // Reads all fields again, so the result does not depend on settingsEdited having run first.
    readSettings();
    LayerSlicer::free(m_slices);
    const bool even = !m_source || m_source->mode() == 0;
    // An image source in mode 0 is sliced into the suggested number of layers, whatever the count
    // field says. The relief is matched to the stack, 6 layers of 0.125 in giving 0.75 in, and
    // this has to happen before pattern() is read below.
    if (m_source && even && m_source->imageSource() && m_source->suggestedLayers() > 0) {
        m_spec.count = m_source->suggestedLayers();
        m_source->setReliefFromStack(m_spec.count * m_spec.thickness);
    }
    const Pattern pattern = m_source ? m_source->pattern() : Pattern();
    if (!pattern.body || pattern.width() <= 0 || pattern.height() <= 0) {
        // This clear is not blocked and may report row -1, which layerSelected ignores.
        m_parts->clear();
        m_summary->setText(tr("Nothing loaded."));
        emit completeChanged();
        return;
    }
    QString message;
    QStringList names;
    const QList<LayerElement> elements = m_elements ? m_elements->elements() : QList<LayerElement>();
    if (!even && !elements.isEmpty()) {
        m_slices = LayerElements::sliceParts(pattern, elements, m_spec, 0, 0, &message);
        // Repeats the stacking order to pair names with slices: the first name goes to the first
        // slice. This holds as long as sliceParts returns the cut elements by stackOrder, with
        // ties in list order. The pointers refer to the local elements list, which outlives them.
        QList<const LayerElement*> cut;
        for (const LayerElement& e : elements)
            if (e.role == LayerElement::Cut)
                cut.append(&e);
        std::stable_sort(cut.begin(), cut.end(),
                         [](const LayerElement* a, const LayerElement* b) { return a->stackOrder < b->stackOrder; });
        for (const LayerElement* e : cut)
            names.append(e->name);
    } else {
        m_slices = LayerSlicer::slice(pattern, m_spec, 0, 0, &message);
        if (m_view)
            m_view->setPattern(LayerSlicer::quantize(pattern, m_spec));
    }
    {
        // Keeps the refill from calling layerSelected while the list is only partly filled.
        const QSignalBlocker blocker(m_parts);
        m_parts->clear();
        for (int i = 0; i < m_slices.size(); ++i) {
            const int pieces = m_slices[i].pieces;
            // A slice beyond the last name gets a numbered label, so with 3 names the fourth row
            // reads Layer 4. Without elements, all rows are numbered this way.
            if (i < names.size())
                m_parts->addItem(pieces < 2 ? names[i] : tr("%1  -  %2 pieces").arg(names[i]).arg(pieces));
            else
                m_parts->addItem(pieces > 1 ? tr("Layer %1  -  %2 pieces").arg(i + 1).arg(pieces)
                                            : tr("Layer %1").arg(i + 1));
        }
    }
    // Reset before updateSummary, which would otherwise still ask the user to recalculate.
    m_changed = false;
    if (!m_slices.isEmpty()) {
        m_parts->setCurrentRow(0);
        // setCurrentRow signals only when the row changes, so the direct call makes sure the
        // preview is drawn from the new slices.
        layerSelected(0);
        updateSummary();
    } else if (!message.isEmpty()) {
        m_summary->setText(message);
    } else {
        updateSummary();
    }
    emit completeChanged();
}

// Does not slice again, so typing stays quick. The summary then mixes the old layer and piece
// counts with a stack height for the new thickness and spacing, which is why it adds the note
// about changed settings.
void LayerSlicePage::settingsEdited()
{
    m_changed = true;
    readSettings();
    updateSummary();
}

void LayerSlicePage::updateSummary()
{
    if (m_slices.isEmpty()) {
        m_summary->setText(tr("Press Recalculate to slice."));
        return;
    }
    int pieces = 0;
    for (const LayerSlice& slice : m_slices)
        pieces += slice.pieces;
    QString text = tr("%1 layers, %2 pieces, %3 in tall stacked.")
                       .arg(m_slices.size())
                       .arg(pieces)
                       .arg(LayerSlicer::stackHeightFor(int(m_slices.size()), m_spec), 0, 'f', 3);
    // More pieces than layers means at least one layer is in several parts: layers of 1, 4 and 2
    // pieces make 7 pieces in 3 layers.
    if (pieces > m_slices.size())
        text += QStringLiteral("  ") + tr("Some layers are split into separate islands that have to be placed individually.");
    if (m_changed)
        text += QStringLiteral("  ") + tr("(settings changed - press Recalculate)");
    m_summary->setText(text);
}

// Also called with -1 when the list loses its current row, and then the preview is left as it is.
void LayerSlicePage::layerSelected(int row)
{
    if (row < 0 || row >= m_slices.size() || !m_view || !m_source)
        return;
    // Works on a copy, so picking a layer does not change the page's own count. Row 2 asks
    // quantize for 3 layers.
    LayerSliceSpec upTo = m_spec;
    upTo.count = row + 1;
    m_view->setPattern(LayerSlicer::quantize(m_source->pattern(), upTo));
    m_view->updateView();
}
