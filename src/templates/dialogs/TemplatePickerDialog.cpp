/*
 * Lets the user search, filter, preview, resize and manage a list of templates and pick one. The
 * tiles hold indices into m_templates, so a change to that list is followed by populate(), which
 * rebuilds the tabs, chips and filter. chosen() is the one place that turns the current tile back
 * into a template, and the details, buttons, preview and menu actions go through it.
 * selectionChanged() refreshes all that depends on the choice. The width typed last is kept in
 * m_lastWidth and carried from template to template, while m_syncing stops the two size fields
 * from answering each other.
 */
#include "templates/dialogs/TemplatePickerDialog.h"

#include "templates/TemplateSlug.h"
#include "templates/dialogs/TemplateCardDelegate.h"
#include "templates/dialogs/TemplateGalleryDialog.h"
#include "templates/dialogs/TemplatePublishHook.h"

#include "bits/dialogs/BitDialogResources.h"
#include "board/Board.h"
#include "board/ProjectFile.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/ActionIcons.h"
#include "widgets/HbTheme.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// These roles are the ones TemplateCardDelegate::paint() reads by number, so the two must change
// together. The index role holds a position in m_templates, or StoreIndex, which is negative and
// so fails the range checks made on template indices.
constexpr int IndexRole = Qt::UserRole;
constexpr int SecondRole = Qt::UserRole + 1;
constexpr int PictureRole = Qt::UserRole + 2;
constexpr int StoreIndex = TemplateCardDelegate::StoreTile;

// The own-templates chip's key: no category can be spelled like it.
const QString& mineKey()
{
    static const QString key = QStringLiteral("\x01mine");
    return key;
}

QString shortNumber(double v)
{
    return QString::number(v, 'g', 4);
}

// A card draws its picture at most 184 x 96 px: it is decoded no larger than
// 192 x 144, so a long list never holds every full-size picture at once.
QImage readScaled(QImageReader& reader)
{
    // The size is read before decoding, so the decoder can scale as it reads: 1920 x 1080 comes
    // out as 192 x 108. A 4000 x 10 strip would round to a height of 0, which expandedTo() lifts
    // to 1. If the size is not known beforehand, the picture is decoded in full.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > 192 || full.height() > 144))
        reader.setScaledSize(full.scaled(192, 144, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage cardPicture(const TemplateInfo& t)
{
    if (!t.packedPath.isEmpty()) {
        QByteArray bytes;
        QString error;
        // The null arguments leave out the other parts of the pack, as only the picture bytes are
        // wanted for a tile.
        if (!TemplateCatalog::readFile(t.packedPath, nullptr, &bytes, nullptr, error) || bytes.isEmpty())
            return QImage();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        return readScaled(reader);
    }
    if (t.thumbPath.isEmpty())
        return QImage();
    QImageReader reader(t.thumbPath);
    return readScaled(reader);
}

} // namespace

TemplatePickerDialog::TemplatePickerDialog(QWidget* parent, const QString& title,
                                           const QList<TemplateInfo>& templates, TemplateCatalog::Quality quality)
    : QDialog(parent)
    , m_templates(templates)
    , m_quality(quality)
    , m_listTitle(title.isEmpty() ? tr("Templates") : title)
{
    setWindowTitle(tr("Choose a Template"));
    resize(820, 600);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("TemplateSearch"));
    m_search->setPlaceholderText(tr("Search templates"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(240);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("TemplateCount"));
    auto* import = new QPushButton(tr("Import Template…"), this);
    import->setProperty("role", QStringLiteral("link"));
    import->setCursor(Qt::PointingHandCursor);
    import->setAutoDefault(false);
    auto* shop = new QPushButton(ActionIcons::icon(QStringLiteral(":/Mallowyard")), tr("Shop More on Mallowyard"), this);
    shop->setIconSize(QSize(20, 20));
    // Push buttons in a dialog are auto-default unless told otherwise. Turning that off here and
    // on the other side buttons leaves Enter to Create, even when one of them has the focus.
    shop->setAutoDefault(false);
    top->addWidget(m_search);
    top->addSpacing(10);
    top->addWidget(m_count);
    top->addStretch();
    top->addWidget(import);
    top->addSpacing(10);
    top->addWidget(shop);
    main->addLayout(top);

    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(8);
    chipsRow->addWidget(new QLabel(tr("Category:"), this));
    m_chipRow = new QWidget(this);
    m_chipRow->setObjectName(QStringLiteral("TemplateChips"));
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(0);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    chipsRow->addWidget(m_chipRow);
    chipsRow->addStretch();
    main->addLayout(chipsRow);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("LibraryWell"));
    m_tabs->setDocumentMode(true);
    // The tab bar is hidden, so pages are switched from code: the chips lead to the template list,
    // and the shop button and the store tile lead to the store page.
    m_tabs->tabBar()->hide();
    main->addWidget(m_tabs, 1);

    auto* makeIt = new QFrame(this);
    makeIt->setObjectName(QStringLiteral("MakeIt"));
    auto* makeLayout = new QHBoxLayout(makeIt);
    makeLayout->setContentsMargins(14, 10, 14, 10);
    makeLayout->setSpacing(28);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    auto* heading = new QLabel(tr("Make It"), makeIt);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    left->addWidget(heading);
    auto sizeField = [makeIt](const char* name) {
        auto* field = new QDoubleSpinBox(makeIt);
        field->setObjectName(QString::fromLatin1(name));
        // The range also clamps values set from code, so a design 200 inches long shows as 144.
        // requestedWidthIn() and followSize() both allow for that.
        field->setRange(1, 144);
        field->setDecimals(2);
        field->setButtonSymbols(QAbstractSpinBox::NoButtons);
        field->setFixedWidth(84);
        return field;
    };
    m_widthField = sizeField("TemplateWidth");
    m_heightField = sizeField("TemplateHeight");
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(6);
    sizes->addWidget(m_widthField);
    sizes->addWidget(new QLabel(tr("in"), makeIt));
    sizes->addSpacing(4);
    sizes->addWidget(new QLabel(QStringLiteral("×"), makeIt));
    sizes->addSpacing(4);
    sizes->addWidget(m_heightField);
    sizes->addWidget(new QLabel(tr("in"), makeIt));
    sizes->addStretch();
    left->addLayout(sizes);
    left->addWidget(new QLabel(tr("Proportions stay locked; depths stay the same."), makeIt));
    left->addStretch();
    makeLayout->addLayout(left);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 22, 0, 0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    m_designed = new QLabel(makeIt);
    m_designed->setObjectName(QStringLiteral("TemplateDesigned"));
    m_bits = new QLabel(makeIt);
    m_bits->setObjectName(QStringLiteral("TemplateBits"));
    m_bits->setWordWrap(true);
    m_carveTime = new QLabel(makeIt);
    m_carveTime->setObjectName(QStringLiteral("TemplateCarveTime"));
    m_carveTime->setWordWrap(true);
    m_carveTime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const char* names[3] = {"Designed at:", "Bits:", "Carve time:"};
    QLabel* values[3] = {m_designed, m_bits, m_carveTime};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(tr(names[row]), makeIt), row, 0, Qt::AlignTop);
        grid->addWidget(values[row], row, 1, Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);
    middle->addLayout(grid);
    middle->addStretch();
    makeLayout->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addStretch();
    m_previewButton = new QPushButton(tr("Preview…"), makeIt);
    m_previewButton->setAutoDefault(false);
    m_removeButton = new QPushButton(tr("Remove…"), makeIt);
    m_removeButton->setAutoDefault(false);
    right->addWidget(m_previewButton);
    right->addWidget(m_removeButton);
    makeLayout->addLayout(right);
    main->addWidget(makeIt);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_createButton = m_buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    m_createButton->setDefault(true);
    main->addWidget(m_buttons);

    connect(m_search, &QLineEdit::textChanged, this, &TemplatePickerDialog::applyFilter);
    connect(shop, &QPushButton::clicked, this, &TemplatePickerDialog::showQuorrel);
    // valueChanged is also sent for values set from code, not only for typed ones, which is why
    // selectionChanged() and followSize() raise m_syncing around their setValue() calls.
    connect(m_widthField, &QDoubleSpinBox::valueChanged, this, &TemplatePickerDialog::widthEdited);
    connect(m_heightField, &QDoubleSpinBox::valueChanged, this, &TemplatePickerDialog::heightEdited);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TemplatePickerDialog::tabChanged);
    connect(import, &QPushButton::clicked, this, &TemplatePickerDialog::addPressed);
    connect(m_removeButton, &QPushButton::clicked, this, &TemplatePickerDialog::removePressed);
    connect(m_previewButton, &QPushButton::clicked, this, &TemplatePickerDialog::previewPressed);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Comes after the widgets and connections, because populate() fills the tabs and chips and
    // ends by updating the count, details and buttons, all of which must exist by then.
    populate();
    if (m_currentList && m_currentList->count() > 0)
        m_currentList->setCurrentRow(0);
    selectionChanged();
}

