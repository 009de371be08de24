/*
 * Lets the user pick a contour, texture or material from the library panel, edit materials and see
 * the result in a preview. One working surface, m_surface, carries the choice: a seed is copied
 * into it, panel selections and edits change it in place, updatePattern() draws it and surface()
 * hands it out. A tab change switches the panel's item type and starts over through _setSurface(),
 * so setType() has to come before setSurface(). saveClicked() writes an edited material to the
 * collection, while Clone adds its new item at once.
 */
#include "shapes/dialogs/SurfaceDialog.h"

#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/DragList.h"
#include "patterns/Material.h"
#include "views/PatternWin.h"
#include "widgets/Help.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const char* const MaterialType = "Material";

// Null and TypeNone both mean that nothing is chosen. m_surface itself is never null, so for it
// the type decides.
bool hasSurface(const Surface* surface)
{
    return surface && surface->type != Surface::TypeNone;
}

// What the editor shows for a density (samples across the preview) and for a
// fraction (percent).
int samplesShown(double density)
{
    // Turns the density slots' value / PreviewSide back into samples; a density between two whole
    // counts shows as the upper one.
    return int(std::ceil(density * SurfaceDialog::PreviewSide));
}

int percentShown(double fraction)
{
    // Rounded to the nearest percent, since a plain cut could lose one: 100 * 0.29 comes out just
    // below 29 in floating point and would show as 28.
    return int(std::floor(100.0 * fraction + 0.5));
}

