/*
 * Lets the user pick or make a category folder and save patterns into it, with the folder tree on
 * the left of each operation's path and the .ptn files of the current category listed beside it.
 * Folders on disk are the real data: popCatView() rebuilds the tree from them, giving every folder
 * a fresh id that leads to its path through catFolders. Selecting a node runs categoryClicked(),
 * which refills the item list through popItemView(). Edits change the disk first and then rebuild
 * the view, with signals blocked so that filling it is not taken for an edit. save() writes to the
 * folder of the tree's current node.
 */
#include "library/dialogs/SaveItemDialog.h"

#include "core/TykSettings.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace {

// The label an entry of the pattern list had before an in-place edit.
constexpr int shownNameRole = Qt::UserRole + 1;

QString folderLabel(const QString& folderName)
{
    // Digits and an underscore at the front are left out of the label: "12_Birds" shows as
    // "Birds", while "2024" has no underscore and stays whole.
    static const QRegularExpression prefix(QStringLiteral("^\\d+_"));
    return QString(folderName).remove(prefix);
}

QString centredText(const QString& text)
{
    return QStringLiteral("<p align=\"center\">") + text + QStringLiteral("</p>");
}

QVariant senderActionData(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    // Without an action behind the call this is an invalid QVariant, which reads as id 0 or an
    // empty path; both delete handlers then remove nothing.
    return action ? action->data() : QVariant();
}

} // namespace

QString safeFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString safe = name;
    // Each forbidden character becomes one underscore, so "Leaf 1/2" gives "Leaf 1_2" and a typed
    // path cannot reach into another folder.
    safe.replace(unsafe, QStringLiteral("_"));
    safe = safe.trimmed();
    if (safe.isEmpty())
        return QStringLiteral("Untitled");
    // "." and ".." name a folder itself or its parent; a leading dot hides
    // the file from every listing.
    if (safe.startsWith('.'))
        safe.prepend('_');
    return safe;
}

SaveItemDialog::SaveItemDialog(QWidget* parent, const char*, bool modal, Qt::WindowFlags flags)
    : vsaveitemdialog(parent, flags)
{
    setModal(modal);
    cat_view->setup(QAbstractItemView::SingleSelection, true, QHeaderView::ResizeToContents, "Name", nullptr);
    cat_view->setRootIsDecorated(true);
    cat_view->allowDrop(false);
    cat_view->setContextMenuPolicy(Qt::CustomContextMenu);
    item_view->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(cat_view, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { categoryClicked(current); });
    connect(cat_view, qOverload<QTreeWidgetItem*, int>(&QTreeWidget::itemChanged), this,
            [this](QTreeWidgetItem* node, int) { CatRenamed(node); });
    connect(item_view, &QListWidget::itemClicked, this, &SaveItemDialog::itemClicked);
    connect(item_view, &QListWidget::itemChanged, this, &SaveItemDialog::ItemRenamed);
    connect(newCategoryButton, &QPushButton::pressed, this, qOverload<>(&SaveItemDialog::addNewCategory));
    connect(cat_view, &QWidget::customContextMenuRequested, this, &SaveItemDialog::catContextMenu);
    connect(item_view, &QWidget::customContextMenuRequested, this, &SaveItemDialog::itemContextMenu);

    // The tree is filled with its signals blocked, so it is the selection of the root below that
    // runs categoryClicked() and fills the item list for the first time.
    popCatView(QString());
    if (QTreeWidgetItem* root = cat_view->topLevelItem(0)) {
        cat_view->setCurrentItem(root);
        cat_view->scrollToItem(root);
    }
}

SaveItemDialog::~SaveItemDialog()
{
    // The lists outlive this object's members: clearing them as the form goes
    // must not call back into it.
    cat_view->disconnect(this);
    item_view->disconnect(this);
}

// Creates the folder whenever it is asked for, so callers may list it or save into it even on
// first use.
QString SaveItemDialog::myPatternsFolder() const
{
    const QString folder = TykSettings::myPatternsDir();
    QDir().mkpath(folder);
    return folder;
}

int SaveItemDialog::nodeId(const QTreeWidgetItem* node) const
{
    auto* row = dynamic_cast<const ListItem*>(node);
    // Real ids start at 1, which leaves 0 to mean no node; folderOf(0) then gives an empty path.
    return row ? row->id.group : 0;
}

