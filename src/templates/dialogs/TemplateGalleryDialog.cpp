/*
 * Offers a blank board, the ordinary templates as one group and the generator templates grouped by
 * category, one tile for each group. A tile stores its index into m_groups, or -1 for the blank
 * board, and groupOf() turns that back into a group. Create and a double-click both end in
 * createPressed(), which accepts at once or first opens the picker for a group of ordinary
 * templates. The outcome is left in m_kind, m_chosen and the two size fields for the caller to
 * read after acceptance. Whenever m_templates changes, populateTemplates() must rebuild the groups
 * and tiles together.
 */
#include "templates/dialogs/TemplateGalleryDialog.h"

#include "templates/TemplateCatalog.h"
#include "templates/dialogs/TemplatePickerDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>

namespace {

// One picture for every mode and state: a selected tile shows no tint.
QIcon untinted(const QPixmap& pixmap)
{
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Active})
        for (QIcon::State state : {QIcon::Off, QIcon::On})
            icon.addPixmap(pixmap, mode, state);
    return icon;
}

// Each side is replaced on its own, so 0 x 96 becomes 192 x 96.
void fixSize(int& width, int& height)
{
    if (width <= 0)
        width = 192;
    if (height <= 0)
        height = 144;
}

const char* const blankText = "Start with an empty board and choose its size.";

} // namespace

TemplateGalleryDialog::TemplateGalleryDialog(QWidget* parent)
    : TemplateGalleryDialog(parent, TemplateCatalog::scan())
{
}

TemplateGalleryDialog::TemplateGalleryDialog(QWidget* parent, const QList<TemplateInfo>& templates)
    : QDialog(parent)
    , m_templates(templates)
{
    // build() has to come first, since the other two work on the widgets it creates. The last call
    // sets the description and the Create button even if selecting the first tile sent no signal.
    build();
    populateTemplates();
    templateChanged();
}

void TemplateGalleryDialog::build()
{
    setWindowTitle(tr("New Project"));
    resize(500, 312);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("GalleryTiles"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(128, 96));
    m_list->setGridSize(QSize(148, 162));
    m_list->setUniformItemSizes(true);
    m_list->setWordWrap(true);
    m_list->setSpacing(6);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setMovement(QListView::Static);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height holds one row of 162 pixel cells with 8 pixels to spare, plus the frame, because
    // the tiles do not wrap and the vertical scroll bar is off.
    m_list->setFixedHeight(170 + 2 * m_list->frameWidth());
    const QColor highlight = palette().color(QPalette::Highlight);
    QColor hover = highlight;
    hover.setAlpha(110);
    // Unselected tiles carry a transparent border of the same 2 pixels, so a tile's content does
    // not shift when it is selected or hovered. The hover colour is written as ARGB to keep its
    // alpha of 110; the RGB form would drop it.
    m_list->setStyleSheet(
        QStringLiteral("QListWidget { outline: none; }QListWidget::item { border: 2px solid transparent; "
                       "border-radius: 4px; }QListWidget::item:selected,QListWidget::item:selected:active,"
                       "QListWidget::item:selected:!active { background: transparent;  color: palette(text); "
                       "border: 2px solid %1; }QListWidget::item:hover { border: 2px solid %2; }")
            .arg(highlight.name(QColor::HexRgb), hover.name(QColor::HexArgb)));
    layout->addWidget(m_list);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("GalleryDescription"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(36);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_description);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_create = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    m_create->setDefault(true);
    layout->addWidget(buttons);
    // The Create button has the accept role, so pressing it arrives here and not at accept();
    // createPressed() decides whether the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TemplateGalleryDialog::createPressed);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TemplateGalleryDialog::templateChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TemplateGalleryDialog::templateActivated);
}

QIcon TemplateGalleryDialog::tileIcon(const TemplateInfo& info) const
{
    return iconFor(info, palette(), 128, 96);
}