void settle()
{
    // Delivers what is pending, such as paint and posted events, but leaves mouse and key input in
    // the queue.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// The arguments are not used: the dialog is a top-level window without a parent, so no parent
// deletes it and its creator has to.
SurfaceDialog::SurfaceDialog(QWidget*, const char*, bool)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_surface(new Surface())
{
    ui.setupUi(this);

    {
        std::vector<float> zeros(size_t(PreviewSide) * PreviewSide, 0.0f);
        m_pattern = Pattern(QStringLiteral("Surface"), PreviewSide, PreviewSide, zeros.data(), 0, 0, 0, 0, 0);
        m_pattern.setDepth(0x100000);
    }
    // The view must exist before the tabs are added below: the first addTab() emits
    // currentChanged, and on_tabBar_currentChanged() uses m_view at once.
    m_view = new PatternWin(ui.preview, "SurfaceDialog");
    ui.preview->setChild(m_view, m_view);
    ui.preview->allowHBar(false);
    ui.preview->allowVBar(false);
    m_view->enableTexture(false);
    m_view->enableRender(false);
    m_view->setFastStepSize(1);
    m_view->arcBall().setRadius(2);

    ui.colWidget->scaleToFitCheckBox->hide();
    ui.colWidget->disableSearchTab();
    connect(ui.colWidget, &ColWidget::itemSelected, this, &SurfaceDialog::itemSelected);
    connect(ui.colWidget, &ColWidget::itemRenamed, this, &SurfaceDialog::itemRenamed);
    connect(ui.colWidget, &ColWidget::itemDeleted, this, &SurfaceDialog::itemDeleted);
    connect(ui.colWidget->itemList, &DragList::saveModifications, this, &SurfaceDialog::saveClicked);
    connect(ui.saveButton, &QToolButton::clicked, this, &SurfaceDialog::saveClicked);
    connect(ui.buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The first tab runs the tab change.
    ui.tabBar->addTab(tr("Surface"));
    ui.tabBar->addTab(tr("Texture"));
    ui.tabBar->addTab(tr("Material"));
}

SurfaceDialog::~SurfaceDialog()
{
    // The view goes first, while m_pattern and the preview that holds it still exist.
    m_view->setPattern(Pattern());
    delete m_view;
}

bool SurfaceDialog::onMaterialTab() const
{
    // Asks the panel, not the tab bar, so during a tab change the answer turns only with the
    // panel's setType().
    return ui.colWidget->itemType() == QLatin1String(MaterialType);
}

LibraryCollection* SurfaceDialog::openMaterials()
{
    // May return null, which the callers check; they do not delete the collection.
    return LibraryCollection::open(QUrl::fromLocalFile(ColWidget::materialsPath), false);
}

void SurfaceDialog::setType(Surface::Type type)
{
    // A change of index runs on_tabBar_currentChanged(), which replaces the working surface; a
    // seed set earlier would be lost. Other types leave the tab as it is.
    switch (type) {
    case Surface::TypeContour:
        ui.tabBar->setCurrentIndex(0);
        break;
    case Surface::TypeTexture:
        ui.tabBar->setCurrentIndex(1);
        break;
    case Surface::TypeMaterial:
        ui.tabBar->setCurrentIndex(2);
        break;
    default:
        break;
    }
}

void SurfaceDialog::setSurface(const TykPtr<Surface>& surface)
{
    _setSurface(surface.get());
}

void SurfaceDialog::prepareShowing()
{
    const bool wasVisible = isVisible();
    // Shown before it is filled, because _setSurface() skips the panel selection and the preview
    // while the dialog is hidden. The qualified call keeps clear of this class's own show(), which
    // would come straight back here.
    QDialog::show();
    if (wasVisible)
        return;
    settle();
    _setSurface(m_surface.get());
    if (!hasSurface(m_surface.get()))
        ui.colWidget->reselectCurrentItem();
    settle();
}

int SurfaceDialog::exec()
{
    // Reset first, so that a dialog ended while it fills returns this run's answer and not one
    // left from an earlier run.
    setResult(QDialog::Rejected);
    prepareShowing();
    // Filling the shown dialog runs the window's events: an answer given
    // meanwhile (OK, Cancel, the window closed) has ended it already, and the
    // modal loop would show it again and wait for a second one.
    if (!isVisible())
        return result();
    return QDialog::exec();
}

void SurfaceDialog::show()
{
    prepareShowing();
}

TykPtr<Surface> SurfaceDialog::surface() const
{
    // The interval is taken from the field only here, at the hand-over; invalid text keeps the
    // value the surface already has. The result is the working surface itself, so later edits in
    // the dialog would show in it.
    if (ui.intervalEdit->valid())
        m_surface->interval = float(ui.intervalEdit->value());
    return m_surface;
}

void SurfaceDialog::on_tabBar_currentChanged(int index)
{
    // Both tables follow the order in which the constructor adds the tabs, and setType() relies on
    // the same indices: 0 contour, 1 texture, 2 material.
    static const char* const names[] = {"SelectSurface", "SelectTexture", "SelectMaterial"};
    static const Surface::Type types[] = {Surface::TypeContour, Surface::TypeTexture, Surface::TypeMaterial};
    if (index >= 0 && index <= 2) {
        // Must precede _setSurface() below, which asks the panel's type to decide whether a
        // default material is wanted.
        ui.colWidget->setType(QString::fromLatin1(Surface::typeName(types[index])));
        m_view->setViewName(QString::fromLatin1(names[index]));
        ui.perlinFrame->setVisible(index == 2);
        ui.intervalFrame->setVisible(index == 1);
    }
    _setSurface(nullptr);
}

void SurfaceDialog::_setSurface(const Surface* surface)
{
    // Another surface is copied, so edits never reach the caller's object, and null gives an empty
    // one. prepareShowing() passes the working surface itself, which is kept and only shown again.
    if (!surface || surface != m_surface.get())
        m_surface = TykPtr<Surface>(surface ? new Surface(*surface) : new Surface());
    ui.colWidget->show();

    // The material tab does not stay empty: anything but a material, a contour seed for example,
    // gives way to the first item of the collection. With no such item the surface stays as it is.
    if (onMaterialTab() && m_surface->type != Surface::TypeMaterial) {
        ui.colWidget->scanMaterialCollection();
        bool found = false;
        if (LibraryCollection* materials = openMaterials()) {
            const QList<int> ids = materials->itemList();
            if (!ids.isEmpty()) {
                std::unique_ptr<CollectionItem> first(materials->item(ids.first()));
                if (auto* item = dynamic_cast<Surface*>(first.get())) {
                    // The details have to be loaded before the copy below, since the item is
                    // deleted at the end of this block.
                    item->itemLoadDetail();
                    *m_surface = *item;
                    found = true;
                }
            }
        }
        if (!found)
            qWarning("The materials database is missing or empty — skipping default material");
    }
    // The reverse case: a material has no place on the other two tabs and is dropped.
    if (!onMaterialTab() && m_surface->type == Surface::TypeMaterial)
        *m_surface = Surface();

    // Set even while the dialog is hidden, because surface() reads this field back and would
    // otherwise hand out the interval of an earlier surface.
    ui.intervalEdit->setValue(m_surface->interval, 3);
    if (!isVisible())
        return;
    if (!hasSurface(m_surface.get())) {
        // Nothing chosen: the preview must not go on showing the last choice.
        updatePattern();
        return;
    }

    if (!ui.colWidget->selectItem(*m_surface) && m_surface->type == Surface::TypeMaterial) {
        // A material the collection does not hold (from another machine's
        // project, say) joins the collection so that it can be edited.
        m_surface->thumb(true);
        if (LibraryCollection* materials = openMaterials()) {
            const int id = materials->addItem(m_surface.get(), m_surface->categoryId);
            ui.colWidget->scanMaterialCollection();
            // The panel can select the new item only after the scan above has listed it.
            if (id > 0)
                selectStored(id);
        }
    }
    updatePattern();
    m_view->update();
}

void SurfaceDialog::selectStored(int id)
{
    LibraryCollection* materials = openMaterials();
    if (!materials)
        return;
    std::unique_ptr<CollectionItem> item(materials->item(id));
    if (item)
        ui.colWidget->selectItem(*item);
}

void SurfaceDialog::updatePattern()
{
    if (!hasSurface(m_surface.get())) {
        m_view->setPattern(Pattern());
        return;
    }
    // body is read after detach(), which may give the pattern a different one; the view was handed
    // this pattern by the previous update.
    m_pattern.detach();
    Pattern::Data* body = m_pattern.body;
    if (!body || !body->grid)
        return;
    const int w = body->width();
    const int h = body->height();
    m_surface->fill(body->grid, w, h, float(body->resolution) / 3.0f, 0, 0, nullptr);
    body->fix(false);
    m_view->setPattern(m_pattern);
}

// ---- The material editor ----

namespace {

// Runs an edit on the working surface's material; false when it has none.
template <class Edit> bool editMaterial(Surface* surface, Edit edit)
{
    // With no material the edit is not run, and the slots then skip modifySelection(), so the
    // buttons and the preview stay as they are.
    if (!surface || !surface->material)
        return false;
    edit(*surface->material);
    surface->material->dirty = true;
    return true;
}

} // namespace

void SurfaceDialog::on_gridHDensitySpinBox_valueChanged(int value)
{
    // Stored as a fraction of the preview's side. The cast matters: whole-number division would
    // give 0 for counts below PreviewSide.
    if (editMaterial(m_surface.get(), [&](Material& m) { m.gridHDensity = double(value) / PreviewSide; }))
        modifySelection();
}

void SurfaceDialog::on_gridVDensitySpinBox_valueChanged(int value)
{
    if (editMaterial(m_surface.get(), [&](Material& m) { m.gridVDensity = double(value) / PreviewSide; }))
        modifySelection();
}

void SurfaceDialog::on_octaveSpinBox_valueChanged(int value)
{
    if (editMaterial(m_surface.get(), [&](Material& m) { m.octaves = value; }))
        modifySelection();
}

void SurfaceDialog::on_persistencePercentSpinBox_valueChanged(int value)
{
    // The field holds percent and the material a fraction: 25 becomes 0.25.
    if (editMaterial(m_surface.get(), [&](Material& m) { m.persistence = value / 100.0; }))
        modifySelection();
}

void SurfaceDialog::on_thresholdPercentSpinBox_valueChanged(int value)
{
    if (editMaterial(m_surface.get(), [&](Material& m) { m.threshold = value / 100.0; }))
        modifySelection();
}

void SurfaceDialog::on_scaleSpinBox_valueChanged(int value)
{
    if (editMaterial(m_surface.get(), [&](Material& m) { m.scale = value; }))
        modifySelection();
}

void SurfaceDialog::on_blurSpinBox_valueChanged(int value)
{
    if (editMaterial(m_surface.get(), [&](Material& m) { m.blur = value; }))
        modifySelection();
}

void SurfaceDialog::on_useNoiseSmoothingCheckBox_stateChanged(int state)
{
    // A partly checked box is neither on nor off and changes nothing.
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    if (editMaterial(m_surface.get(), [&](Material& m) { m.useNoiseSmoothing = state == Qt::Checked; }))
        modifySelection();
}

void SurfaceDialog::on_useCosFilterCheckBox_stateChanged(int state)
{
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    if (editMaterial(m_surface.get(), [&](Material& m) { m.useCosFilter = state == Qt::Checked; }))
        modifySelection();
}

void SurfaceDialog::modifySelection()
{
    // An unsaved edit opens Save and closes Clone; a new selection or a successful save turns both
    // round again.
    ui.colWidget->modifyCurrent();
    ui.saveButton->setEnabled(true);
    ui.cloneButton->setEnabled(false);
    updatePattern();
}

// ---- The library panel ----

void SurfaceDialog::itemSelected(const LibraryCollection*, const CollectionItem* item)
{
    // Other kinds of library items are ignored. The collection argument is unused, which is why
    // this class's own calls can pass null.
    if (!item || !(item->itemIsA("Contour") || item->itemIsA("Texture") || item->itemIsA(MaterialType)))
        return;
    const auto* chosen = dynamic_cast<const Surface*>(item);
    if (!chosen)
        return;
    if (m_surface->type == Surface::TypeMaterial) {
        *m_surface = Surface(*chosen);
        if (const Material* m = m_surface->material) {
            // Without the blockers each setter could run its slot, which writes the rounded field
            // back, marks the material dirty and opens Save: a persistence of 0.254 would turn
            // into 0.25 just by being selected.
            QSignalBlocker b1(ui.gridHDensitySpinBox), b2(ui.gridVDensitySpinBox), b3(ui.octaveSpinBox),
                b4(ui.persistencePercentSpinBox), b5(ui.thresholdPercentSpinBox), b6(ui.scaleSpinBox),
                b7(ui.blurSpinBox), b8(ui.useNoiseSmoothingCheckBox), b9(ui.useCosFilterCheckBox);
            ui.gridHDensitySpinBox->setValue(samplesShown(m->gridHDensity));
            ui.gridVDensitySpinBox->setValue(samplesShown(m->gridVDensity));
            ui.octaveSpinBox->setValue(m->octaves);
            ui.persistencePercentSpinBox->setValue(percentShown(m->persistence));
            ui.thresholdPercentSpinBox->setValue(percentShown(m->threshold));
            ui.scaleSpinBox->setValue(m->scale);
            ui.blurSpinBox->setValue(m->blur);
            ui.useNoiseSmoothingCheckBox->setChecked(m->useNoiseSmoothing);
            ui.useCosFilterCheckBox->setChecked(m->useCosFilter);
        }
        // Read-only materials can be looked at but not edited; cloning gives an editable one.
        ui.noiseOptionsGroupBox->setEnabled(!item->readOnly);
        ui.outputFiltersGroupBox->setEnabled(!item->readOnly);
    } else {
        *m_surface = *chosen;
        // The chosen texture's own spacing, or the field would hand the last
        // one back over it.
        ui.intervalEdit->setValue(m_surface->interval, 3);
    }
    ui.saveButton->setEnabled(false);
    ui.cloneButton->setEnabled(true);
    updatePattern();
    m_view->update();
}

void SurfaceDialog::itemRenamed(const LibraryCollection*, const CollectionItem* item)
{
    // Keeps the working copy's name in step, so that a later save passes on the new name.
    if (item)
        m_surface->setItemName(item->itemName, false);
}

void SurfaceDialog::itemDeleted(int id)
{
    LibraryCollection* materials = openMaterials();
    if (!materials)
        return;
    // The id is looked up in the collection and the item found becomes the choice, as if picked in
    // the panel. An unknown id leaves the working surface alone.
    std::unique_ptr<CollectionItem> item(materials->item(id));
    if (!item)
        return;
    item->itemLoadDetail();
    itemSelected(nullptr, item.get());
    ui.colWidget->selectItem(*item);
}

// ---- Buttons ----

void SurfaceDialog::on_cloneButton_clicked()
{
    Material* material = nullptr;
    QString name;
    if (m_surface->material) {
        // Material, name and category are all taken before the working surface is overwritten
        // below, which would lose them.
        material = new Material(*m_surface->material);
        name = tr("Clone of ") + m_surface->itemName;
    } else {
        material = new Material(0.015625, 0.015625, 4, true, 0.25, 0, 20, 0, false);
        name = tr("Default");
    }
    const int category = m_surface->categoryId;
    *m_surface = Surface(Surface::TypeMaterial);
    m_surface->setMaterial(material);
    m_surface->categoryId = category;
    m_surface->setItemName(name, true);
    m_surface->readOnly = false;

    LibraryCollection* materials = openMaterials();
    if (!materials)
        return;
    m_surface->thumb(true);
    // An id of 0 or less counts as a failed add: the clone then stays in the working surface only.
    const int id = materials->addItem(m_surface.get(), category);
    ui.colWidget->scanMaterialCollection();
    materials = openMaterials();
    std::unique_ptr<CollectionItem> item(materials && id > 0 ? materials->item(id) : nullptr);
    if (!item)
        return;
    // The stored item replaces the working surface, so that later edits and saves concern the
    // clone and not the material it came from.
    item->itemLoadDetail();
    itemSelected(nullptr, item.get());
    ui.colWidget->selectItem(*item);
    updatePattern();
}

void SurfaceDialog::saveClicked()
{
    LibraryCollection* materials = openMaterials();
    if (!materials)
        return;
    // The thumbnail is renewed first, so that it is stored with the item.
    m_surface->thumb(true);
    // The buttons change only on success; after a failure Save stays as it was and can be tried
    // again.
    if (materials->updateItem(m_surface.get())) {
        ui.saveButton->setEnabled(false);
        ui.cloneButton->setEnabled(true);
    }
}

void SurfaceDialog::on_buttonOk_clicked()
{
    // Contours and textures are handed out without being written to the collection. Cancel skips
    // this save, but an item already added by Clone remains.
    if (onMaterialTab() && m_surface->type == Surface::TypeMaterial)
        saveClicked();
    accept();
}

void SurfaceDialog::on_clearButton_clicked()
{
    // _setSurface(nullptr) would load the first material again on this tab, so the surface is
    // emptied directly.
    if (onMaterialTab()) {
        *m_surface = Surface();
        updatePattern();
    } else {
        _setSurface(nullptr);
    }
}

void SurfaceDialog::on_buttonHelp_clicked()
{
    Help::showTopic(Help::Surface);
}