QString SaveItemDialog::folderOf(int id) const
{
    const auto found = catFolders.find(id);
    return found != catFolders.end() ? found->second : QString();
}

// Compares shown labels, not folder names, and takes the first match in tree order when several
// folders share a label.
ListItem* SaveItemDialog::findNode(const QString& label) const
{
    for (QTreeWidgetItemIterator it(cat_view); *it; ++it)
        if ((*it)->text(0) == label)
            return dynamic_cast<ListItem*>(*it);
    return nullptr;
}

void SaveItemDialog::setName(const QString& name)
{
    file_textbox->setText(name);
}

// Rebuilds the whole tree from disk and numbers it afresh, so node pointers and ids obtained
// before the call must not be used after it. An empty `select` leaves the choice of a current node
// to the caller.
void SaveItemDialog::popCatView(const QString& select)
{
    {
        const QSignalBlocker blocker(cat_view);
        cat_view->clear();
        catFolders.clear();
        m_nodes.clear();
        nextCatId = 1;
        const QString root = myPatternsFolder();
        rootCatId = nextCatId++;
        auto* node = new ListItem(cat_view, ListId(rootCatId, 0), ListId(0, 0));
        node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        node->setValue(0, QStringLiteral("My Patterns"));
        catFolders[rootCatId] = root;
        m_nodes[rootCatId] = node;
        addFolderNodes(root, rootCatId);
    }
    // The blocker's scope has ended by now, so that selecting a node further down reaches
    // categoryClicked() and refills the item list.
    cat_view->reparent();
    cat_view->expandAll();
    if (select.isEmpty())
        return;
    if (ListItem* hit = findNode(select)) {
        cat_view->setCurrentItem(hit);
        cat_view->scrollToItem(hit);
    }
}

// Walks depth first, handing out ids on the way: with Birds, Birds/Sea and Fish under the root
// (1), they become 2, 3 and 4.
void SaveItemDialog::addFolderNodes(const QString& folder, int parentId)
{
    const QFileInfoList subs = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : subs) {
        const int id = nextCatId++;
        // Made under their parents, so that siblings keep the folders' order.
        const auto parent = m_nodes.find(parentId);
        auto* node = parent != m_nodes.end()
                         ? new ListItem(parent->second, ListId(id, 0), ListId(parentId, 0))
                         : new ListItem(cat_view, ListId(id, 0), ListId(parentId, 0));
        // Must be stored before the recursive call, which looks its parent up here; a parent not
        // found would put the child at the top level.
        m_nodes[id] = node;
        node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        node->setValue(0, folderLabel(sub.fileName()));
        catFolders[id] = sub.absoluteFilePath();
        addFolderNodes(sub.absoluteFilePath(), id);
    }
}

void SaveItemDialog::categoryClicked(QTreeWidgetItem* node)
{
    activeCatId = node ? nodeId(node) : 0;
    popItemView(activeCatId);
}

// Refills the list with the patterns of one category. An id without a folder, such as 0, just
// leaves it empty.
void SaveItemDialog::popItemView(int id)
{
    // Setting an entry's flags and data below counts as a change. Unblocked, each would run
    // ItemRenamed(), which queues another refill, and so on without end.
    const QSignalBlocker blocker(item_view);
    item_view->clear();
    const QString folder = folderOf(id);
    if (folder.isEmpty())
        return;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.ptn")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        Pattern pattern{QString()};
        // A file that does not load as a pattern is left out of the list.
        if (!pattern.load(file.filePath(), false))
            continue;
        // An unnamed pattern goes by its file: "rose.v2.ptn" is listed as "rose.v2".
        const QString label = pattern.name.isEmpty() ? file.completeBaseName() : pattern.name;
        auto* entry = new QListWidgetItem(label, item_view);
        entry->setFlags(entry->flags() | Qt::ItemIsEditable);
        entry->setData(Qt::UserRole, file.filePath());
        // Kept beside the visible text so that ItemRenamed() can tell a real edit from other
        // changes to the entry.
        entry->setData(shownNameRole, label);
        if (const QImage* thumb = pattern.thumbnail(false, true); thumb && !thumb->isNull())
            entry->setIcon(QIcon(QPixmap::fromImage(*thumb)));
    }
}

void SaveItemDialog::itemClicked(QListWidgetItem* entry)
{
    if (entry)
        file_textbox->setText(entry->text());
}

