/*
 * Shows the default collection's categories as an editable tree, with the selected category's
 * items and its slash-separated path. The collection is opened in the constructor and closed in
 * the destructor; the methods in between reach it through collection(), which may give null.
 * Selecting a node runs categoryClicked(), which updates the active id, the item list and the path
 * box together. Adding, deleting and renaming write to the collection first and then call
 * refill(), which rebuilds the tree from it, so node pointers do not outlive such a change.
 */
#include "library/dialogs/CategoryBrowserDialog.h"

#include "core/TykSettings.h"
#include "library/LibraryCollection.h"
#include "library/LibraryUpgrade.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryPrompts.h"
#include "library/dialogs/ListItem.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <memory>

CategoryBrowserDialog::CategoryBrowserDialog(QWidget* parent, const char*, bool modal, Qt::WindowFlags flags)
    : vcategorybrowserdialog(parent, flags)
{
    setModal(modal);
    const QString file = LibraryUpgrade::defaultCollection(TykSettings::libraryDir());
    m_collection = LibraryCollection::open(QUrl::fromLocalFile(file), false);
    if (m_collection)
        m_url = m_collection->url();
    if (!m_collection) {
        qDebug("CategoryBrowserDialog: no pattern collection at \"%s\" -- showing an empty category list",
               qUtf8Printable(file));
        newCatButton->setEnabled(false);
    }

    catView->setColumnCount(1);
    catView->setSelectionMode(QAbstractItemView::SingleSelection);
    catView->setAllColumnsShowFocus(true);
    catView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    catView->setRootIsDecorated(true);
    catView->setAcceptDrops(false);
    catView->setContextMenuPolicy(Qt::CustomContextMenu);
    catView->clear();

    // Filled before the signals are connected; the selection at the end of the constructor is the
    // first to reach categoryClicked(), and it fills the item list and path box.
    popCatView(QString());

    connect(catView, &QTreeWidget::currentItemChanged, this, &CategoryBrowserDialog::categoryClicked);
    connect(newCatButton, &QPushButton::clicked, this, qOverload<>(&CategoryBrowserDialog::addNewCategory));
    connect(catView, &QWidget::customContextMenuRequested, this, &CategoryBrowserDialog::catContextMenu);
    connect(catView, &QTreeWidget::itemChanged, this, &CategoryBrowserDialog::catRenamed);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (QTreeWidgetItem* first = catView->topLevelItem(0)) {
        catView->setCurrentItem(first);
        catView->scrollToItem(first);
    }
}

CategoryBrowserDialog::~CategoryBrowserDialog()
{
    // The tree belongs to the base class and goes after this class's members; cut off here, its
    // teardown cannot call slots that use them.
    catView->disconnect(this);
    if (LibraryCollection* c = collection())
        c->close();
}

LibraryCollection* CategoryBrowserDialog::collection() const
{
    // Opening another collection file destroys this one: it is used only
    // while it is still the current collection.
    LibraryCollection* current = LibraryCollection::pCol;
    // m_collection only tells that the constructor's open succeeded. The pointer returned is the
    // current collection, even if the same file has since been reopened as another object.
    return m_collection && current && !m_url.isEmpty() && current->url() == m_url ? current : nullptr;
}

int CategoryBrowserDialog::nodeId(const QTreeWidgetItem* node)
{
    auto* row = dynamic_cast<const ListItem*>(node);
    return row ? row->id.group : 0;
}

QString CategoryBrowserDialog::pathOf(const QTreeWidgetItem* node) const
{
    QStringList names;
    for (; node; node = node->parent())
        names.prepend(node->text(0));
    return names.join('/');
}

// Takes the first node with this text in tree order. activeCatId is set here as well because
// selecting a node that is already current emits no signal; without a match it stays 0.
void CategoryBrowserDialog::setCat(QString name)
{
    activeCatId = 0;
    for (QTreeWidgetItemIterator it(catView); *it; ++it) {
        if ((*it)->text(0) == name) {
            catView->setCurrentItem(*it);
            catView->scrollToItem(*it);
            activeCatId = nodeId(*it);
            return;
        }
    }
}

QString CategoryBrowserDialog::getCatPath()
{
    return catPathBox->text();
}

QString CategoryBrowserDialog::getCat()
{
    QTreeWidgetItem* current = catView->currentItem();
    return current ? current->text(0) : QString();
}

void CategoryBrowserDialog::setName(const QString& path)
{
    catPathBox->setText(path);
}

void CategoryBrowserDialog::popCatView(QString select)
{
    if (!collection())
        return;
    {
        // Setting a node's text would otherwise emit itemChanged, which catRenamed() takes for a
        // user's rename and answers with another refill.
        const QSignalBlocker blocker(catView);
        for (const int id : collection()->categoryList()) {
            if (id == 0)
                continue;
            // Each node starts at the top level and carries its parent's id in its second ListId;
            // nesting is left to reparent() once all nodes exist.
            auto* node = new ListItem(catView, ListId(id, 0), ListId(collection()->catParent(id), 0));
            node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
            node->setValue(0, collection()->catName(id));
        }
    }
    catView->reparent();
    if (select.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(catView); *it; ++it) {
        if ((*it)->text(0) == select) {
            catView->setCurrentItem(*it);
            catView->scrollToItem(*it);
            return;
        }
    }
}

void CategoryBrowserDialog::refill(const QString& select)
{
    {
        const QSignalBlocker blocker(catView);
        catView->clear();
    }
    popCatView(select);
    // Clearing under the blocker sent no signal, so when nothing was selected again the old items
    // and path have to be emptied here.
    if (!catView->currentItem())
        categoryClicked(nullptr, nullptr);
}