// Rebuilds the groups from m_templates and then the tiles from the groups. Empty groups are left
// out, so the code that takes items.first() of a group can rely on there being one.
void TemplateGalleryDialog::populateTemplates()
{
    m_list->clear();
    m_groups.clear();
    // The generator flag belongs to the whole group: this one is opened in the picker, while the
    // category groups below are accepted directly.
    Group ordinary{tr("Templates"), {}, false};
    for (const TemplateInfo& t : m_templates)
        if (t.generator.isEmpty())
            ordinary.items.append(t);
    if (!ordinary.items.isEmpty())
        m_groups.append(ordinary);
    for (const QString& category : TemplateCatalog::categories(m_templates)) {
        Group group{category, {}, true};
        for (const TemplateInfo& t : m_templates)
            if (!t.generator.isEmpty() && t.category == category)
                group.items.append(t);
        if (!group.items.isEmpty())
            m_groups.append(group);
    }

    auto* blank = new QListWidgetItem(tileIcon(TemplateInfo()), tr("Blank Board"));
    blank->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Any index outside m_groups reads as the blank board in groupOf(), and -1 can never become a
    // valid one.
    blank->setData(Qt::UserRole, -1);
    blank->setToolTip(tr(blankText));
    m_list->addItem(blank);
    for (int i = 0; i < m_groups.size(); ++i) {
        // The user's own templates are passed over when looking for a face; if no other member has
        // a thumbnail, the first item stands in, whatever it is.
        const Group& group = m_groups.at(i);
        // The picture of the group's first shipped member that has one.
        const TemplateInfo* face = &group.items.first();
        for (const TemplateInfo& t : group.items)
            if (!t.isUser && TemplateCatalog::hasThumbnail(t)) {
                face = &t;
                break;
            }
        auto* tile = new QListWidgetItem(tileIcon(*face), group.name);
        tile->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        tile->setData(Qt::UserRole, i);
        const bool single = group.items.size() == 1 && !group.items.first().description.isEmpty();
        tile->setToolTip(single ? group.items.first().description : group.name);
        m_list->addItem(tile);
    }
    m_list->setCurrentRow(0);
    // Widens the dialog to show its tiles without scrolling. Four tiles with a frame of 1 give 592
    // + 2 + 40 = 634 pixels; a single tile is held at the minimum of 320 + 40 = 360.
    resize(std::max(m_list->count() * 148 + 2 * m_list->frameWidth(), 320) + 40, height());
}

// Returns null for the blank board and also for no item, so callers that must tell them apart
// check the item first. The pointer leads into m_groups and is dead once populateTemplates() runs.
const TemplateGalleryDialog::Group* TemplateGalleryDialog::groupOf(QListWidgetItem* item) const
{
    const int i = item ? item->data(Qt::UserRole).toInt() : -1;
    return i >= 0 && i < m_groups.size() ? &m_groups.at(i) : nullptr;
}

// Brings the description and the Create button in line with the current tile. A group of one shows
// its description, or its name if that is empty; a larger group shows how many designs it has.
void TemplateGalleryDialog::templateChanged()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item) {
        m_description->clear();
        m_create->setEnabled(false);
        return;
    }
    m_create->setEnabled(true);
    const Group* group = groupOf(item);
    if (!group)
        m_description->setText(tr(blankText));
    else if (group->items.size() == 1)
        m_description->setText(group->items.first().description.isEmpty() ? group->items.first().name
                                                                           : group->items.first().description);
    else
        m_description->setText(tr("%1 designs to choose from.").arg(group->items.size()));
}

void TemplateGalleryDialog::templateActivated(QListWidgetItem*)
{
    createPressed();
}

