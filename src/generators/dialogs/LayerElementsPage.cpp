// The layer slicer's elements page.
#include "generators/dialogs/LayerElementsPage.h"

#include "core/dialogs/Prompts.h"
#include "generators/AiLayers.h"
#include "generators/LayerElements.h"
#include "generators/dialogs/AiLayersProgressDialog.h"
#include "generators/dialogs/Inches.h"
#include "generators/dialogs/LayerSourcePage.h"
#include "patterns/Pattern.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Builds the widgets and joins them to the slots. m_elements, m_spec and m_selectedId are the
// page's state; the table and the overlay are views redrawn from them after a change. The table
// and radio button signals are connected last, so setting the widgets up runs none of their slots.
LayerElementsPage::LayerElementsPage(LayerSourcePage* source, QWidget* parent) : QWizardPage(parent), m_source(source)
{
    setTitle(tr("Separate the design into elements"));
    setSubTitle(tr("Optional. Say which parts of the design are separate things, and the tool works out what stacks "
                   "on top of what and what is too fine to cut."));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);

    auto* left = new QVBoxLayout;
    m_overlay = new QLabel(this);
    m_overlay->setMinimumSize(340, 260);
    m_overlay->setAlignment(Qt::AlignCenter);
    m_overlay->setFrameShape(QFrame::StyledPanel);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_byRole = new QRadioButton(tr("Colour by cut / engrave"), this);
    m_byRole->setChecked(true);
    auto* byElement = new QRadioButton(tr("Colour by element"), this);
    auto* colours = new QHBoxLayout;
    colours->addWidget(m_byRole);
    colours->addWidget(byElement);
    colours->addStretch(1);
    left->addWidget(m_overlay, 1);
    left->addWidget(m_caption);
    left->addLayout(colours);
    row->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto* find = new QPushButton(tr("Find Elements"), this);
    find->setDefault(true);
    QFont bold = find->font();
    bold.setWeight(QFont::Bold);
    find->setFont(bold);
    find->setToolTip(tr("Ask the server what this design is made of -- the eagle, the flags, the banner, the corner "
                        "scrolls -- and cut out every one it finds."));
    auto* remove = new QPushButton(tr("Remove"), this);
    remove->setToolTip(tr("Remove the selected piece. Finding errs towards keeping things: a piece you can see and "
                          "delete is better than one that was silently thrown away."));
    remove->setShortcut(QKeySequence::Delete);
    auto* clear = new QPushButton(tr("Clear"), this);
    buttons->addWidget(find);
    buttons->addStretch(1);
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    m_table = new QTableWidget(0, 6, this);
    m_table->setHorizontalHeaderLabels({tr("Stack"), tr("Element"), tr("Height"), tr("Size"), tr("Widest"), tr("Make it")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    right->addLayout(buttons);
    right->addWidget(m_table, 1);
    right->addWidget(m_summary);
    row->addLayout(right, 4);

    auto* sizes = new QGroupBox(tr("What can actually be cut"), this);
    auto* form = new QFormLayout(sizes);
    // One validator serves the three fields. It lets 0 and half-typed text through, so
    // sizeEdited() still has to check what it reads.
    auto* validator = new QDoubleValidator(0, 1000, 4, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_width = new QLineEdit(fourDigits(m_spec.width), sizes);
    m_width->setToolTip(tr("The finished width of the whole design. Everything below is judged at this size, so "
                           "shrinking the design moves fine detail into engraving on its own."));
    m_feature = new QLineEdit(fourDigits(m_spec.minFeature), sizes);
    m_feature->setToolTip(tr("The narrowest a cut part may be and still survive being cut out, handled and glued."));
    m_area = new QLineEdit(fourDigits(m_spec.minArea), sizes);
    m_area->setToolTip(tr("Parts smaller than this are engraved instead: too small to pick up and glue down."));
    form->addRow(tr("Finished width (in):"), m_width);
    form->addRow(tr("Narrowest cut part (in):"), m_feature);
    form->addRow(tr("Smallest cut part (sq in):"), m_area);
    for (QLineEdit* field : {m_width, m_feature, m_area}) {
        field->setValidator(validator);
        // textEdited comes from typing only, not from setText(), so filling a field from code does
        // not decide the roles again.
        connect(field, &QLineEdit::textEdited, this, &LayerElementsPage::sizeEdited);
    }
    layout->addWidget(sizes);

    connect(find, &QPushButton::clicked, this, &LayerElementsPage::useAi);
    connect(remove, &QPushButton::clicked, this, &LayerElementsPage::removeSelected);
    connect(clear, &QPushButton::clicked, this, &LayerElementsPage::clearElements);
    // The two radio buttons share a parent and so exclude each other: choosing either one toggles
    // this one, and a single connection is enough.
    connect(m_byRole, &QRadioButton::toggled, this, &LayerElementsPage::overlayModeChanged);
    connect(m_table, &QTableWidget::cellChanged, this, &LayerElementsPage::elementRenamed);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &LayerElementsPage::elementSelected);
}

void LayerElementsPage::initializePage()
{
    // Each time the page is initialised, a width above 0 from the source page replaces the one
    // held here, even one typed by hand. Without such a width the present one stays.
    if (m_source && m_source->widthIn() > 0) {
        m_spec.width = m_source->widthIn();
        m_updating = true;
        m_width->setText(fourDigits(m_spec.width));
        m_updating = false;
    }
    // The source's pattern may have changed since the elements were found, so they are measured
    // against it again.
    if (!m_elements.isEmpty())
        remeasure(true);
    else
        refreshOverlay();
}

void LayerElementsPage::setElements(const QList<LayerElement>& elements, const QImage& design)
{
    m_elements = elements;
    m_design = design;
    // The old selection is dropped because its id could match an unrelated element of the new
    // list.
    m_selectedId = -1;
    remeasure(true);
}

void LayerElementsPage::useAi()
{
    // The loaded picture comes first; without one, a picture rendered from the pattern stands in,
    // provided the pattern has a body and a width.
    QImage image = m_source ? m_source->sourceImage() : QImage();
    if (image.isNull() && m_source && m_source->pattern().body && m_source->pattern().width() > 0)
        image = m_source->pattern().getImage(false);
    if (image.isNull()) {
        Prompts::instance().box(Prompts::Kind::Information, this, tr("Nothing to Look At"),
                                tr("Load an image, a model or a pattern first."), {tr("OK")});
        return;
    }
    QList<LayerElement> found;
    QString message;
    bool ok = false;
    {
        // The inner scope destroys the progress dialog before any of the message boxes below
        // opens.
        AiLayersProgressDialog progress(this);
        ok = AiLayers::findElements(&progress, image, found, &message);
    }
    if (!ok) {
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Find Elements"), message, {tr("OK")});
        // Leaves before setElements(), so a failed or stopped search keeps the elements that were
        // there.
        return;
    }
    if (!message.isEmpty())
        Prompts::instance().box(Prompts::Kind::Information, this, tr("Find Elements"), message, {tr("OK")});
    // The searched image is kept as the design, so the overlay is drawn on the same picture the
    // elements were found in.
    setElements(found, image);
}

// Measures the elements on the source's pattern, then decides their roles, then redraws both
// views. An empty list skips the first two steps but still redraws, which is what empties the
// table and the overlay after the last element is removed.
void LayerElementsPage::remeasure(bool waitCursor)
{
    if (!m_elements.isEmpty()) {
        if (waitCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        LayerElements::measure(m_elements, m_source ? m_source->pattern() : Pattern());
        if (waitCursor)
            QApplication::restoreOverrideCursor();
        LayerElements::classify(m_elements, m_spec);
    }
    rebuildTable();
    refreshOverlay();
}

// The short way for a changed size limit: the roles are decided again from m_spec without another
// measuring of the pattern, so it can run on each keystroke.
void LayerElementsPage::reclassify()
{
    LayerElements::classify(m_elements, m_spec);
    rebuildTable();
    refreshOverlay();
}

void LayerElementsPage::sizeEdited()
{
    if (m_updating)
        return;
    // A value not above 0 keeps the rule as it was.
    if (const double width = fieldNumber(m_width); width > 0)
        m_spec.width = width;
    // fieldNumber() gives 0 for empty or unreadable text, so a half-typed value leaves the last
    // good limit in force. Typing 0.25 into an emptied field passes through "", "0" and "0.", all
    // ignored, then applies 0.2 and finally 0.25.
    if (const double feature = fieldNumber(m_feature); feature > 0)
        m_spec.minFeature = feature;
    if (const double area = fieldNumber(m_area); area > 0)
        m_spec.minArea = area;
    reclassify();
}

// Serves the role boxes of all rows. The box that sent the signal carries its element's id,
// because rows are sorted by stack order and a row number is no index into m_elements.
void LayerElementsPage::elementRoleChanged(int index)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (m_updating || !combo)
        return;
    const int id = combo->property("elementId").toInt();
    for (LayerElement& e : m_elements) {
        if (e.id != id)
            continue;
        // The index follows the order in which rebuildTable() adds the entries: 0 is Cut, 1 is
        // Engrave.
        const LayerElement::Role role = index == 1 ? LayerElement::Engrave : LayerElement::Cut;
        if (e.role == role)
            return;
        e.role = role;
        e.reason = tr("set by hand (a size change will re-decide it)");
        // The rebuild brings the box's tooltip, which shows the reason, and the counts in the
        // summary up to date.
        rebuildTable();
        refreshOverlay();
        return;
    }
}

void LayerElementsPage::elementRenamed(int row, int column)
{
    // Only the name column can be edited. The flag keeps out the changes rebuildTable() makes
    // itself while it fills the cells.
    if (m_updating || column != 1)
        return;
    const QTableWidgetItem* item = m_table->item(row, column);
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    for (LayerElement& e : m_elements)
        if (e.id == id) {
            // The cell already shows the new text, so the table is not rebuilt.
            e.name = item->text();
            return;
        }
}

void LayerElementsPage::removeSelected()
{
    // The current row is -1 when nothing is current, for instance in an empty table.
    const int row = m_table->currentRow();
    const QTableWidgetItem* item = row >= 0 ? m_table->item(row, 1) : nullptr;
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    for (qsizetype i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].id == id) {
            m_elements.removeAt(i);
            // Stops at once, since the removal has shifted the indexes after i.
            break;
        }
    m_selectedId = -1;
    // Those that remain are measured and classified again, here without the wait cursor.
    remeasure(false);
}