TemplatePickerDialog::~TemplatePickerDialog() = default;

QWidget* TemplatePickerDialog::storePage() const
{
    return m_storePage;
}

// Returns an empty TemplateInfo when the store page is showing, when no tile is current and when
// the current tile is the store's. Callers test for an empty name or for the absence of a size, so
// no error needs handling.
TemplateInfo TemplatePickerDialog::chosen() const
{
    if (!m_currentList || !m_currentList->currentItem())
        return TemplateInfo();
    const int i = m_currentList->currentItem()->data(IndexRole).toInt();
    if (i < 0 || i >= m_templates.size())
        return TemplateInfo();
    return m_templates.at(i);
}

// A result of 0 means the designed size. m_lastWidth is above 0 only once a size was typed, and
// the fields are disabled for a template without a size of its own.
double TemplatePickerDialog::requestedWidthIn() const
{
    // Nothing typed: the designed size, even where the fields had to clamp it.
    if (!m_widthField->isEnabled() || !(m_lastWidth > 0))
        return 0;
    const TemplateInfo t = chosen();
    // The fields hold two decimals, so half a step counts as equal. A design 12.3456 long shows as
    // 12.35, which differs by 0.0044, and typing that value still asks for the designed size.
    if (t.length > 0 && t.width > 0 && std::abs(m_widthField->value() - t.length) < 0.005 &&
        std::abs(m_heightField->value() - t.width) < 0.005)
        return 0;
    return m_widthField->value();
}

double TemplatePickerDialog::requestedHeightIn() const
{
    // The width decides for both, so a caller gets either two sizes or two zeros.
    return requestedWidthIn() > 0 ? m_heightField->value() : 0;
}