// Leaves the dialog open unless a choice is complete. The blank board and generator groups are
// accepted straight away, without touching the requested size, which starts as 0 x 0; only the
// picker path stores one.
void TemplateGalleryDialog::createPressed()
{
    QListWidgetItem* item = m_list->currentItem();
    // The picker's exec() runs an event loop inside this call, so m_busy keeps a second activation
    // from opening another picker.
    if (m_busy || !item)
        return;
    const Group* group = groupOf(item);
    if (!group) {
        m_kind = BlankBoard;
        m_chosen = TemplateInfo();
        accept();
        return;
    }
    // A generator category goes without the picker, and its first member represents it.
    if (group->generator) {
        m_chosen = group->items.first();
        m_kind = m_chosen.generator.isEmpty() ? OrdinaryTemplate : GeneratorTemplate;
        accept();
        return;
    }
    TemplatePickerDialog picker(this, group->name, group->items, QUALITY_GOOD);
    m_busy = true;
    const int result = picker.exec();
    m_busy = false;
    // Checked before the result, since templates can be added or removed in the picker and the
    // picker then cancelled. The rebuild clears m_groups, so the group pointer must not be used
    // from here on.
    if (picker.catalogueChanged) {
        m_templates = TemplateCatalog::scan();
        populateTemplates();
        templateChanged();
    }
    if (result != QDialog::Accepted)
        return;
    const TemplateInfo t = picker.chosen();
    // An accepted picker can still have nothing chosen, which shows as an empty template; the
    // gallery then stays open.
    if (t.projectPath.isEmpty() && t.generator.isEmpty())
        return;
    m_chosen = t;
    m_widthIn = picker.requestedWidthIn();
    m_heightIn = picker.requestedHeightIn();
    m_kind = t.generator.isEmpty() ? OrdinaryTemplate : GeneratorTemplate;
    accept();
}

QIcon TemplateGalleryDialog::iconFromImage(const QImage& image, const QPalette&, int width, int height)
{
    fixSize(width, height);
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    // The image is enlarged as well as reduced to fit. A 200 x 100 image in 128 x 96 becomes 128 x
    // 64 with 16 clear pixels above and below. A null image leaves the icon transparent.
    if (!image.isNull()) {
        const QImage scaled = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter p(&pixmap);
        p.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    }
    return untinted(pixmap);
}

QIcon TemplateGalleryDialog::iconFor(const TemplateInfo& info, const QPalette& palette, int width, int height)
{
    fixSize(width, height);
    const QImage picture = TemplateCatalog::thumbnail(info);
    if (!picture.isNull())
        return iconFromImage(picture, palette, width, height);

    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A project path or a generator marks a real template. populateTemplates() passes a default
    // TemplateInfo for its first tile, which has neither and so gets the drawn board.
    if (!info.projectPath.isEmpty() || !info.generator.isEmpty()) {
        p.setPen(palette.color(QPalette::Mid));
        p.setBrush(palette.color(QPalette::AlternateBase));
        p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
        p.setPen(palette.color(QPalette::Dark));
        p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QObject::tr("No preview"));
    } else {
        // A blank board seen from the front: its face and, under it, its edge.
        p.setRenderHint(QPainter::Antialiasing, true);
        // At 128 x 96 the margin is 12.8 and the edge 9.6, so the face is 102.4 x 60.8 and the
        // edge ends 12.8 above the bottom. Below a height of 40 the edge stays 4 pixels thick so
        // that it can still be seen.
        const double m = width * 0.1;
        const double t = std::max(height * 0.1, 4.0);
        const QRectF face(m, m, width - 2 * m, height - 2 * m - t);
        QLinearGradient grain(face.topLeft(), face.bottomRight());
        grain.setColorAt(0, QColor(0xE2, 0xA9, 0x6E));
        grain.setColorAt(1, QColor(0xC8, 0x8B, 0x52));
        const QColor outline(0x7A, 0x52, 0x2E);
        p.setPen(QPen(outline, 1));
        p.setBrush(grain);
        p.drawRect(face);
        const QPolygonF edge({face.bottomLeft(), face.bottomLeft() + QPointF(0, t), face.bottomRight() + QPointF(0, t),
                              face.bottomRight()});
        p.setBrush(QColor(0xA8, 0x72, 0x42));
        p.drawPolygon(edge);
    }
    // Painting ends before the pixmap is shared with the icon, because a pixmap should not be
    // copied while a painter is active on it.
    p.end();
    return untinted(pixmap);
}