void LayerElementsPage::clearElements()
{
    m_elements.clear();
    rebuildTable();
    // The design image is kept, but with no elements refreshOverlay() blanks the picture and the
    // caption.
    refreshOverlay();
}

void LayerElementsPage::elementSelected()
{
    if (m_updating)
        return;
    const int row = m_table->currentRow();
    const QTableWidgetItem* item = row >= 0 ? m_table->item(row, 1) : nullptr;
    // Remembers the id rather than the row, so the selection survives a rebuild that puts the rows
    // in another order.
    m_selectedId = item ? item->data(Qt::UserRole).toInt() : -1;
    refreshOverlay();
}

void LayerElementsPage::overlayModeChanged()
{
    refreshOverlay();
}

// Fills the table anew from m_elements, lowest in the stack first, and restores the selection by
// id. The list itself is not reordered.
void LayerElementsPage::rebuildTable()
{
    // Filling cells and selecting rows emit the table's own signals. The flag makes
    // elementRenamed() and elementSelected() ignore them; without it, the selection lost during
    // the rebuild could overwrite m_selectedId.
    m_updating = true;
    m_table->clearContents();
    m_table->setRowCount(int(m_elements.size()));
    // These pointers lead into m_elements and hold only because the list is not changed before the
    // function ends.
    QList<const LayerElement*> order;
    for (const LayerElement& e : m_elements)
        order.append(&e);
    // A stable sort keeps elements of equal stack order in list order, so they do not swap rows
    // from one rebuild to the next.
    std::stable_sort(order.begin(), order.end(),
                     [](const LayerElement* a, const LayerElement* b) { return a->stackOrder < b->stackOrder; });
    int cut = 0, engraved = 0;
    for (int row = 0; row < order.size(); ++row) {
        const LayerElement& e = *order[row];
        (e.role == LayerElement::Engrave ? engraved : cut) += 1;
        auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            return item;
        };
        // Stack order counts from 0 but is shown from 1: order 0 reads "bottom", order 1 reads
        // "2".
        m_table->setItem(row, 0, fixed(e.stackOrder == 0 ? tr("bottom") : QString::number(e.stackOrder + 1)));
        auto* name = new QTableWidgetItem(e.name);
        // The name cell carries the id by which the rename, remove and select slots find the
        // element of a row.
        name->setData(Qt::UserRole, e.id);
        if (e.color.isValid())
            name->setBackground(e.color);
        m_table->setItem(row, 1, name);
        QTableWidgetItem* height = fixed(QStringLiteral("%1\"").arg(e.height, 0, 'f', 3));
        height->setToolTip(tr("How high this element sits in the relief. This is what decides the stacking order -- "
                              "it is read off the model, not guessed."));
        m_table->setItem(row, 2, height);
        m_table->setItem(row, 3, fixed(QStringLiteral("%1 sq\"").arg(e.area, 0, 'f', 2)));
        QTableWidgetItem* widest = fixed(QStringLiteral("%1\"").arg(e.widest, 0, 'f', 3));
        widest->setToolTip(tr("The element at its widest point."));
        m_table->setItem(row, 4, widest);
        auto* role = new QComboBox(m_table);
        role->addItems({tr("Cut"), tr("Engrave")});
        // Set before the signal is connected, so the initial role is not taken for a choice made
        // by hand.
        role->setCurrentIndex(e.role == LayerElement::Engrave ? 1 : 0);
        role->setProperty("elementId", e.id);
        role->setToolTip(e.reason);
        connect(role, &QComboBox::currentIndexChanged, this, &LayerElementsPage::elementRoleChanged);
        m_table->setCellWidget(row, 5, role);
    }
    m_table->resizeColumnsToContents();
    // Rows are new after the rebuild, so the one with the remembered id is looked up and selected
    // again while the flag is still up.
    if (m_selectedId >= 0)
        for (int row = 0; row < m_table->rowCount(); ++row)
            if (m_table->item(row, 1)->data(Qt::UserRole).toInt() == m_selectedId)
                m_table->selectRow(row);
    // Every role other than Engrave was counted as cut, so the two counts add up to the total:
    // five elements with two engraved read as 3 cut and 2 engraved.
    m_summary->setText(m_elements.isEmpty()
                           ? tr("No elements. The design will be sliced as one piece.")
                           : tr("%1 element(s): %2 cut as parts, %3 engraved. Bottom of the stack is listed first.")
                                 .arg(m_elements.size())
                                 .arg(cut)
                                 .arg(engraved));
    m_updating = false;
}

