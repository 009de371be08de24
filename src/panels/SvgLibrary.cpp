// The SVG library panel: lazy loading of its branches, the search, placing,
// the recent drawings and the menu of the user's own SVGs.
#include "panels/SvgLibrary.h"

#include "core/dialogs/Prompts.h"
#include "editor/DropImport.h"
#include "panels/SvgLibraryHost.h"
#include "panels/SvgTree.h"
#include "widgets/HbTheme.h"
#include "widgets/RecentItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <deque>
#include <utility>

namespace {

// The same kind string is used to add, load, rename and remove entries in RecentItems, so changing
// it in one place would split the list.
const QString RecentKind = QStringLiteral("svg");
// A first loading of the collections that found the panel busy is tried
// again after this many milliseconds: it is asked for only once a run.
constexpr int CollectionsRetryMs = 250;

// A plain pointer that this code never deletes. It may be null, and onPlaceItem then reports the
// drawing as not placed.
SvgLibraryHost* g_host = nullptr;

// An item without a stored kind reads as 0, which is CollectionBranch and not SvgItem (1), so
// untagged rows are turned away as well as a null item.
bool isSvgItem(const QTreeWidgetItem* item)
{
    return item && item->data(0, SvgLibrary::KindRole).toInt() == SvgLibrary::SvgItem;
}

// The user's own SVG behind an item, as a plain file (no link) in the folder;
// empty when the item is none or its file is gone.
QString userFileOf(const QTreeWidgetItem* item)
{
    if (!isSvgItem(item))
        return {};
    const QString id = item->data(0, SvgLibrary::IdRole).toString();
    if (!isUserSvgId(id))
        return {};
    const QString path = SvgCatalog::userFilePath(id);
    // The disk is asked on every call, so a file removed after the tree was filled no longer gets
    // a menu. isFile() follows links, which is why the link test stands beside it.
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && !info.isSymLink() ? path : QString();
}

} // namespace

void SvgLibraryHost::setInstance(SvgLibraryHost* host)
{
    g_host = host;
}

SvgLibraryHost* SvgLibraryHost::instance()
{
    return g_host;
}

// Points to the panel constructed last, as each constructor overwrites it.
SvgLibrary* SvgLibrary::_self = nullptr;

SvgLibrary::SvgLibrary(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("svgSearch"));
    _search->setPlaceholderText(tr("Search SVGs…"));
    _search->setClearButtonEnabled(true);
    layout->addWidget(_search);

    _tree = new SvgTree(this);
    _tree->setObjectName(QStringLiteral("svgTree"));
    _tree->setColumnCount(1);
    _tree->setHeaderHidden(true);
    _tree->setRootIsDecorated(true);
    // Rows differ in height: online thumbnails are asked for at 64 pixels and the user's own at
    // 96, while branch rows have no picture. The icon size of 96 leaves room for both.
    _tree->setUniformRowHeights(false);
    _tree->setIconSize(QSize(UserThumb, UserThumb));
    _tree->setSelectionMode(QAbstractItemView::SingleSelection);
    _tree->setDragEnabled(true);
    _tree->setDragDropMode(QAbstractItemView::DragOnly);
    // Without this policy the tree would not emit customContextMenuRequested, and onContextMenu
    // would never run.
    _tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(_tree, 1);

    _placeButton = new QPushButton(tr("Place on board"), this);
    _placeButton->setObjectName(QStringLiteral("svgPlace"));
    layout->addWidget(_placeButton);

    connect(_tree, &QTreeWidget::itemExpanded, this, &SvgLibrary::onItemExpanded);
    connect(_tree, &QTreeWidget::itemDoubleClicked, this, &SvgLibrary::onItemActivated);
    connect(_tree, &QWidget::customContextMenuRequested, this, &SvgLibrary::onContextMenu);
    connect(_search, &QLineEdit::returnPressed, this, &SvgLibrary::onSearchReturn);
    connect(_placeButton, &QPushButton::clicked, this, &SvgLibrary::onPlaceClicked);
    _self = this;
}

SvgLibrary::~SvgLibrary()
{
    // Only the panel still registered clears the pointer, so destroying an older panel leaves a
    // newer one in place.
    if (_self == this)
        _self = nullptr;
}