// Works out the cell size that fills a row with one to four columns. With the bar visible, a width
// of 804 gives 800 / 170 = 4 columns of 199 pixels. A width of 100 still gives one column, at the
// minimum of 150.
QSize TemplatePickerDialog::gridFor(int width, bool barVisible, int barExtent)
{
    // Room for the scroll bar is set aside even while it is hidden. With a bar of 16, a viewport
    // of 820 without it and one of 804 with it give the same grid, so the bar's coming and going
    // cannot make the columns jump back and forth.
    const int w = barVisible ? width : width - barExtent;
    const int columns = std::clamp((w - 4) / 170, 1, 4);
    const int tile = std::max((w - 4) / columns - 1, 150);
    return QSize(tile, 172);
}

void TemplatePickerDialog::fitGrid(QListWidget* list)
{
    const QSize grid = gridFor(list->viewport()->width(), list->verticalScrollBar()->isVisible(),
                               list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    // Setting the grid makes the view lay itself out again, and this runs from the viewport's own
    // resize events, so an unchanged grid is left alone.
    if (list->gridSize() != grid)
        list->setGridSize(grid);
}

// The index is the template's position in m_templates at this moment. Adding or removing an entry
// makes the stored indices stale, so the tiles have to be rebuilt with populate() afterwards.
QListWidgetItem* TemplatePickerDialog::templateTile(const TemplateInfo& t, int index)
{
    auto* item = new QListWidgetItem(t.name);
    item->setData(IndexRole, index);
    QString second = t.category;
    if (t.length > 0 && t.width > 0)
        second += QStringLiteral(" · %1 × %2 in").arg(shortNumber(t.length), shortNumber(t.width));
    item->setData(SecondRole, second);
    // The small decoded picture is tried first. If there is none, the gallery's iconFor() supplies
    // its plate at the same 192 x 144, so the tile has something to show.
    QImage picture = cardPicture(t);
    QPixmap pixmap = picture.isNull() ? TemplateGalleryDialog::iconFor(t, palette(), 192, 144).pixmap(192, 144)
                                      : QPixmap::fromImage(picture);
    item->setData(PictureRole, pixmap);
    return item;
}

// Builds an empty list with its look and handlers. The caller adds it to m_lists, and until then
// isTemplateList() does not know its viewport and its resizes do not refit the grid.
QListWidget* TemplatePickerDialog::makeList()
{
    auto* list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setSpacing(0);
    list->setFrameShape(QFrame::NoFrame);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not own its delegate; with the list as parent, the delegate is deleted along
    // with it.
    list->setItemDelegate(new TemplateCardDelegate(list));
    const bool dark = HbTheme::currentMode() == HbTheme::Dark;
    list->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: 1px solid %2; outline: none; "
                                       "padding: 5px; }")
                            .arg(dark ? QStringLiteral("#252626") : QStringLiteral("#C6E1FF"),
                                 dark ? QStringLiteral("#414042") : QStringLiteral("#94B3CF")));
    // The filter sits on the viewport because that is the widget whose width decides the columns;
    // eventFilter() then calls fitGrid().
    list->viewport()->installEventFilter(this);
    fitGrid(list);
    connect(list, &QListWidget::itemSelectionChanged, this, &TemplatePickerDialog::selectionChanged);
    connect(list, &QListWidget::itemClicked, this, &TemplatePickerDialog::tileClicked);
    connect(list, &QListWidget::itemDoubleClicked, this, &TemplatePickerDialog::tileDoubleClicked);
    connect(list, &QListWidget::customContextMenuRequested, this, &TemplatePickerDialog::listContextMenu);
    return list;
}

// Builds the store page with its list hidden and a status line in its place. m_storeList and
// m_storeStatus point into the page without owning it, and populate() clears them when the page
// goes.
QWidget* TemplatePickerDialog::makeQuorrelTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* list = new QListWidget(page);
    list->setObjectName(QStringLiteral("StoreList"));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(192, 144));
    list->setGridSize(QSize(212, 216));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setWordWrap(true);
    list->setSpacing(6);
    list->setToolTip(tr("Double-click a template to install it if you own it, or to see it on Mallowyard."));
    list->hide();
    connect(list, &QListWidget::itemDoubleClicked, this, &TemplatePickerDialog::quorrelActivated);
    layout->addWidget(list, 1);
    layout->addStretch();
    auto* status = new QLabel(tr("Loading templates from Mallowyard…"), page);
    status->setObjectName(QStringLiteral("StoreStatus"));
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    layout->addWidget(status);
    m_storeList = list;
    m_storeStatus = status;
    return page;
}