QString SaveItemDialog::selectedFolder()
{
    const QString folder = folderOf(nodeId(cat_view->currentItem()));
    // With no current node, new folders and saved patterns go to My Patterns itself.
    return folder.isEmpty() ? myPatternsFolder() : folder;
}

void SaveItemDialog::addNewCategory()
{
    QString typed;
    if (!LibraryPrompts::instance()->getName(tr("Category Name"), typed))
        return;
    const QString name = safeFileName(typed);
    QDir().mkpath(selectedFolder() + '/' + name);
    popCatView(name);
}

// Returns the name of the folder made, or an empty string when the user cancels at any of the
// prompts.
QString SaveItemDialog::addNewCategory(const QString& proposed)
{
    LibraryPrompts* prompts = LibraryPrompts::instance();
    const QString base = selectedFolder();
    // The name offered is one not in use ("Birds 2" when "Birds" is taken),
    // so that OK takes what the dialog opened with.
    QString typed = proposed;
    const QString stem = proposed.trimmed();
    // With "Birds" and "Birds 2" taken, n = 2 tries "Birds 2" and n = 3 settles on "Birds 3". The
    // search ends at "Birds 999", and a blank proposal is offered as it is.
    for (int n = 2; !stem.isEmpty() && QFileInfo(base + '/' + safeFileName(typed)).isDir() && n < 1000; ++n)
        typed = QStringLiteral("%1 %2").arg(stem).arg(n);
    if (!prompts->getName(tr("Category Name"), typed))
        return QString();
    for (;;) {
        const QString name = safeFileName(typed);
        // Checked again because the user may have typed another name that is in use; the loop goes
        // on until a name is free or the user gives up.
        if (!QFileInfo(base + '/' + name).isDir()) {
            QDir().mkpath(base + '/' + name);
            popCatView(name);
            return name;
        }
        if (prompts->warning(23, tr("Retry"), tr("Cancel")) != 0)
            return QString();
        if (!prompts->getName(tr("New Category Name"), typed))
            return QString();
    }
}

// Makes the folder if needed and returns its node's id, or 0 when no node carries that label. A
// `parentId` of -1 stands for the current category, and an id without a folder for My Patterns.
// The id holds only until the next rebuild of the tree.
int SaveItemDialog::addNewChildCat(const QString& name, int parentId)
{
    QString base;
    if (parentId == -1) {
        base = selectedFolder();
    } else {
        base = folderOf(parentId);
        if (base.isEmpty())
            base = myPatternsFolder();
    }
    const QString folder = safeFileName(name);
    // An existing folder is used as it is, without a rebuild, so ids the caller already holds stay
    // valid in that case.
    if (!QFileInfo(base + '/' + folder).isDir()) {
        QDir().mkpath(base + '/' + folder);
        popCatView(folder);
    }
    ListItem* node = findNode(folder);
    return node ? node->id.group : 0;
}

void SaveItemDialog::catContextMenu(const QPoint& pos)
{
    auto* node = dynamic_cast<ListItem*>(cat_view->itemAt(pos));
    if (!node)
        return;
    // The commands work on the current category: it is the one clicked.
    cat_view->setCurrentItem(node);
    menu.clear();
    const int id = node->id.group;
    menu.addAction(tr("New"), this, qOverload<>(&SaveItemDialog::addNewCategory))->setData(id);
    // The root gets neither Delete nor Rename; deleteCategory() and CatRenamed() refuse it as
    // well.
    if (id != rootCatId) {
        menu.addAction(QIcon(QStringLiteral(":/Delete")), tr("Delete"), this,
                       &SaveItemDialog::delCategoryPrompt)
            ->setData(id);
        menu.addAction(QIcon(QStringLiteral(":/Rename")), tr("Rename"), this, &SaveItemDialog::renameCat)
            ->setData(id);
    }
    // popup() returns at once, so the menu has to be a member; its old actions go at the next
    // clear().
    menu.popup(cat_view->viewport()->mapToGlobal(pos));
}

void SaveItemDialog::delCategoryPrompt()
{
    // Read before the prompt opens, since sender() names the action only for the duration of the
    // slot it triggered.
    const int id = senderActionData(sender()).toInt();
    if (LibraryPrompts::instance()->confirm(
            centredText(tr("Are you sure you want to delete this category and all its contents?")), tr("Delete"),
            QString(), tr("Cancel"), tr("Confirm Delete Category")) != 1)
        return;
    deleteCategory(id);
    popCatView(QString());
}

