// The text dialog's font list: every scalable family with a sample picture,
// the recent families on top, the commercial-safe mark, the text filter and
// the filter menu with its eight categories.
#include "text/TextDialog.h"

#include "core/FontInstaller.h"
#include "core/TykSettings.h"
#include "text/FontCategories.h"
#include "text/FontListDelegate.h"
#include "text/FontListItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimerEvent>
#include <QWidgetAction>

namespace {

// Fills the font list once and then works on the rows in place: item roles hold the recent,
// commercial and category state, and hiding rows does the filtering. Choosing a row replaces
// currentFont and redraws the preview. Changes that alter the list follow one order: sort, move
// the recent families to the top, then filter, since the filter relies on the recent marks.
// Samples are drawn in small slices by a zero-interval timer that filtering and scrolling restart.
// While listBusy is set, row changes made by the code itself do not count as the user's choice.
const char* const RecentFontsKey = "text/recentFonts";
constexpr int RecentFontsMax = 12;

// A function-local static, so it exists from the first use and is shared by all dialogs; returning
// a reference lets the setter assign through it.
std::function<bool(QWidget*)>& fontBrowser()
{
    static std::function<bool(QWidget*)> browser;
    return browser;
}

// Returns a snapshot of pointers, so a caller can reorder rows while looping over it.
QList<FontListItem*> items(const QListWidget* list)
{
    QList<FontListItem*> all;
    for (int row = 0; row < list->count(); ++row)
        if (auto* item = dynamic_cast<FontListItem*>(list->item(row)))
            all.append(item);
    return all;
}

} // namespace

// Set this before a dialog is built: the button's enabled state is read once, in _buildFontList.
// An empty function counts as no browser.
void TextDialog::setFontBrowser(std::function<bool(QWidget*)> browser)
{
    fontBrowser() = std::move(browser);
}

void TextDialog::_buildFontList()
{
    QListWidget* list = ui.fontList;
    // 1, 2.
    list->setIconSize(FontListItem::iconSize);
    // Rows are added before sorting is switched on, so the list is sorted once rather than at each
    // insertion.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family))
            new FontListItem(list, family);
    // 3.
    list->setSortingEnabled(true);
    // setItemDelegate() does not take ownership; the list as parent deletes the delegate.
    list->setItemDelegate(new FontListDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    // 4.
    connect(list, &QListWidget::currentItemChanged, this, &TextDialog::_fontListCurrentChanged);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _startIconTimer(); });
    // 5.
    categoryFilter = -1;
    commercialOnly = fontsClassified = categoryIconsBuilt = false;
    _buildFontFilterMenu();
    // 6.
    moreFontsButton = new QPushButton(QStringLiteral("Get More Fonts\u2026"), ui.fontGroupBox);
    moreFontsButton->setObjectName(QStringLiteral("moreFontsButton"));
    moreFontsButton->setEnabled(bool(fontBrowser()));
    ui.fontLayout->addWidget(moreFontsButton);
    connect(moreFontsButton, &QPushButton::clicked, this, [this] {
        // The browser is looked up again at click time because it is global and may have been
        // replaced since the button was built.
        if (fontBrowser() && fontBrowser()(this))
            _refreshFontList();
    });
    // 7.
    _promoteRecentFonts();
}