// Throws away all pages and builds them again from m_templates, then restores the tab that was
// open. The current row is not kept, so callers that care about it select a row afterwards.
void TemplatePickerDialog::populate()
{
    // The open tab is remembered as the store or by its title, as its index belongs to the old set
    // of pages.
    const bool wasStore = m_storeTabIndex >= 0 && m_tabs->currentIndex() == m_storeTabIndex;
    const QString wasText = wasStore ? QString() : m_tabs->tabText(m_tabs->currentIndex());

    // populate() runs from handlers of the lists it replaces: they go later.
    m_tabs->blockSignals(true);
    // The tab signals are blocked during the rebuild; otherwise removing a page would run
    // tabChanged() while m_lists and the store pointers still named the old widgets.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->hide();
        page->deleteLater();
    }
    m_lists.clear();
    m_currentList = nullptr;
    m_storePage = nullptr;
    m_storeList = nullptr;
    m_storeStatus = nullptr;
    // The new store page is empty, so it has to load again when it is next shown.
    m_storeLoaded = false;
    m_storeTabIndex = -1;

    QListWidget* list = makeList();
    for (int i = 0; i < m_templates.size(); ++i)
        list->addItem(templateTile(m_templates.at(i), i));
    auto* store = new QListWidgetItem(tr("Find More on Mallowyard"));
    store->setData(IndexRole, StoreIndex);
    store->setData(SecondRole, tr("Shop more designs to carve."));
    // Enabled but not selectable: the tile takes clicks, which lead to the store, yet it does not
    // become a selected template.
    store->setFlags(Qt::ItemIsEnabled);
    list->addItem(store);
    m_lists.append(list);
    m_tabs->addTab(list, m_listTitle);

    m_storePage = makeQuorrelTab();
    m_storeTabIndex = m_tabs->addTab(m_storePage, ActionIcons::icon(QStringLiteral(":/Mallowyard")), QString());
    m_tabs->setTabToolTip(m_storeTabIndex, tr("Mallowyard"));

    int show = 0;
    if (wasStore)
        show = m_storeTabIndex;
    else
        for (int i = 0; i < m_tabs->count(); ++i)
            if (i != m_storeTabIndex && m_tabs->tabText(i) == wasText) {
                show = i;
                break;
            }
    m_tabs->setCurrentIndex(show);
    m_tabs->blockSignals(false);
    // The order matters. rebuildChips() may reset m_chipKey, which the filter reads, and
    // tabChanged() sets m_currentList, which the filter needs to move the selection. tabChanged()
    // is called by hand because the signal was blocked above.
    rebuildChips();
    tabChanged(show);
    applyFilter();
}

// Makes one chip for each category in use, with All in front and the user's own templates last if
// there are some. The chip matching m_chipKey stays checked through the rebuild.
void TemplatePickerDialog::rebuildChips()
{
    for (QAbstractButton* chip : m_chips->buttons()) {
        // Deleted at once, unlike the lists in populate(): a chip's click handler switches the tab
        // and filters but does not rebuild the chips.
        m_chips->removeButton(chip);
        delete chip;
    }
    QStringList categories;
    bool anyUser = false;
    for (const TemplateInfo& t : m_templates) {
        anyUser = anyUser || t.isUser;
        // Categories differing only in case share one chip, spelled as first met: Signs and signs
        // give a single Signs. applyFilter() ignores case in the same way, so the chip finds both.
        if (!t.category.isEmpty() && !categories.contains(t.category, Qt::CaseInsensitive))
            categories.append(t.category);
    }
    std::stable_sort(categories.begin(), categories.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<QPair<QString, QString>> chips{{tr("All"), QString()}};
    for (const QString& c : categories)
        chips.append({c, c});
    if (anyUser)
        chips.append({tr("My Templates"), mineKey()});
    bool checked = false;
    for (const auto& [text, key] : chips) {
        auto* chip = new QToolButton(m_chipRow);
        chip->setText(text);
        chip->setCheckable(true);
        chip->setFixedHeight(22);
        chip->setProperty("segment", true);
        chip->setProperty("chipKey", key);
        m_chipLayout->addWidget(chip);
        m_chips->addButton(chip);
        // The key for All is a null string, which Qt treats as equal to an empty one, so a cleared
        // m_chipKey checks All.
        if (key == m_chipKey) {
            chip->setChecked(true);
            checked = true;
        }
        // The key is copied into the handler because the list of chips is gone by the time of a
        // click. Page 0 is the template list, so a chip pressed on the store page also leads back
        // to it.
        connect(chip, &QToolButton::clicked, this, [this, key = key] {
            m_chipKey = key;
            if (m_tabs->currentIndex() != 0)
                m_tabs->setCurrentIndex(0);
            applyFilter();
        });
    }
    // The category filtered by has vanished, for example with its last template, so the filter
    // falls back to All, the first button added.
    if (!checked) {
        m_chipKey.clear();
        m_chips->buttons().first()->setChecked(true);
    }
}

// Hides the tiles that fail the chip or the search text, then updates the store tile and the count
// and makes sure the current tile is a visible template. Tiles are hidden and not removed, so
// their indices stay true.
void TemplatePickerDialog::applyFilter()
{
    if (m_lists.isEmpty())
        return;
    QListWidget* list = m_lists.first();
    const QString query = m_search->text().trimmed();
    QListWidgetItem* store = nullptr;
    int total = 0, shown = 0;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const int i = item->data(IndexRole).toInt();
        if (i == StoreIndex)
            store = item;
        if (i < 0 || i >= m_templates.size())
            continue;
        const TemplateInfo& t = m_templates.at(i);
        bool pass = true;
        if (!m_chipKey.isEmpty())
            pass = m_chipKey == mineKey() ? t.isUser : t.category.compare(m_chipKey, Qt::CaseInsensitive) == 0;
        // Both conditions must hold: the chip passes first, and then the text has to occur in the
        // name or the category. Text of nothing but spaces is trimmed away and filters nothing.
        const bool visible = pass && (query.isEmpty() || t.name.contains(query, Qt::CaseInsensitive) ||
                                      t.category.contains(query, Qt::CaseInsensitive));
        item->setHidden(!visible);
        ++total;
        shown += visible ? 1 : 0;
    }
    if (store) {
        store->setHidden(false);
        // The store tile doubles as the message for an empty result. With 12 templates and a
        // search for owl that finds none, it says that nothing matches owl and the count reads 0
        // of 12. An empty collection keeps the normal wording.
        if (shown > 0 || total == 0) {
            store->setText(tr("Find More on Mallowyard"));
            store->setData(SecondRole, tr("Shop more designs to carve."));
        } else {
            // No chip is checked after showQuorrel() has cleared them all, so the button can be
            // null here.
            QAbstractButton* chip = m_chips->checkedButton();
            store->setText(!query.isEmpty() ? tr("No templates match “%1”").arg(query)
                                            : tr("No %1 templates yet").arg(chip ? chip->text() : QString()));
            store->setData(SecondRole, tr("Try another search, or look for it on Mallowyard."));
        }
    }
    m_count->setText(shown == total ? tr("%1 templates").arg(total) : tr("%1 of %2 templates").arg(shown).arg(total));

    // While the store page is open there is no current list; the tiles are filtered all the same,
    // but the selection is left alone.
    if (list != m_currentList)
        return;
    QListWidgetItem* current = list->currentItem();
    auto isTemplate = [this](QListWidgetItem* item) {
        const int i = item->data(IndexRole).toInt();
        return i >= 0 && i < m_templates.size();
    };
    // A choice that is still visible is kept while the user types. Otherwise the first visible
    // template becomes current, and the list's selection signal brings the details up to date.
    if (current && !current->isHidden() && isTemplate(current))
        return;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!item->isHidden() && isTemplate(item)) {
            list->setCurrentItem(item);
            return;
        }
    }
    // Nothing is left to choose. The current item must go too, because chosen() reads that and not
    // the selection. selectionChanged() is called directly, as clearing an empty selection sends
    // no signal.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    selectionChanged();
}