void SvgLibrary::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes each time the tab is shown again; the flag lets only the first one start
    // the loading.
    if (_started)
        return;
    _started = true;
    // The loading waits on the network, so it is put off until the show event has been handled.
    // The timer is tied to this panel and does not fire once the panel is gone.
    QTimer::singleShot(0, this, &SvgLibrary::loadCollections);
}

QPixmap SvgLibrary::themeTinted(const QPixmap& pixmap)
{
    return SvgCatalog::tintMonochrome(pixmap, QColor(HbTheme::fieldText()));
}

QTreeWidgetItem* SvgLibrary::addSvgItem(QTreeWidgetItem* parent, const SvgCatalog::Item& record)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, record.name);
    item->setToolTip(0, record.name);
    if (!record.thumb.isNull()) {
        // The picture is kept untinted beside the tinted icon, so that retintForTheme can start
        // from the original colours after a theme change.
        item->setData(0, ThumbRole, record.thumb);
        item->setIcon(0, QIcon(themeTinted(record.thumb)));
    }
    item->setData(0, KindRole, int(SvgItem));
    item->setData(0, IdRole, record.id);
    // Only SVG rows get the drag flag; the branches and the "Loading…" row are made without it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    return item;
}

// Gives an unloaded branch a child, so that the tree shows it as expandable and itemExpanded can
// start the real loading. The row has its own kind and cannot be selected, so it is never taken
// for a drawing.
void SvgLibrary::addLoadingChild(QTreeWidgetItem* branch)
{
    auto* loading = new QTreeWidgetItem(branch);
    loading->setText(0, tr("Loading…"));
    loading->setData(0, KindRole, int(LoadingItem));
    loading->setFlags(Qt::ItemIsEnabled);
}

void SvgLibrary::rememberRecentSvg(QTreeWidgetItem* item)
{
    if (!isSvgItem(item))
        return;
    const QString id = item->data(0, IdRole).toString();
    if (id.isEmpty())
        return;
    QPixmap picture = item->data(0, ThumbRole).value<QPixmap>();
    // The icon stands in only when no plain picture is stored, because it is already tinted for
    // one theme.
    if (picture.isNull()) {
        const QIcon icon = item->icon(0);
        if (!icon.isNull())
            picture = icon.pixmap(QSize(UserThumb, UserThumb), QIcon::Normal, QIcon::Off);
    }
    RecentItems::add(RecentKind, id, item->text(0), picture);
}

// Gives the first match, which is enough for the recent, search and "My SVGs" branches: each is
// replaced or reused, so the tree holds at most one of them.
QTreeWidgetItem* SvgLibrary::topLevelOfKind(int kind) const
{
    for (int i = 0; i < _tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = _tree->topLevelItem(i);
        if (item->data(0, KindRole).toInt() == kind)
            return item;
    }
    return nullptr;
}

QTreeWidgetItem* SvgLibrary::collectionBranch(const QString& name) const
{
    for (int i = 0; i < _tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = _tree->topLevelItem(i);
        if (item->data(0, KindRole).toInt() == CollectionBranch && item->data(0, CollectionRole).toString() == name)
            return item;
    }
    return nullptr;
}