// Looks at the list's rows, hidden ones included, so a family that is installed but not smoothly
// scalable counts as missing.
bool TextDialog::fontExist(const QFont& font) const
{
    for (int row = 0; row < ui.fontList->count(); ++row)
        if (ui.fontList->item(row)->text().compare(font.family(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TextDialog::_refreshFontList()
{
    QListWidget* list = ui.fontList;
    QSet<QString> listed;
    for (int row = 0; row < list->count(); ++row)
        listed.insert(list->item(row)->text());
    // With sorting off, new rows are appended without a search for their sorted place; switching
    // it on again below sorts them in.
    list->setSortingEnabled(false);
    QStringList added;
    for (const QString& family : QFontDatabase::families())
        if (!listed.contains(family) && QFontDatabase::isSmoothlyScalable(family)) {
            new FontListItem(list, family);
            listed.insert(family);
            added.append(family);
        }
    list->setSortingEnabled(true);
    // Each save puts its family in front, so going backwards keeps the order: for A, B, C the
    // saves run C, B, A and the recent list starts A, B, C. If more than RecentFontsMax were
    // added, the first twelve stay.
    for (qsizetype i = added.size() - 1; i >= 0; --i)
        _saveRecentFont(added[i]);
    if (!added.isEmpty()) {
        // The new rows have not been classified yet. Without an active category the work waits
        // until one is chosen.
        fontsClassified = false;
        if (categoryFilter >= 0)
            _classifyFonts();
        _promoteRecentFonts();
        _applyFontFilter();
        _startIconTimer();
    }
}

void TextDialog::_showCurrentFont()
{
    QListWidgetItem* item = ui.fontList->currentItem();
    if (item && !item->isHidden())
        ui.fontList->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

// Reached from both the current-row change and the click. Whichever comes second finds the family
// already equal and does nothing, so one choice updates the preview once.
void TextDialog::_applyFontFromList(QListWidgetItem* item)
{
    if (!item || listBusy)
        return;
    const QFont font(item->text());
    if (font.family() != currentFont.family()) {
        currentFont = font;
        // Row changes that happen during setFont() come back to this method and are dropped by the
        // check at the top.
        listBusy = true;
        setFont(currentFont);
        listBusy = false;
        updatePreview();
    }
}

void TextDialog::_fontListCurrentChanged(QListWidgetItem* current, QListWidgetItem*)
{
    _applyFontFromList(current);
}

void TextDialog::on_fontList_itemClicked(QListWidgetItem* item)
{
    // A click on the row that is already current emits no currentItemChanged, so this path applies
    // a row that became current while listBusy was set.
    _applyFontFromList(item);
}

// ---- Recent fonts ----

QStringList TextDialog::recentFonts()
{
    return TykSettings().value(QLatin1String(RecentFontsKey)).toStringList();
}

void TextDialog::_saveRecentFont(const QString& family)
{
    if (family.isEmpty())
        return;
    TykSettings settings;
    QStringList recent = settings.value(QLatin1String(RecentFontsKey)).toStringList();
    // Removing the family first moves a repeated one to the front instead of listing it twice.
    recent.removeAll(family);
    recent.prepend(family);
    while (recent.size() > RecentFontsMax)
        recent.removeLast();
    settings.setValue(QLatin1String(RecentFontsKey), recent);
}

// Can be run repeatedly: it clears the old marks, restores alphabetical order and then lifts the
// recent families again.
void TextDialog::_promoteRecentFonts()
{
    QListWidget* list = ui.fontList;
    // takeItem() on the current row makes another row current, which would otherwise change the
    // user's font.
    listBusy = true;
    const QStringList recent = recentFonts();
    QListWidgetItem* current = list->currentItem();
    // An earlier promotion left sorting off and rows out of order; switching it on sorts the whole
    // list again.
    list->setSortingEnabled(true);
    const QString note = QStringLiteral("Commercial-safe (OFL / Apache licence): OK to use on carvings you sell");
    for (FontListItem* item : items(list)) {
        item->setData(FontListItem::RecentRole, false);
        const bool safe = FontInstaller::isCommercialSafe(item->text());
        item->setData(FontListItem::CommercialRole, safe);
        item->setToolTip(safe ? note : QString());
    }
    if (!recent.isEmpty()) {
        // In a sorted list insertItem() ignores the requested row and puts the item in its sorted
        // place, so sorting stays off from here on.
        list->setSortingEnabled(false);
        // Oldest first, each inserted at row 0, so the newest ends on top: for recent A, B, C the
        // insertions run C, B, A. Families without a row are skipped.
        for (qsizetype i = recent.size() - 1; i >= 0; --i) {
            const QList<QListWidgetItem*> found = list->findItems(recent[i], Qt::MatchFixedString);
            if (found.isEmpty())
                continue;
            QListWidgetItem* item = found.first();
            const bool wasCurrent = item == list->currentItem();
            list->takeItem(list->row(item));
            list->insertItem(0, item);
            if (wasCurrent)
                list->setCurrentItem(item);
            item->setData(FontListItem::RecentRole, true);
            const QString old = item->toolTip();
            item->setToolTip(old.isEmpty() ? QStringLiteral("Recently used")
                                           : QStringLiteral("Recently used\n") + old);
        }
    }
    if (current && list->row(current) >= 0)
        list->setCurrentItem(current);
    if (!list->currentItem())
        list->scrollToTop();
    listBusy = false;
}

// ---- Filters ----

void TextDialog::on_fontFilterLineEdit_textChanged(const QString& text)
{
    QLineEdit* field = ui.fontFilterLineEdit;
    field->setStyleSheet(QString());
    if (text.isEmpty()) {
        // Putting the placeholder back would emit textChanged and enter this slot again. It is
        // left selected so that the next typed character replaces all of it.
        const QSignalBlocker block(field);
        field->setText(s_defaultFilterText);
        field->selectAll();
    }
    _applyFontFilter();
}

void TextDialog::on_fontFilterLineEdit_selectionChanged()
{
    QLineEdit* field = ui.fontFilterLineEdit;
    // The placeholder can only be selected as a whole, so a click or drag inside it cannot leave
    // the user typing into the middle of it.
    if (field->text() == s_defaultFilterText && field->selectedText() != s_defaultFilterText) {
        const QSignalBlocker block(field);
        field->selectAll();
    }
}

void TextDialog::on_fontFilterLineEdit_returnPressed()
{
    ui.textBox->setFocus();
}

// The text filter applies to every row, but recent families are exempt from the category and
// commercial filters. With category 2 chosen, a recent font of category 5 stays visible as long as
// its name matches the text.
void TextDialog::_applyFontFilter()
{
    listBusy = true;
    const QString text = ui.fontFilterLineEdit->text();
    const QString filter = text == s_defaultFilterText ? QString() : text;
    const QList<FontListItem*> all = items(ui.fontList);
    for (FontListItem* item : all) {
        bool shown = filter.isEmpty() || item->text().contains(filter, Qt::CaseInsensitive);
        const bool recent = item->data(FontListItem::RecentRole).toBool();
        if (shown && categoryFilter >= 0 && !recent)
            shown = item->data(FontListItem::CategoryRole).toInt() == categoryFilter;
        if (shown && commercialOnly && !recent)
            shown = FontInstaller::isCommercialSafe(item->text());
        item->setHidden(!shown);
    }
    // With just the text filter in use, the selected font stays visible even if its name does not
    // match.
    if (categoryFilter < 0 && !commercialOnly)
        for (QListWidgetItem* item : ui.fontList->selectedItems())
            item->setHidden(false);
    // Hiding rows changes which recent row is the last visible one, so the mark is set anew on
    // each run. With recents A, B, C and C hidden, B gets it. This relies on the recent rows being
    // in list order and must follow the unhiding above.
    FontListItem* lastRecent = nullptr;
    for (FontListItem* item : all) {
        item->setData(FontListItem::LastRecentRole, false);
        if (item->data(FontListItem::RecentRole).toBool() && !item->isHidden())
            lastRecent = item;
    }
    if (lastRecent)
        lastRecent->setData(FontListItem::LastRecentRole, true);
    listBusy = false;
    _startIconTimer();
}

void TextDialog::_buildFontFilterMenu()
{
    fontFilterMenu = new QMenu(ui.fontFilterButton);
    auto* action = new QWidgetAction(fontFilterMenu);
    auto* panel = new QWidget(fontFilterMenu);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    // 1.
    commercialCheck = new QCheckBox(QStringLiteral("Commercial-safe fonts only (\u2713)"), panel);
    commercialCheck->setToolTip(QStringLiteral(
        "Show only fonts cleared for selling carved products\n(the bundled + downloaded OFL / Apache fonts)."));
    commercialCheck->setChecked(commercialOnly);
    connect(commercialCheck, &QCheckBox::toggled, this, [this](bool on) { _setCommercialOnly(on); });
    layout->addWidget(commercialCheck);
    // 2.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    const QStringList& names = FontCategories::names();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QToolButton(panel);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(names[i]);
        button->setIconSize(QSize(56, 56));
        button->setText(QStringLiteral("M"));
        // Four buttons to a row: index 6 goes to row 1, column 2.
        grid->addWidget(button, i / 4, i % 4);
        categoryButtons.append(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            _chooseCategory(i);
            // A click on a widget inside a QWidgetAction does not close the menu by itself.
            fontFilterMenu->close();
        });
    }
    layout->addLayout(grid);
    action->setDefaultWidget(panel);
    fontFilterMenu->addAction(action);
    ui.fontFilterButton->setMenu(fontFilterMenu);
    // 3.
    _buildCategoryIcons();
    connect(fontFilterMenu, &QMenu::aboutToShow, this, &TextDialog::_updateFontFilterChecks);
}

void TextDialog::_chooseCategory(int category)
{
    // Choosing the active category again switches it off: with 3 active, 3 gives -1 and 5 gives 5.
    categoryFilter = categoryFilter == category ? -1 : category;
    if (categoryFilter >= 0)
        _classifyFonts();
    // The clicked button has already toggled itself, and the previously chosen one is still
    // checked; this leaves at most one checked.
    _updateFontFilterChecks();
    _applyFontFilter();
}

void TextDialog::_setCommercialOnly(bool on)
{
    commercialOnly = on;
    if (commercialCheck && commercialCheck->isChecked() != on) {
        // When called from code the check box has to follow, but its toggled signal would call
        // this method a second time.
        const QSignalBlocker block(commercialCheck);
        commercialCheck->setChecked(on);
    }
    _applyFontFilter();
}

void TextDialog::_updateFontFilterChecks()
{
    for (int i = 0; i < categoryButtons.size(); ++i)
        categoryButtons[i]->setChecked(i == categoryFilter);
}

void TextDialog::_buildCategoryIcons()
{
    if (categoryIconsBuilt)
        return;
    categoryIconsBuilt = true;
    const QColor colour = palette().color(QPalette::WindowText);
    const QStringList& icons = FontCategories::iconResources();
    for (int i = 0; i < categoryButtons.size() && i < icons.size(); ++i) {
        const QPixmap source(icons[i]);
        if (source.isNull())
            continue;
        QPixmap tinted(source.size());
        tinted.fill(Qt::transparent);
        QPainter painter(&tinted);
        painter.drawPixmap(0, 0, source);
        // SourceIn keeps the alpha of the drawn picture and replaces its colour, so the shape
        // takes on the palette's text colour. The pixmap must start transparent, as a new one has
        // undefined content.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), colour);
        painter.end();
        categoryButtons[i]->setIcon(QIcon(tinted));
        categoryButtons[i]->setText(QString());
        categoryButtons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

void TextDialog::_classifyFonts()
{
    // Classification is put off until a category is first used; _refreshFontList clears the flag
    // when families are added.
    if (fontsClassified)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (FontListItem* item : items(ui.fontList))
        item->setData(FontListItem::CategoryRole, _fontCategory(item->text()));
    QApplication::restoreOverrideCursor();
    fontsClassified = true;
}

int TextDialog::_fontCategory(const QString& family)
{
    return FontCategories::category(family);
}

int TextDialog::_fontCatFromTable(const QString& family)
{
    return FontCategories::fromTable(family);
}

// ---- Sample pictures ----

void TextDialog::_startIconTimer()
{
    // Zero means that no timer is running, so repeated calls keep the one timer. An interval of 0
    // fires whenever the event loop has no other events waiting.
    if (!iconTimerId)
        iconTimerId = startTimer(0);
}

void TextDialog::refreshFontIcons()
{
    if (!ui.fontList)
        return;
    // The shared colour and default icon are renewed before any item is queued for redrawing.
    FontListItem::iconPalBase = QColor();
    FontListItem::defaultIcon = QIcon();
    FontListItem::genDefaultIcon();
    for (FontListItem* item : items(ui.fontList))
        item->queueIcon();
    // In a hidden dialog the queued items wait until something else starts the timer.
    if (QDialog::isVisible())
        _startIconTimer();
}

// Draws samples for about budgetMs, visible rows first and then the shared queue. Returns true
// while there may be more to do, and false once doWork() reports nothing left.
bool TextDialog::_iconTick(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    QListWidget* list = ui.fontList;
    const QListWidgetItem* top = list->itemAt(1, 1);
    const int viewHeight = list->viewport()->height();
    // Starts at the row in the top left corner of the view, or at row 0 if no item is there.
    for (int row = top ? list->row(top) : 0; row < list->count(); ++row) {
        auto* item = dynamic_cast<FontListItem*>(list->item(row));
        if (!item || item->isHidden())
            continue;
        if (list->visualItemRect(item).top() > viewHeight)
            break;
        if (item->showsDefaultIcon()) {
            // Taken out of the queue because it is drawn right here; otherwise the second phase
            // would draw it again.
            FontListItem::_toDoList.removeAll(item);
            item->genIcon();
        }
        // Checked after each row, so at least one is handled and the budget can be overrun by one
        // sample: with 19 ms and 8 ms per sample, it stops after the third, at 24 ms.
        if (clock.elapsed() > budgetMs)
            return true;
    }
    while (clock.elapsed() <= budgetMs)
        if (!FontListItem::doWork())
            return false;
    return true;
}

void TextDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != iconTimerId || iconTimerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    if (!_iconTick()) {
        // An idle zero-interval timer would keep the processor busy. Resetting the id lets
        // _startIconTimer create a new one.
        killTimer(iconTimerId);
        iconTimerId = 0;
    }
}