// Brings the details, buttons, size fields and preview in line with chosen(). It can run twice for
// one change, by signal and by direct call, so it must stay repeatable without side effects.
void TemplatePickerDialog::selectionChanged()
{
    const TemplateInfo t = chosen();
    m_designed->setText(TemplateCatalog::formatSize(t));
    m_bits->setText(t.bits.join(QStringLiteral(", ")));
    m_createButton->setEnabled(!t.name.isEmpty());
    m_previewButton->setEnabled(TemplateCatalog::hasThumbnail(t));
    // Filling the fields must not look like typing; without the flag, followSize() would record
    // the designed width in m_lastWidth and it would then be imposed on the next template.
    m_syncing = true;
    if (t.length > 0 && t.width > 0) {
        // A typed width carries over to the next template, with the height worked out from that
        // one's proportions: a width of 20 on a 10 x 5 design gives 20 x 10.
        const double w = m_lastWidth > 0 ? m_lastWidth : t.length;
        m_widthField->setValue(w);
        m_heightField->setValue(w * t.width / t.length);
        m_widthField->setEnabled(true);
        m_heightField->setEnabled(true);
    } else {
        m_widthField->setEnabled(false);
        m_heightField->setEnabled(false);
    }
    m_syncing = false;
    m_removeButton->setEnabled(TemplateCatalog::canRemove(t));
    updatePreview();
    updateCarveTime();
}

void TemplatePickerDialog::widthEdited(double x)
{
    followSize(true, x);
}

void TemplatePickerDialog::heightEdited(double y)
{
    followSize(false, y);
}

// Keeps the proportions by setting the field that was not edited. For a 12 x 8 design, typing a
// width of 18 sets the height to 8 * 18 / 12 = 12, and typing a height of 4 sets the width to 6.
void TemplatePickerDialog::followSize(bool widthTyped, double value)
{
    // Setting the other field below sends its own valueChanged and comes back here; this check
    // ends the circle.
    if (m_syncing)
        return;
    const TemplateInfo t = chosen();
    // Without both sizes there are no proportions to follow, and one of the divisions below would
    // be by zero.
    if (!(t.length > 0 && t.width > 0))
        return;
    m_syncing = true;
    if (widthTyped)
        m_heightField->setValue(t.width * value / t.length);
    else
        m_widthField->setValue(value * t.length / t.width);
    m_syncing = false;
    // The width after its field's clamping is what carries over.
    m_lastWidth = m_widthField->value();
    updateCarveTime();
}

// Uses the values in the fields, after clamping, so the time belongs to the size on display.
void TemplatePickerDialog::updateCarveTime()
{
    m_carveTime->setText(
        TemplateCatalog::carveTimeText(chosen(), m_quality, m_widthField->value(), m_heightField->value()));
}

void TemplatePickerDialog::tileClicked(QListWidgetItem* item)
{
    if (item && item->data(IndexRole).toInt() == StoreIndex)
        showQuorrel();
}

// Only template tiles accept the dialog. The store tile has a negative index, and its first click
// has already opened the store.
void TemplatePickerDialog::tileDoubleClicked(QListWidgetItem* item)
{
    if (item && item->data(IndexRole).toInt() >= 0)
        accept();
}

// Makes the shown list the current one, or puts the dialog into its state without a choice for the
// store page. Clearing m_currentList is what makes chosen() come back empty there.
void TemplatePickerDialog::tabChanged(int index)
{
    auto* list = qobject_cast<QListWidget*>(m_tabs->widget(index));
    if (list && m_lists.contains(list)) {
        m_currentList = list;
        // A list shown without a current tile starts at its first row; in populate() the filter
        // runs right after this and moves on if that row is hidden.
        if (list->count() > 0 && !list->currentItem())
            list->setCurrentRow(0);
        selectionChanged();
        return;
    }
    m_currentList = nullptr;
    m_removeButton->setEnabled(false);
    m_previewButton->setEnabled(false);
    m_designed->clear();
    m_bits->clear();
    m_carveTime->clear();
    m_createButton->setEnabled(false);
    // The store is loaded on the first visit to each new page. The flag is set before the timer
    // fires, so switching back and forth does not queue a second load, and the zero delay lets the
    // tab change finish first.
    if (index == m_storeTabIndex && m_storePage && !m_storeLoaded) {
        m_storeLoaded = true;
        QTimer::singleShot(0, this, &TemplatePickerDialog::quorrelRefresh);
    }
}