void SaveItemDialog::deleteCategory(int id)
{
    // My Patterns itself is never removed from here.
    if (id == rootCatId)
        return;
    const QString folder = folderOf(id);
    // An empty path must not get through: QDir takes it as the working directory, which would then
    // be removed with all its contents.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// Only opens the in-place editor. The folder is renamed in CatRenamed(), once the finished edit
// arrives as itemChanged.
void SaveItemDialog::renameCat()
{
    if (QTreeWidgetItem* current = cat_view->currentItem())
        cat_view->editItem(current, 0);
}

void SaveItemDialog::CatRenamed(QTreeWidgetItem* changed)
{
    auto* node = dynamic_cast<ListItem*>(changed);
    if (!node)
        return;
    // Only an edited label is a rename: other changes of the node's data, or
    // an edit that kept the label, leave a prefixed folder its name.
    const QString label = node->text(0);
    // text() is the label as edited, value() the one set when the node was made; they differ only
    // after an edit.
    if (label == node->value(0).toString())
        return;
    const int id = node->id.group;
    const QString old = folderOf(id);
    if (old.isEmpty() || id == rootCatId) {
        // Blocked because syncing the node may change its data, and that change would come
        // straight back into this function.
        const QSignalBlocker blocker(cat_view);
        node->sync(0);
        return;
    }
    const QString name = safeFileName(label);
    const QFileInfo info(old);
    // The new name replaces the whole folder name, number included: "03_Birds" edited to "Gulls"
    // becomes "Gulls" in the same parent folder.
    const QString renamed = info.absolutePath() + '/' + name;
    // Typing "03_Birds" over the label "Birds" of that same folder gives the old path, so nothing
    // is renamed and the rebuild shows "Birds" again.
    if (renamed != info.absoluteFilePath())
        QDir().rename(info.absoluteFilePath(), renamed);
    // The tree is rebuilt after the edit has ended, not inside its signal.
    QTimer::singleShot(0, this, [this, name] { popCatView(name); });
}

void SaveItemDialog::itemContextMenu(const QPoint& pos)
{
    QListWidgetItem* entry = item_view->itemAt(pos);
    if (!entry)
        return;
    // Rename works on the current entry, so the one clicked has to become current first; Delete
    // carries its file path in the action instead.
    item_view->setCurrentItem(entry);
    menu.clear();
    menu.addAction(QIcon(QStringLiteral(":/Delete")), tr("Delete"), this, &SaveItemDialog::deleteItem)
        ->setData(entry->data(Qt::UserRole));
    menu.addAction(QIcon(QStringLiteral(":/Rename")), tr("Rename"), this, &SaveItemDialog::renameItem);
    menu.popup(item_view->viewport()->mapToGlobal(pos));
}

void SaveItemDialog::deleteItem()
{
    const QString path = senderActionData(sender()).toString();
    if (LibraryPrompts::instance()->confirm(centredText(tr("Are you sure you want to delete this item?")),
                                            tr("Delete"), QString(), tr("Cancel"),
                                            tr("Confirm Delete Item")) != 1)
        return;
    // The path is empty when no menu action started this; the list is refilled either way.
    if (!path.isEmpty())
        QFile::remove(path);
    popItemView(activeCatId);
}

void SaveItemDialog::renameItem()
{
    if (QListWidgetItem* current = item_view->currentItem())
        item_view->editItem(current);
}

void SaveItemDialog::ItemRenamed(QListWidgetItem* entry)
{
    if (!entry)
        return;
    // A rename gives the stored pattern its new name; its file keeps its own.
    const QString label = entry->text().trimmed();
    const QString path = entry->data(Qt::UserRole).toString();
    // A blank or unchanged label writes nothing, and the refill below puts the stored name back.
    // After a rename from "Rose" to "Tulip", "Rose.ptn" keeps its file name and its place in the
    // list, which is sorted by file.
    if (!label.isEmpty() && label != entry->data(shownNameRole).toString() && !path.isEmpty()) {
        Pattern pattern{QString()};
        if (pattern.load(path, true)) {
            pattern.name = label;
            pattern.setItemName(label, false);
            pattern.save(path);
        }
    }
    // Deferred because popItemView() deletes the entries, among them the one whose change signal
    // is still being handled. With `this` as context the call is dropped if the dialog goes first.
    QTimer::singleShot(0, this, [this] { popItemView(activeCatId); });
}

// Returns false for a null item, an item that is not a pattern, a refused replacement or a failed
// write. pickNewName is set only for the refusal, which lets a caller tell it from the others.
bool SaveItemDialog::save(CollectionItem* item)
{
    if (!item)
        return false;
    const QString typed = file_textbox->text().trimmed();
    // An empty name box leaves the item the name it came with. This runs before the path is built,
    // because the file is named after itemName.
    if (!typed.isEmpty())
        item->setItemName(typed, true);
    pickNewName = false;
    const QString folder = selectedFolder();
    // Has to come before the static_cast, which checks nothing itself.
    if (!item->itemIsA("Pattern"))
        return false;
    auto* pattern = static_cast<Pattern*>(item);
    QDir().mkpath(folder);
    const QString path = folder + '/' + safeFileName(item->itemName) + QStringLiteral(".ptn");
    if (QFileInfo::exists(path)) {
        // The question is shown as rich text, so the name is escaped; otherwise a "<" in it would
        // be read as markup.
        const QString question =
            tr("A pattern named \"%1\" already exists.<br>Replace it, or choose a new name?")
                .arg(item->itemName.toHtmlEscaped());
        if (LibraryPrompts::instance()->confirm(centredText(question), tr("Replace"), QString(),
                                                tr("Choose New Name"), tr("Pattern Name In Use")) != 1) {
            pickNewName = true;
            return false;
        }
    }
    // Set only once the file may be written, so that a refused replacement leaves the pattern's
    // own name alone.
    pattern->name = item->itemName;
    if (!pattern->save(path))
        return false;
    // Both are updated after the write has succeeded, so they go on describing the last completed
    // save when a later one fails.
    savedItemId = item->itemId;
    savedPath = path;
    return true;
}

bool SaveItemDialog::save(CollectionItem* item, const QString& category)
{
    // Selecting the category first is what directs the save, because save() asks selectedFolder()
    // for the tree's current node.
    makeActiveCat(category);
    return save(item);
}

// Makes the category with this label current, creating it directly under My Patterns if the tree
// has none. A blank name keeps the present selection.
void SaveItemDialog::makeActiveCat(const QString& category)
{
    if (category.trimmed().isEmpty())
        return;
    ListItem* node = findNode(category);
    if (!node) {
        const QString name = safeFileName(category);
        QDir().mkpath(myPatternsFolder() + '/' + name);
        popCatView(name);
        node = findNode(name);
        if (!node)
            return;
    }
    cat_view->setCurrentItem(node);
    cat_view->scrollToItem(node);
    // Set here as well because currentItemChanged is not sent when the node was already current.
    activeCatId = node->id.group;
}

// Saves straight into a folder under My Patterns, without using the tree or the name box. It stops
// at the first item it cannot or may not write and returns false; files written before that stay.
// An empty list gives true.
bool SaveItemDialog::multiItemSave(const QList<CollectionItem*>& items, const QString& category)
{
    QString folder = myPatternsFolder();
    if (!category.trimmed().isEmpty())
        folder += '/' + safeFileName(category.trimmed());
    QDir().mkpath(folder);

    bool result = true;
    bool replaceAll = false;
    for (CollectionItem* item : items) {
        if (!item || !item->itemIsA("Pattern"))
            return false;
        auto* pattern = static_cast<Pattern*>(item);
        const QString path = folder + '/' + safeFileName(pattern->name) + QStringLiteral(".ptn");
        // Once replaceAll is set, neither the question nor the two thumbnails for it are made
        // again.
        if (QFileInfo::exists(path) && !replaceAll) {
            Pattern stored{QString()};
            QImage oldPicture;
            QImage newPicture;
            // A stored file that does not load, or has no body, leaves its picture null; the
            // question is asked all the same.
            if (stored.load(path, true) && stored.body)
                stored.body->genThumbnail(oldPicture, 128);
            if (pattern->body)
                pattern->body->genThumbnail(newPicture, 128);
            const int answer = LibraryPrompts::instance()->replace(stored.name, category, items.size() > 1,
                                                                   QPixmap::fromImage(oldPicture),
                                                                   QPixmap::fromImage(newPicture));
            // 1 replaces this file only, 2 this one and all later ones, and any other answer ends
            // the run. With A, B and C all present, 1 for A and 2 for B write C without asking.
            if (answer == 2)
                replaceAll = true;
            else if (answer != 1)
                return false;
        }
        result = pattern->save(path);
        if (!result)
            return false;
    }
    return result;
}