// Fills the top level: recent drawings and "My SVGs" first, then one unloaded branch per
// collection. Collection branches are appended without removing earlier ones, so a second complete
// run would list them twice.
void SvgLibrary::loadCollections()
{
    if (_busy) {
        // Asked for once a run: a first loading that found a search or a
        // placing waiting would leave the tree without collections.
        QTimer::singleShot(CollectionsRetryMs, this, &SvgLibrary::loadCollections);
        return;
    }
    refreshRecent();
    refreshMine();
    // The network call waits in an event loop, so clicks and timers still arrive meanwhile. _busy
    // keeps them from starting a second job, and every path that sets it must clear it again while
    // the panel lives.
    _busy = true;
    _loadingCollections = true;
    // The panel may be destroyed while the call waits. After that no member may be touched, so the
    // function returns without even resetting _busy.
    const QPointer<SvgLibrary> alive(this);
    const QList<SvgCatalog::Collection> found = SvgCatalog::collections();
    if (!alive)
        return;
    for (const SvgCatalog::Collection& collection : found) {
        // "All" gets no branch; onSearchResults uses that name to search across the collections.
        if (collection.name.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
            continue;
        auto* branch = new QTreeWidgetItem(_tree);
        // Both values go into one arg() call, which fills them in a single pass: a collection
        // named "A%2" with 5 drawings becomes "A%2 (5)".
        branch->setText(0, tr("%1 (%2)").arg(collection.name, QString::number(collection.count)));
        branch->setData(0, KindRole, int(CollectionBranch));
        branch->setData(0, CollectionRole, collection.name);
        branch->setData(0, LoadedRole, 0);
        branch->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        addLoadingChild(branch);
    }
    // Both flags must be down before the waiting search starts, or runSearch would only park it
    // again. The exchange empties _pendingSearch so that the text runs once.
    _loadingCollections = false;
    _busy = false;
    if (!_pendingSearch.isEmpty())
        runSearch(std::exchange(_pendingSearch, QString()));
}

void SvgLibrary::refreshRecent()
{
    // Deleting the branch deletes its rows too, so item pointers into it are invalid after this
    // call. Callers copy the id first.
    if (QTreeWidgetItem* old = topLevelOfKind(RecentBranch))
        delete old;
    const QList<RecentItems::Entry> entries = RecentItems::load(RecentKind);
    if (entries.isEmpty())
        return;
    auto* branch = new QTreeWidgetItem;
    branch->setText(0, tr("Recent (%1)").arg(entries.size()));
    branch->setData(0, KindRole, int(RecentBranch));
    branch->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The branch goes into the tree before it is expanded below, since setExpanded has no effect
    // on an item without a view.
    _tree->insertTopLevelItem(0, branch);
    for (const RecentItems::Entry& entry : entries) {
        SvgCatalog::Item record;
        record.id = entry.id;
        record.name = entry.name;
        // A picture file that cannot be read gives a null pixmap, and addSvgItem then leaves the
        // row without an icon.
        if (!entry.thumb.isEmpty())
            record.thumb = QPixmap(entry.thumb);
        addSvgItem(branch, record);
    }
    branch->setExpanded(true);
}

void SvgLibrary::refreshMine()
{
    // The rebuild makes a new branch, so the loaded state is carried over by hand: a list already
    // read is read again at once, an unread one gets the "Loading…" row.
    bool wasLoaded = false;
    if (QTreeWidgetItem* old = topLevelOfKind(MineBranch)) {
        wasLoaded = old->data(0, LoadedRole).toInt() != 0;
        delete old;
    }
    const int count = SvgCatalog::userSvgCount();
    if (count <= 0)
        return;
    auto* branch = new QTreeWidgetItem;
    branch->setText(0, tr("%1 (%2)").arg(tr("My SVGs"), QString::number(count)));
    branch->setData(0, KindRole, int(MineBranch));
    branch->setData(0, LoadedRole, 0);
    branch->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QTreeWidgetItem* first = _tree->topLevelItem(0);
    // Keeps "My SVGs" under the recent drawings: with "Recent" at index 0 the branch goes to 1;
    // with an empty tree or another branch on top it goes to 0.
    const bool afterRecent = first && first->data(0, KindRole).toInt() == RecentBranch;
    _tree->insertTopLevelItem(afterRecent ? 1 : 0, branch);
    if (wasLoaded)
        loadMine(branch);
    else
        addLoadingChild(branch);
}

void SvgLibrary::loadMine(QTreeWidgetItem* branch)
{
    if (!branch)
        return;
    // Clears the "Loading…" row as well as earlier drawings, so loading again does not double the
    // list.
    qDeleteAll(branch->takeChildren());
    for (const SvgCatalog::Item& record : SvgCatalog::userSvgs(UserThumb))
        addSvgItem(branch, record);
    // Marked as loaded before expanding, because setExpanded can emit itemExpanded and
    // onItemExpanded would then load the folder a second time.
    branch->setData(0, LoadedRole, 1);
    branch->setExpanded(true);
}

void SvgLibrary::onItemExpanded(QTreeWidgetItem* item)
{
    // Branches that never store LoadedRole read as 0 and pass this test; the kind check below then
    // leaves them alone.
    if (!item || item->data(0, LoadedRole).toInt() != 0)
        return;
    const int kind = item->data(0, KindRole).toInt();
    if (kind == MineBranch)
        loadMine(item);
    else if (kind == CollectionBranch)
        loadCollection(item);
}

void SvgLibrary::loadCollection(QTreeWidgetItem* branch)
{
    // When the panel is busy the request is dropped, but the branch stays unloaded, so opening it
    // again repeats the request.
    if (_busy || !branch)
        return;
    const QString name = branch->data(0, CollectionRole).toString();
    // The branch is found again by its name: it may be gone by then.
    QTimer::singleShot(0, this, [this, name] { fillCollection(name); });
}

void SvgLibrary::fillCollection(const QString& name)
{
    QTreeWidgetItem* branch = collectionBranch(name);
    // Tested again because another job may have started, or the branch may have been filled,
    // between setting the timer and its firing.
    if (_busy || !branch || branch->data(0, LoadedRole).toInt() != 0)
        return;
    _busy = true;
    qDeleteAll(branch->takeChildren());
    const QPointer<SvgLibrary> alive(this);
    // Each page waits in the HTTP client's loop; the branch is looked up
    // again after every page.
    SvgCatalog::fetchPages([name](int page) { return SvgCatalog::listCollection(name, QString(), page, OnlineThumb); },
                           [this, alive, name](const SvgCatalog::Page& page) {
                               // `alive` is tested before collectionBranch touches the panel. A
                               // page that arrives after the panel or the branch has gone is
                               // dropped.
                               QTreeWidgetItem* into = alive ? collectionBranch(name) : nullptr;
                               if (!into)
                                   return;
                               for (const SvgCatalog::Item& record : page.items)
                                   addSvgItem(into, record);
                           });
    if (!alive)
        return;
    if (QTreeWidgetItem* loaded = collectionBranch(name)) {
        // Set before expanding, for the same reason as in loadMine, and however many drawings
        // arrived.
        loaded->setData(0, LoadedRole, 1);
        loaded->setExpanded(true);
    }
    _busy = false;
}

void SvgLibrary::onSearchReturn()
{
    search(_search->text());
}

void SvgLibrary::search(const QString& text)
{
    // "  arrow " searches for "arrow"; a blank text starts nothing and leaves earlier results
    // standing.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        runSearch(trimmed);
}

void SvgLibrary::runSearch(const QString& text)
{
    if (_busy) {
        // Only a search that meets the first loading is kept, and a later text replaces an earlier
        // one. During any other job the search is dropped.
        if (_loadingCollections)
            _pendingSearch = text;
        return;
    }
    QTimer::singleShot(0, this, [this, text] { onSearchResults(text); });
}

void SvgLibrary::onSearchResults(const QString& text)
{
    // Two searches may both be queued before either starts. The first then waits on the network,
    // the second timer fires inside that wait, and this test stops it.
    if (_busy) {
        if (_loadingCollections)
            _pendingSearch = text;
        return;
    }
    _busy = true;
    const QPointer<SvgLibrary> alive(this);
    // Only page 1 is asked for, unlike fillCollection, which goes through the pages.
    const SvgCatalog::Page online = SvgCatalog::listCollection(QStringLiteral("All"), text, 1, OnlineThumb);
    if (!alive)
        return;
    // Looked up after the network wait, so the pointer cannot have gone stale during it. An
    // existing branch is emptied and reused where it stands.
    QTreeWidgetItem* branch = topLevelOfKind(SearchBranch);
    if (branch) {
        qDeleteAll(branch->takeChildren());
    } else {
        branch = new QTreeWidgetItem;
        branch->setData(0, KindRole, int(SearchBranch));
        branch->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        _tree->insertTopLevelItem(0, branch);
    }
    QList<SvgCatalog::Item> mine;
    // The user's files are matched here by name, ignoring case, as the service's reply cannot
    // include them.
    for (const SvgCatalog::Item& record : SvgCatalog::userSvgs(UserThumb)) {
        if (record.name.contains(text, Qt::CaseInsensitive))
            mine.append(record);
    }
    // The count is of the rows shown: 3 own files and 20 online drawings give 23, even if the
    // service has further pages.
    branch->setText(0, SvgCatalog::searchTitle(text, int(mine.size() + online.items.size())));
    for (const SvgCatalog::Item& record : std::as_const(mine))
        addSvgItem(branch, record);
    for (const SvgCatalog::Item& record : online.items)
        addSvgItem(branch, record);
    branch->setExpanded(true);
    _busy = false;
}

// Only the field disappears; search() can still be called with text from elsewhere.
void SvgLibrary::hideOwnSearch()
{
    _search->hide();
}

void SvgLibrary::onItemActivated(QTreeWidgetItem* item, int)
{
    if (isSvgItem(item))
        placeCentered(item);
}

void SvgLibrary::onPlaceClicked()
{
    QTreeWidgetItem* item = _tree->currentItem();
    // currentItem() may be null or a branch; isSvgItem turns both away and the user is asked to
    // select a drawing.
    if (isSvgItem(item)) {
        placeCentered(item);
        return;
    }
    Prompts::instance().box(Prompts::Kind::Information, this, tr("Place on Board"), tr("Select an SVG first."),
                            {tr("OK")});
}

void SvgLibrary::placeCentered(QTreeWidgetItem* item)
{
    if (_busy || !item)
        return;
    const QString id = item->data(0, IdRole).toString();
    if (id.isEmpty())
        return;
    // Must come before refreshRecent, which may delete the item. The drawing is recorded before
    // its download, so it is listed even when placing fails.
    rememberRecentSvg(item);
    // The item may be one of the recent branch's, which this rebuilds.
    refreshRecent();
    QTimer::singleShot(0, this, [this, id] { onPlaceItem(id); });
}

// Fetches the drawing, writes it to a temporary file and hands that file to the host. _busy stays
// set through the closing messages, so no second placing starts under one.
void SvgLibrary::onPlaceItem(const QString& id)
{
    if (_busy)
        return;
    _busy = true;
    const QPointer<SvgLibrary> alive(this);
    const QByteArray bytes = SvgCatalog::downloadSvg(id);
    if (!alive)
        return;
    const QString path = SvgCatalog::writeTempSvg(id, bytes);
    SvgLibraryHost* host = SvgLibraryHost::instance();
    if (path.isEmpty() || !host) {
        // Without a host the file may already have been written and has to go; with an empty path
        // the call just fails.
        QFile::remove(path);
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("SVG Library"),
                                tr("Could not download \"%1\".").arg(id), {tr("OK")});
        _busy = false;
        return;
    }
    QString messages;
    // The second argument is true for drawings from the service and false for the user's own.
    const bool placed = host->placeSvg(path, !isUserSvgId(id), messages);
    // Removed before the `alive` test, so that the file goes even when the panel was destroyed
    // meanwhile. The host must have finished reading it when placeSvg returns.
    QFile::remove(path);
    if (!alive)
        return;
    // Messages after a successful placing are shown as warnings. A failure is shown as an error
    // unless its text begins with "Import canceled"; that prefix is compared untranslated, so the
    // host's wording has to match it.
    if (placed && !messages.isEmpty())
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("SVG Import Warnings"), messages, {tr("OK")});
    else if (!placed && !messages.startsWith(QLatin1String("Import canceled")))
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("SVG Import Error"),
                                messages.isEmpty() ? tr("Could not place \"%1\".").arg(id) : messages, {tr("OK")});
    _busy = false;
}