void TemplatePickerDialog::showQuorrel()
{
    if (m_storeTabIndex < 0 || !m_storePage)
        return;
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the chips are cleared. m_chipKey keeps its value, so the filter on the template list
    // stays as it was.
    m_chips->setExclusive(false);
    for (QAbstractButton* chip : m_chips->buttons())
        chip->setChecked(false);
    m_chips->setExclusive(true);
    m_tabs->setCurrentIndex(m_storeTabIndex);
}

// ---- Preview ----

void TemplatePickerDialog::previewPressed()
{
    const QPixmap picture = QPixmap::fromImage(TemplateCatalog::thumbnail(chosen()));
    if (picture.isNull())
        return;
    // Zero stands for fitting the picture to the window; a value above zero is a scale set with
    // the wheel. Opening the preview starts from the fit again.
    m_zoom = 0;
    // The window is built once and then reused. It is not modal, so the user can pick other
    // templates beside it, and selectionChanged() keeps it in step through updatePreview().
    if (!m_preview) {
        m_preview = new QDialog(this);
        m_preview->setObjectName(QStringLiteral("TemplatePreview"));
        m_preview->setWindowTitle(tr("Template Preview"));
        m_preview->setModal(false);
        auto* layout = new QVBoxLayout(m_preview);
        m_previewScroll = new QScrollArea(m_preview);
        m_previewScroll->setWidgetResizable(true);
        m_previewScroll->setAlignment(Qt::AlignCenter);
        m_previewScroll->viewport()->installEventFilter(this);
        m_previewScroll->viewport()->setCursor(Qt::OpenHandCursor);
        m_previewPicture = new QLabel;
        m_previewPicture->setAlignment(Qt::AlignCenter);
        m_previewPicture->setMinimumSize(320, 240);
        // The label's size hint would otherwise follow its pixmap and take part in the layout;
        // with Ignored, the scroll area or updatePreview() sets the size.
        m_previewPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_previewScroll->setWidget(m_previewPicture);
        layout->addWidget(m_previewScroll, 1);
        m_previewCaption = new QLabel(m_preview);
        m_previewCaption->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_previewCaption);
        auto* close = new QDialogButtonBox(QDialogButtonBox::Close, m_preview);
        connect(close, &QDialogButtonBox::rejected, m_preview, &QDialog::close);
        layout->addWidget(close);
        // The first size allows for the margins, caption and button around the picture: 800 x 600
        // opens at 848 x 720, and a small one at 680 x 520.
        m_preview->resize(std::max(picture.width(), 632) + 48, std::max(picture.height(), 400) + 120);
        m_preview->installEventFilter(this);
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    // Drawn after show(), since the fit is taken from the viewport's size, which the layout
    // settles when the window appears.
    updatePreview();
}

// Redraws the preview for the current template at the current zoom. It does nothing until the
// preview was first opened, so selectionChanged() can call it freely.
void TemplatePickerDialog::updatePreview()
{
    if (!m_preview)
        return;
    const TemplateInfo t = chosen();
    const QPixmap picture = QPixmap::fromImage(TemplateCatalog::thumbnail(t));
    if (picture.isNull()) {
        m_previewPicture->setPixmap(QPixmap());
        m_previewPicture->setText(tr("No preview for this template."));
        m_previewCaption->clear();
        return;
    }
    QSize target;
    // When fitting, the scroll area sizes the label and no bars are needed. With a zoom the label
    // keeps its own size and can be scrolled: 400 x 300 at 1.5 becomes 600 x 450.
    if (m_zoom <= 0) {
        m_previewScroll->setWidgetResizable(true);
        target = picture.size().scaled(m_previewScroll->viewport()->size(), Qt::KeepAspectRatio);
    } else {
        m_previewScroll->setWidgetResizable(false);
        target = QSize(int(std::lround(picture.width() * m_zoom)), int(std::lround(picture.height() * m_zoom)));
    }
    // Fitting into a viewport without a usable size, or a very small scale, can round a side to 0;
    // the picture's own size is used then.
    if (target.width() < 1 || target.height() < 1)
        target = picture.size();
    m_previewPicture->setPixmap(picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_previewPicture->resize(target);
    QStringList caption{t.name};
    const QString size = TemplateCatalog::formatSize(t);
    if (!size.isEmpty())
        caption << size;
    if (!t.bits.isEmpty())
        caption << tr("Bits: %1").arg(t.bits.join(QStringLiteral(", ")));
    m_previewCaption->setText(caption.join(QStringLiteral("   •   ")));
}

double TemplatePickerDialog::currentFitScale() const
{
    if (!m_preview)
        return 1.0;
    const QImage picture = TemplateCatalog::thumbnail(chosen());
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return 1.0;
    const QSize view = m_previewScroll->viewport()->size();
    return std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height());
}

// populate() clears m_lists before the old lists are deleted, so late events from those are not
// taken for a live list's.
bool TemplatePickerDialog::isTemplateList(QObject* object) const
{
    for (QListWidget* list : m_lists)
        if (list->viewport() == object)
            return true;
    return false;
}