void LayerElementsPage::refreshOverlay()
{
    if (m_design.isNull() || m_elements.isEmpty()) {
        // The stored image is emptied as well, or the next resize would bring the old picture
        // back.
        m_overlayImage = QImage();
        m_overlay->clear();
        m_caption->clear();
        return;
    }
    // Kept at its full size; the label only gets a scaled copy, so repeated resizing does not blur
    // it further.
    m_overlayImage = LayerElements::overlay(m_design, m_elements, m_byRole->isChecked(), m_selectedId);
    rescaleOverlay();
    // Stays null when nothing is selected or the id is no longer in the list, and the caption then
    // speaks of all elements.
    const LayerElement* picked = nullptr;
    for (const LayerElement& e : m_elements)
        if (e.id == m_selectedId)
            picked = &e;
    if (picked)
        m_caption->setText(tr("Showing: %1  -  %2, %3\" tall in the stack")
                               .arg(picked->name, LayerElements::roleName(picked->role),
                                    QString::number(picked->height, 'f', 3)));
    else
        m_caption->setText(tr("Showing all %1 elements. Click one to see it on its own.").arg(m_elements.size()));
}

void LayerElementsPage::rescaleOverlay()
{
    // Nothing is drawn without an overlay or while the label is under 8 pixels either way; a later
    // resize tries again.
    if (m_overlayImage.isNull() || m_overlay->width() < 8 || m_overlay->height() < 8)
        return;
    // Fits the picture inside the label without distorting it: an overlay of 1000 by 500 in a
    // label of 340 by 260 becomes 340 by 170.
    m_overlay->setPixmap(QPixmap::fromImage(
        m_overlayImage.scaled(m_overlay->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void LayerElementsPage::resizeEvent(QResizeEvent* event)
{
    QWizardPage::resizeEvent(event);
    // Only rescales the stored overlay; drawing it again from the elements is not needed for a new
    // size.
    rescaleOverlay();
}