void CategoryBrowserDialog::popItemView(int id)
{
    itemView->clear();
    if (!collection())
        return;
    for (const int itemId : collection()->itemList(id)) {
        std::unique_ptr<CollectionItem> item(collection()->item(itemId));
        if (!item)
            continue;
        auto* entry = new QListWidgetItem(item->itemName, itemView);
        entry->setFlags(entry->flags() | Qt::ItemIsEditable);
        // fromImage() gives the icon its own pixmap, so the entry keeps nothing of the item, which
        // is destroyed at the end of the pass.
        if (item->itemIsA("Pattern"))
            if (const QImage* thumb = static_cast<Pattern*>(item.get())->thumbnail(false, true);
                thumb && !thumb->isNull())
                entry->setIcon(QIcon(QPixmap::fromImage(*thumb)));
    }
}

void CategoryBrowserDialog::categoryClicked(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (current) {
        activeCatId = nodeId(current);
        popItemView(activeCatId);
        catPathBox->setText(pathOf(current));
    } else {
        activeCatId = 0;
        popItemView(0);
        catPathBox->clear();
    }
}

void CategoryBrowserDialog::addNewCategory()
{
    if (!collection())
        return;
    QString name;
    if (!LibraryPrompts::instance()->getName(tr("Category Name"), name))
        return;
    const int parent = catView->currentItem() ? nodeId(catView->currentItem()) : 0;
    collection()->addCategory(parent, name);
    refill(name);
}

QString CategoryBrowserDialog::addNewCategory(QString proposed)
{
    if (!collection())
        return QString();
    QString name = proposed;
    if (!LibraryPrompts::instance()->getName(tr("Category Name"), name))
        return QString();
    // With "Wood/Oak" in the path box and "Red" entered, the parts are Wood, Oak and Red; skipping
    // empty parts drops the leading slash that an empty path box gives.
    const QStringList parts = (catPathBox->text() + '/' + name).split('/', Qt::SkipEmptyParts);
    // Lookups by name see the categories the collection has read by ID.
    for (const int id : collection()->categoryList())
        collection()->catName(id);
    int parent = 0;
    // Walks down from the top level, reusing a category that exists under the current parent and
    // creating one only where findCat() gives -1.
    for (const QString& part : parts) {
        int id = collection()->findCat(parent, part);
        if (id == -1)
            id = collection()->addCategory(parent, part);
        // A category that could not be written has no children to add.
        if (id == -1)
            break;
        parent = id;
    }
    refill(name);
    return name;
}

void CategoryBrowserDialog::catContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* node = catView->itemAt(pos);
    if (!node)
        return;
    menu.clear();
    QAction* add = menu.addAction(tr("New"));
    connect(add, &QAction::triggered, this, qOverload<>(&CategoryBrowserDialog::addNewCategory));
    const int id = nodeId(node);
    if (id != 0) {
        QAction* del = menu.addAction(tr("Delete"));
        // delCategoryPrompt() reads the id back from the action through sender(); without a
        // sending action it gets 0 and does nothing.
        del->setData(id);
        connect(del, &QAction::triggered, this, &CategoryBrowserDialog::delCategoryPrompt);
    }
    QAction* rename = menu.addAction(QIcon(QStringLiteral(":/Rename")), tr("Rename"));
    rename->setData(id);
    connect(rename, &QAction::triggered, this, &CategoryBrowserDialog::renameCat);
    // popup() returns at once; being a member, the menu lives on until an action is chosen.
    menu.popup(catView->viewport()->mapToGlobal(pos));
}

void CategoryBrowserDialog::delCategoryPrompt()
{
    if (!collection())
        return;
    auto* action = qobject_cast<QAction*>(sender());
    const int id = action ? action->data().toInt() : 0;
    if (id == 0)
        return;
    if (LibraryPrompts::instance()->confirm(
            tr("<p align=\"center\">Are you sure you want to delete this category and all its contents?</p>"),
            tr("Delete"), QString(), tr("Cancel"), tr("Confirm Delete Category")) != 1)
        return;
    // Read before the deletion, while the category can still be looked up. A top-level category,
    // or one listed as its own parent, gives an empty name, and refill() then selects nothing.
    const int parent = collection()->catParent(id);
    const QString parentName = parent > 0 && parent != id ? collection()->catName(parent) : QString();
    deleteCategory(id);
    refill(parentName);
}

void CategoryBrowserDialog::deleteCategory(int id)
{
    if (!collection())
        return;
    QSet<int> seen;
    deleteTree(id, seen);
}

void CategoryBrowserDialog::deleteTree(int id, QSet<int>& seen)
{
    // Parents come from the file and can loop: each category goes once.
    if (seen.contains(id))
        return;
    seen.insert(id);
    // The children are listed before the category goes, because the walk needs them afterwards. If
    // 7 lies under 5 and 5 under 7, deleting 5 removes 5, then 7, and stops should 5 come up
    // again.
    const QList<int> children = collection()->categoryList(id);
    collection()->deleteCategory(id);
    collection()->deleteItembyCategory(id);
    for (const int child : children)
        if (child != id)
            deleteTree(child, seen);
}

void CategoryBrowserDialog::renameCat()
{
    if (QTreeWidgetItem* node = catView->currentItem())
        catView->editItem(node, 0);
}

void CategoryBrowserDialog::catRenamed(QTreeWidgetItem* node, int column)
{
    if (!node || !collection())
        return;
    // Copied now, because refill() deletes this node along with the rest of the tree.
    const QString label = node->text(column);
    collection()->setCatName(nodeId(node), label);
    refill(label);
}