// One filter serves three sources: the template lists' viewports, for refitting the grid; the
// preview window, for refitting the picture; and the preview's viewport, for dragging and zooming.
// Resizes are passed on, while the mouse and wheel events used here stop with a true return.
bool TemplatePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && isTemplateList(watched)) {
        // The viewport's parent is the list itself, which isTemplateList() has just confirmed, so
        // the cast holds.
        fitGrid(static_cast<QListWidget*>(static_cast<QWidget*>(watched)->parentWidget()));
        return QDialog::eventFilter(watched, event);
    }
    if (m_preview && watched == m_preview && event->type() == QEvent::Resize) {
        updatePreview();
        return QDialog::eventFilter(watched, event);
    }
    if (!m_previewScroll || watched != m_previewScroll->viewport())
        return QDialog::eventFilter(watched, event);
    QScrollBar* h = m_previewScroll->horizontalScrollBar();
    QScrollBar* v = m_previewScroll->verticalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // The last position is kept so that each move scrolls by the step since the one before it.
        m_dragging = true;
        m_lastDrag = e->position().toPoint();
        m_previewScroll->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            break;
        m_dragging = false;
        m_previewScroll->viewport()->setCursor(Qt::OpenHandCursor);
        return true;
    case QEvent::MouseMove: {
        if (!m_dragging)
            break;
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The picture follows the hand, so the bars go the other way: moving 10 pixels to the
        // right lowers the horizontal value by 10.
        h->setValue(h->value() + (m_lastDrag.x() - p.x()));
        v->setValue(v->value() + (m_lastDrag.y() - p.y()));
        m_lastDrag = p;
        return true;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const int delta = e->angleDelta().y();
        if (delta == 0)
            return true;
        // In the fitted state there is no stored scale, so the one on display is worked out as the
        // starting point.
        const double old = m_zoom > 0 ? m_zoom : currentFitScale();
        // The factor for zooming out is 1 / 1.15, so one step in and one step out end at the same
        // scale, apart from the limits of 0.05 and 4.
        const double next = std::clamp(delta > 0 ? old * 1.15 : old * 0.8695652173913044, 0.05, 4.0);
        const QPointF cursor = e->position();
        // The picture point under the cursor is computed at the old scale and put back under it at
        // the new one. With the bar at 150, the cursor at 50 and a scale of 1 the point is 200; at
        // 1.15 it lies at 230, so the bar goes to 180.
        const QPointF point((h->value() + cursor.x()) / old, (v->value() + cursor.y()) / old);
        m_zoom = next;
        // Must come before the bars are set: it resizes the label and with it their range, and a
        // value beyond the old range would be cut off.
        updatePreview();
        h->setValue(int(point.x() * next - cursor.x() + 0.5));
        v->setValue(int(point.y() * next - cursor.y() + 0.5));
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Managing templates ----

void TemplatePickerDialog::selectTemplate(QString TemplateInfo::*path, const QString& value)
{
    // The member pointer tells which path field to compare, and the first match wins. If nothing
    // matches, the selection stays as it is.
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        auto* list = qobject_cast<QListWidget*>(m_tabs->widget(tab));
        if (!list || !m_lists.contains(list))
            continue;
        for (int row = 0; row < list->count(); ++row) {
            const int i = list->item(row)->data(IndexRole).toInt();
            if (i >= 0 && i < m_templates.size() && m_templates.at(i).*path == value) {
                // The tab comes first, because tabChanged() makes its list the current one and
                // chosen() reads from that.
                m_tabs->setCurrentIndex(tab);
                list->setCurrentRow(row);
                selectionChanged();
                return;
            }
        }
    }
}

// Asks, deletes the files, drops the entry from m_templates and rebuilds the tiles. The local copy
// of the template stays valid after its entry is gone, which the comparison below relies on.
void TemplatePickerDialog::removePressed()
{
    const TemplateInfo t = chosen();
    if (t.name.isEmpty())
        return;
    Prompts& prompts = Prompts::instance();
    const QString title = tr("Remove Template");
    if (!TemplateCatalog::canRemove(t)) {
        prompts.box(Prompts::Kind::Information, this, title, tr("\"%1\" cannot be removed.").arg(t.name), {tr("OK")});
        return;
    }
    const int answer = prompts.box(Prompts::Kind::Warning, this, title,
                                   tr("Remove the template \"%1\" permanently?\n\nIts project, manifest and picture "
                                      "are deleted from disk. This cannot be undone.")
                                       .arg(t.name),
                                   {tr("Yes"), tr("Cancel")}, 1, 1);
    // Only answer 0, the position of Yes in the list of buttons, goes on to delete.
    if (answer != 0)
        return;
    if (!TemplateCatalog::remove(t)) {
        prompts.box(Prompts::Kind::Warning, this, title,
                    tr("\"%1\" could not be removed. Check that the files are not read-only or open elsewhere.")
                        .arg(t.name),
                    {tr("OK")});
        return;
    }
    // The gallery reads this flag after the picker closes, even if it was cancelled, and scans the
    // catalogue again.
    catalogueChanged = true;
    // The row is noted before populate() replaces the list, so that the selection can return to
    // the same place.
    const int row = m_currentList ? m_currentList->currentRow() : 0;
    for (int i = 0; i < m_templates.size(); ++i) {
        const TemplateInfo& e = m_templates.at(i);
        // All three paths are compared because a template may have some of them empty; one alone
        // could match a different entry.
        if (e.projectPath == t.projectPath && e.packedPath == t.packedPath && e.manifestPath == t.manifestPath) {
            m_templates.removeAt(i);
            break;
        }
    }
    populate();
    // With no template left there is nothing to choose, so the picker closes as cancelled.
    if (m_templates.isEmpty()) {
        reject();
        return;
    }
    if (m_currentList && m_currentList->count() > 0)
        m_currentList->setCurrentRow(std::min(std::max(row, 0), m_currentList->count() - 1));
    selectionChanged();
}