QMenu* SvgLibrary::contextMenuFor(QTreeWidgetItem* item)
{
    // No menu while a job runs, nor for branches, online drawings or files that are gone;
    // userFileOf gives an empty path for a null item too.
    if (_busy || userFileOf(item).isEmpty())
        return nullptr;
    const QString id = item->data(0, IdRole).toString();
    const QString name = item->text(0);
    auto* menu = new QMenu(_tree);
    // The commands work from the id: the item may be rebuilt while the menu shows.
    menu->addAction(tr("Rename \"%1\"...").arg(name), this, [this, id, name] { renameUser(id, name); });
    menu->addSeparator();
    menu->addAction(tr("Delete \"%1\"").arg(name), this, [this, id, name] { deleteUser(id, name); });
    return menu;
}

void SvgLibrary::onContextMenu(const QPoint& position)
{
    QMenu* menu = contextMenuFor(_tree->itemAt(position));
    if (!menu)
        return;
    // The position is in the viewport's coordinates, so it is mapped from there and not from the
    // tree. exec returns after the menu closes, and deleteLater then frees it without waiting for
    // the tree to go.
    menu->exec(_tree->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

void SvgLibrary::renameItem(QTreeWidgetItem* item)
{
    // The id and name are passed as copies, so they outlast the item when renameUser rebuilds the
    // tree.
    if (!userFileOf(item).isEmpty())
        renameUser(item->data(0, IdRole).toString(), item->text(0));
}

void SvgLibrary::deleteItem(QTreeWidgetItem* item)
{
    if (!userFileOf(item).isEmpty())
        deleteUser(item->data(0, IdRole).toString(), item->text(0));
}

void SvgLibrary::renameUser(const QString& id, const QString& name)
{
    // The prompt starts from the old name and writes the new one back into the same variable.
    QString entered = name;
    if (!Prompts::instance().text(_tree, tr("Rename SVG"), tr("New name for \"%1\":").arg(name), entered))
        return;
    // Blank or unchanged text ends quietly; trimming serves only this test, and renameUserSvg gets
    // the text as entered.
    if (entered.trimmed().isEmpty() || entered.trimmed() == name)
        return;
    QString error;
    const QString renamed = SvgCatalog::renameUserSvg(id, entered, &error);
    if (renamed.isEmpty()) {
        Prompts::instance().box(Prompts::Kind::Warning, _tree, tr("Rename SVG"),
                                error.isEmpty() ? tr("\"%1\" could not be renamed.").arg(name) : error, {tr("OK")});
        return;
    }
    // The recent entry moves to the new id, or it would still point to the old file. Its label is
    // read from the resulting file name: "a.b.svg" gives "a.b".
    RecentItems::rename(RecentKind, id, renamed, QFileInfo(SvgCatalog::userFilePath(renamed)).completeBaseName());
    refreshMine();
    refreshRecent();
}

void SvgLibrary::deleteUser(const QString& id, const QString& name)
{
    const QString path = SvgCatalog::userFilePath(id);
    const QFileInfo info(path);
    // Checked again because the file may have changed since the menu was built. The menu's command
    // comes straight here with just the id and name.
    if (path.isEmpty() || !info.isFile() || info.isSymLink())
        return;
    const QString question =
        tr("Delete \"%1\" from %2?\n\nThis removes the file from\n%3\n\nAnything already placed on a board is not "
           "affected.")
            .arg(name, tr("My SVGs"), QDir::toNativeSeparators(path));
    // The answer is the button's index: 0 is "Yes", and any other value keeps the file. Reordering
    // the buttons would change what is confirmed.
    if (Prompts::instance().box(Prompts::Kind::Question, _tree, tr("Delete SVG"), question, {tr("Yes"), tr("No")}, 1,
                                1) != 0)
        return;
    if (!QFile::remove(path)) {
        Prompts::instance().box(Prompts::Kind::Warning, _tree, tr("Delete SVG"),
                                tr("\"%1\" could not be deleted.").arg(name), {tr("OK")});
        return;
    }
    // Done only once the file is really gone, so a failed deletion leaves the recent entry and the
    // tree as they were.
    RecentItems::remove(RecentKind, id);
    refreshMine();
    refreshRecent();
}

void SvgLibrary::retintForTheme()
{
    // Walks the whole tree level by level, so drawings under every branch are reached, collapsed
    // ones included.
    std::deque<QTreeWidgetItem*> queue;
    for (int i = 0; i < _tree->topLevelItemCount(); ++i)
        queue.push_back(_tree->topLevelItem(i));
    while (!queue.empty()) {
        QTreeWidgetItem* item = queue.front();
        queue.pop_front();
        for (int i = 0; i < item->childCount(); ++i)
            queue.push_back(item->child(i));
        if (!isSvgItem(item))
            continue;
        // Tinting starts from the stored plain picture, not from the icon, so repeated theme
        // changes do not build on each other. Rows without a picture are left alone.
        const QPixmap thumb = item->data(0, ThumbRole).value<QPixmap>();
        if (!thumb.isNull())
            item->setIcon(0, QIcon(themeTinted(thumb)));
    }
}