// Imports a file into the catalogue and selects it. If the user cancels, or the import fails with
// a message, the list is not changed.
void TemplatePickerDialog::addPressed()
{
    TykSettings settings;
    const QString file = Prompts::instance().openFileName(this, tr("Add Template"),
                                                          settings.getLastDir(TykSettings::Project),
                                                          tr("Templates (*.%1)").arg(QStringLiteral("tvt")));
    if (file.isEmpty())
        return;
    QString installed, error;
    if (!TemplateCatalog::importFile(file, &installed, error)) {
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Add Template"), error, {tr("OK")});
        return;
    }
    catalogueChanged = true;
    // The list is replaced by a whole scan, so from here on it is no longer limited to the
    // templates the picker was opened with. The new entry is found by its installed path, since
    // its position is not known.
    m_templates = TemplateCatalog::scan();
    populate();
    selectTemplate(&TemplateInfo::packedPath, installed);
}

void TemplatePickerDialog::exportPressed()
{
    const TemplateInfo t = chosen();
    if (t.name.isEmpty())
        return;
    TykSettings settings;
    // The proposed file name is made from the template's name by templateSlug() and placed in the
    // last project folder.
    const QString suggested =
        QDir(settings.getLastDir(TykSettings::Project)).filePath(templateSlug(t.name) + QStringLiteral(".tvt"));
    const QString file =
        Prompts::instance().saveFileName(this, tr("Export Template"), suggested, tr("Templates (*.tvt)"));
    if (file.isEmpty())
        return;
    QString error;
    if (TemplateCatalog::exportFile(t, file, error))
        Prompts::instance().box(Prompts::Kind::Information, this, tr("Export Template"),
                                tr("\"%1\" was written to\n%2").arg(t.name, QDir::toNativeSeparators(file)),
                                {tr("OK")});
    else
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Export Template"), error, {tr("OK")});
}

// Collects the project as bytes in memory and hands them to the hook with the picture and the
// template's data. Without a hook or a choice it does nothing.
void TemplatePickerDialog::publishPressed()
{
    const TemplateInfo t = chosen();
    TemplatePublishHook* hook = TemplatePublishHook::instance();
    if (t.name.isEmpty() || !hook)
        return;
    // The project goes up from memory: a file in the shared temporary folder
    // has a name another user could plant a link on.
    QByteArray bytes;
    // A packed template has its board read out and written again as project bytes, while an
    // ordinary one is sent as its file stands. The packed path comes first if both are set.
    if (!t.packedPath.isEmpty()) {
        Board* loaded = nullptr;
        QString error;
        if (TemplateCatalog::readFile(t.packedPath, nullptr, nullptr, &loaded, error) && loaded) {
            // readFile() hands over a raw pointer, and the unique_ptr frees the board at the end
            // of this block.
            std::unique_ptr<Board> board(loaded);
            ProjectFile::toBytes(*board, bytes, &error, 0);
        }
    } else if (!t.projectPath.isEmpty()) {
        QFile file(t.projectPath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // An unreadable pack, a file that does not open and a template with neither path all end here
    // with nothing to send.
    if (bytes.isEmpty()) {
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Publish Template"),
                                tr("\"%1\" could not be packed for upload.").arg(t.name), {tr("OK")});
        return;
    }
    hook->publish(this, bytes, TemplateCatalog::thumbnail(t), t);
}

void TemplatePickerDialog::listContextMenu(const QPoint& point)
{
    auto* list = qobject_cast<QListWidget*>(sender());
    if (!list)
        return;
    QListWidgetItem* item = list->itemAt(point);
    if (!item)
        return;
    // The clicked tile becomes current first, because the menu's actions take no argument and work
    // on chosen(). On the store tile the choice is empty, so no menu appears.
    list->setCurrentItem(item);
    const TemplateInfo t = chosen();
    if (t.name.isEmpty())
        return;
    BitDialogResources::load();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TemplateMenu"));
    menu.addAction(ActionIcons::icon(QStringLiteral(":/Open")), tr("Create from This Template"), this,
                   &QDialog::accept);
    menu.addSeparator();
    menu.addAction(tr("Preview…"), this, &TemplatePickerDialog::previewPressed)
        ->setEnabled(TemplateCatalog::hasThumbnail(t));
    menu.addAction(ActionIcons::icon(QStringLiteral(":/Export")), tr("Export…"), this,
                   &TemplatePickerDialog::exportPressed)
        ->setEnabled(t.generator.isEmpty());
    menu.addAction(ActionIcons::icon(QStringLiteral(":/Mallowyard")), tr("Publish to Mallowyard…"), this,
                   &TemplatePickerDialog::publishPressed)
        ->setEnabled(t.generator.isEmpty() && TemplatePublishHook::instance());
    menu.addSeparator();
    menu.addAction(ActionIcons::icon(QStringLiteral(":/Delete")), tr("Remove…"), this,
                   &TemplatePickerDialog::removePressed)
        ->setEnabled(TemplateCatalog::canRemove(t));
    // exec() returns after the chosen action has run. Remove rebuilds the lists through
    // populate(), so list and item must not be used after this line.
    menu.exec(list->viewport()->mapToGlobal(point));
}
