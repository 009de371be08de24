// The project groups panel.
#include "panels/ProjectToolsUI.h"

#include "core/MessageCatalogue.h"
#include "core/TykSettings.h"
#include "core/Unzip.h"
#include "core/dialogs/Prompts.h"
#include "panels/BranchTreeWidget.h"
#include "panels/ProjectGroupsHost.h"
#include "web/dialogs/PatternQuorrel.h"
#include "web/dialogs/PatternThumbLoader.h"
#include "web/dialogs/StoreItems.h"
#include "widgets/DropButton.h"
#include "widgets/MRichTextEdit.h"

#include <QBuffer>
#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

// Shows the groups in a tree and turns clicks, menu actions and buttons into calls on
// ProjectTools, after which rescan rebuilds the tree instead of patching it. Top-level items are
// groups and their children are files, and that difference decides what an action does. Menu
// actions carry their tree item as a raw pointer; rescan destroys the items, so names are copied
// out before it. The settings page works on the tree's current group: _loadProject fills the
// fields and m_pendingThumb, and _updateProject writes them back. Store calls may wait on the
// network.
static void initPanelsResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, hence a function outside the one below.
    Q_INIT_RESOURCE(panels);
}

namespace {

// The comparison is case-sensitive. ".mpc" is left out on purpose of the callers, which give it
// its own icon or test it separately.
bool isProjectName(const QString& name)
{
    return name.endsWith(QLatin1String(".tvn")) || name.endsWith(QLatin1String(".tbn"));
}

// Thumbnails come with imported and store groups: decode under a cap.
constexpr int thumbAllocationMb = 64;

// Takes either the bytes of a picture or, when they begin with ":/", the path of a built-in
// resource, as the constructor passes for its icons. Returns a null image when nothing can be
// decoded.
QImage decodePicture(const QByteArray& bytes)
{
    if (bytes.startsWith(":/"))
        return QImage(QString::fromUtf8(bytes));
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    // The limit is in megabytes. It is a static setting of QImageReader, so it holds for other
    // readers in the process too.
    reader.setAllocationLimit(thumbAllocationMb);
    return reader.read();
}

} // namespace

// The order matters: resources before the form and icons that use them, icons before rescan, which
// hands them out, and the samples before rescan, so that newly unpacked groups are listed at once.
ProjectToolsUI::ProjectToolsUI(QWidget* parent) : QWidget(parent)
{
    initPanelsResources();
    setupUi(this);
    descriptionTextEdit->textEdit()->setLineWrapMode(QTextEdit::NoWrap);
    // Without this policy the views would not emit customContextMenuRequested, on which the menu
    // slots depend.
    projectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    searchList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeMenu = new QMenu(projectTree);
    m_searchMenu = new QMenu(searchList);
    m_tvnIcon = _genThumbIcon(":/TVN-SML");
    m_mpcIcon = _genThumbIcon(":/MPC-SML");
    m_pdfIcon = _genThumbIcon(":/PDF-SML");
    QDir().mkpath(TykSettings::projectsDir());
    _scanSamples();
    rescan();
}

ProjectToolsUI::~ProjectToolsUI() = default;

// Unpacks each sample archive whose group folder does not exist yet. A sample group that was
// deleted therefore comes back the next time a panel is made, as long as its archive is there.
void ProjectToolsUI::_scanSamples()
{
    const QDir samples(QDir::currentPath() + QStringLiteral("/samples"));
    for (const QString& name : samples.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Unsorted)) {
        const QString group = ProjectTools::archiveGroup(name);
        if (group.isEmpty() || QFileInfo::exists(ProjectTools::path(group)))
            continue;
        Unzip zip(samples.filePath(name));
        if (!zip.init())
            continue;
        if (zip.extractAll(ProjectTools::path(group))) {
            // Does nothing when the archive brought its own project.xml; otherwise it waits for
            // the store while the panel is being constructed.
            ProjectTools::genInfo(group);
        } else {
            qDebug().noquote() << "Failed to extract archive"
                               << QFileInfo(samples.filePath(name)).absoluteFilePath();
            // The folder was absent a moment ago, so what is removed here can only come from the
            // failed unpacking.
            QDir(ProjectTools::path(group)).removeRecursively();
        }
    }
}

// Draws the picture centred on a transparent canvas of fixed size, so that rows line up whatever
// the shape of the thumbnail. Undecodable bytes give an empty icon of the same size.
QIcon ProjectToolsUI::_genThumbIcon(const QByteArray& bytes)
{
    QImage canvas(_iconSize, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    const QImage picture = decodePicture(bytes);
    if (picture.isNull()) {
        qDebug("ProjectToolsUI: thumbnail did not decode (%d bytes) -- blank icon", int(bytes.size()));
    } else {
        const QImage fitted = picture.scaled(_imgSize, Qt::KeepAspectRatio, Qt::FastTransformation);
        // Half a pixel rounds up: a picture 29 wide on a canvas 40 wide leaves 11, half is 5.5,
        // and it is drawn at 6.
        const int x = int(std::lround((_iconSize.width() - fitted.width()) / 2.0));
        const int y = int(std::lround((_iconSize.height() - fitted.height()) / 2.0));
        QPainter painter(&canvas);
        painter.drawImage(x, y, fitted);
    }
    return QIcon(QPixmap::fromImage(canvas));
}

// Search results always get an icon, with the .mpc one for whatever is neither a project nor a
// PDF; in the tree, pictures have none.
QIcon ProjectToolsUI::_fileIcon(const QString& name, bool inSearch) const
{
    if (isProjectName(name))
        return m_tvnIcon;
    if (name.endsWith(QLatin1String(".pdf")))
        return m_pdfIcon;
    if (inSearch || name.endsWith(QLatin1String(".mpc")))
        return m_mpcIcon;
    return QIcon();
}

// Rebuilds the tree from the disk. Pointers to tree items held from before are dead afterwards. A
// name that matches a group makes it current and expanded; an empty name leaves nothing selected
// and the tab as it is.
void ProjectToolsUI::rescan(const QString& name)
{
    qDebug("in ProjectToolsUI::rescan");
    // Search entries point at tree items, which go now.
    searchList->clear();
    projectTree->clear();
    projectTree->setIconSize(_iconSize);
    if (m_store.scan() > 0) {
        for (const QString& group : m_store.getProjectList()) {
            auto* top = new QTreeWidgetItem(projectTree, {group});
            const QByteArray thumb = ProjectTools::getThumbnail(group);
            // No thumbnail gives the stock icon, while one that does not decode gives a blank one.
            top->setIcon(0, thumb.isEmpty() ? m_mpcIcon : _genThumbIcon(thumb));
            for (const QString& file : m_store.getProjectList(group)) {
                auto* child = new QTreeWidgetItem(top, {file});
                child->setIcon(0, _fileIcon(file, false));
            }
        }
        if (!name.isEmpty()) {
            // Without MatchRecursive only top-level items are searched, so a file of the same name
            // cannot be picked in place of the group.
            const auto found = projectTree->findItems(name, Qt::MatchExactly);
            if (found.size() == 1) {
                projectTree->setCurrentItem(found.first());
                found.first()->setExpanded(true);
            }
            if (projectTabWidget->currentWidget() != browseTab)
                projectTabWidget->setCurrentWidget(browseTab);
        }
    }
    // Fills the result list again with pointers to the new items.
    if (!searchLineEdit->text().isEmpty())
        on_searchLineEdit_textChanged(searchLineEdit->text());
    qDebug("finished rescan");
}

QTreeWidgetItem* ProjectToolsUI::groupItem(const QString& group) const
{
    for (int i = 0; i < projectTree->topLevelItemCount(); ++i)
        if (projectTree->topLevelItem(i)->text(0) == group)
            return projectTree->topLevelItem(i);
    return nullptr;
}

// Reduces the form to the group tree and its buttons. With the filter field hidden, runSearch is
// the way left to filter.
void ProjectToolsUI::flatten()
{
    projectTabWidget->tabBar()->hide();
    projectTabWidget->setCurrentWidget(browseTab);
    browseLineEdit->hide();
    projectTabWidget->setDocumentMode(true);
    if (QLayout* l = projectTabWidget->layout())
        l->setContentsMargins(0, 0, 0, 0);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    listPageLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setContentsMargins(2, 2, 2, 2);
}

void ProjectToolsUI::runSearch(const QString& text)
{
    // The change of text sets off on_browseLineEdit_textChanged, which does the filtering; setting
    // the same text again does nothing.
    browseLineEdit->setText(text);
}

QString ProjectToolsUI::title() const
{
    return titleLineEdit->text();
}

void ProjectToolsUI::setTitle(const QString& text)
{
    titleLineEdit->setText(text);
}

// A selected file stands for the group it is in. Empty when nothing is selected; ProjectTools then
// reads an empty record and refuses to write one.
QString ProjectToolsUI::_currentProject() const
{
    const QTreeWidgetItem* item = projectTree->currentItem();
    if (!item)
        return QString();
    return item->parent() ? item->parent()->text(0) : item->text(0);
}

void ProjectToolsUI::on_browseLineEdit_textChanged(const QString& text)
{
    for (int i = 0; i < projectTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = projectTree->topLevelItem(i);
        // Groups are matched by their own name only, ignoring case; an empty text shows them all
        // again.
        item->setHidden(!text.isEmpty() && !item->text(0).contains(text, Qt::CaseInsensitive));
    }
}

void ProjectToolsUI::on_searchLineEdit_textChanged(const QString& text)
{
    searchList->clear();
    if (text.isEmpty())
        return;
    // Recursive matching is needed to reach the files, and the groups it also finds are skipped
    // below. The match ignores case.
    const auto found = projectTree->findItems(text, Qt::MatchContains | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found) {
        if (!item->parent())
            continue;
        auto* entry = new QListWidgetItem(_fileIcon(item->text(0), true), item->text(0), searchList);
        // A plain pointer to the tree item, valid until the tree is next cleared; rescan empties
        // this list first for that reason.
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
    }
}

void ProjectToolsUI::on_searchList_itemDoubleClicked(QListWidgetItem* entry)
{
    if (auto* item = static_cast<QTreeWidgetItem*>(entry->data(Qt::UserRole).value<void*>()))
        _open(item);
}

void ProjectToolsUI::on_projectTree_itemClicked(QTreeWidgetItem*, int)
{
    // Fills the settings page even while it is hidden, so its fields follow the group clicked
    // last.
    _loadProject();
}

void ProjectToolsUI::on_projectTree_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    _open(item);
}

// A project file goes to the main window and another file to the desktop's own program. A group is
// only looked up in the store, and only when it has no record yet.
void ProjectToolsUI::_open(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (QTreeWidgetItem* group = item->parent()) {
        const QString name = item->text(0);
        const QString path = ProjectTools::path(group->text(0), name);
        if (isProjectName(name) || name.endsWith(QLatin1String(".mpc"))) {
            if (ProjectGroupsHost* host = ProjectGroupsHost::instance())
                host->openProject(path);
        } else {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
        return;
    }
    // A copy, because rescan deletes the item before the name is last used.
    const QString group = item->text(0);
    if (ProjectTools::genInfo(group)) {
        rescan(group);
        _loadProject();
    }
}

QMenu* ProjectToolsUI::_fillTreeMenu(QTreeWidgetItem* item)
{
    // Clearing also deletes the earlier actions, which the menu owns, and with them their pointers
    // to older items.
    m_treeMenu->clear();
    const auto add = [&](const QString& icon, const QString& text, void (ProjectToolsUI::*slot)()) {
        QAction* action = m_treeMenu->addAction(icon.isEmpty() ? QIcon() : QIcon(icon), text, this, slot);
        // The slots take no argument, so the item travels in the action's data and _actionItem
        // reads it back.
        action->setData(QVariant::fromValue(static_cast<void*>(item)));
    };
    if (!item) {
        add(QString(), tr("New Group"), &ProjectToolsUI::on_newButton_clicked);
    } else if (item->parent()) {
        add(QStringLiteral(":/Open"), tr("Open"), &ProjectToolsUI::openItem);
        add(QStringLiteral(":/Rename"), tr("Rename"), &ProjectToolsUI::renameItem);
        add(QStringLiteral(":/Delete"), tr("Delete"), &ProjectToolsUI::deleteItem);
    } else {
        add(QStringLiteral(":/Add Current Board"), tr("Add Current Board"), &ProjectToolsUI::addWorking);
        add(QStringLiteral(":/Add File"), tr("Add File"), &ProjectToolsUI::addItem);
        add(QStringLiteral(":/Rename"), tr("Rename"), &ProjectToolsUI::renameItem);
        add(QStringLiteral(":/Delete"), tr("Delete"), &ProjectToolsUI::deleteItem);
        // The settings page has no other way in.
        add(QString(), tr("Edit Information\u2026"), &ProjectToolsUI::editInfo);
    }
    return m_treeMenu;
}

QMenu* ProjectToolsUI::_fillSearchMenu(QListWidgetItem* entry)
{
    m_searchMenu->clear();
    if (!entry)
        return nullptr;
    // Hands on the tree item behind the entry and not the entry itself, so the same slots serve
    // both menus.
    void* item = entry->data(Qt::UserRole).value<void*>();
    const auto add = [&](const QString& icon, const QString& text, void (ProjectToolsUI::*slot)()) {
        QAction* action = m_searchMenu->addAction(QIcon(icon), text, this, slot);
        action->setData(QVariant::fromValue(item));
    };
    add(QStringLiteral(":/Open"), tr("Open"), &ProjectToolsUI::openItem);
    add(QStringLiteral(":/Rename"), tr("Rename"), &ProjectToolsUI::renameItem);
    add(QStringLiteral(":/Delete"), tr("Delete"), &ProjectToolsUI::deleteItem);
    return m_searchMenu;
}

void ProjectToolsUI::_showMenu(QMenu* menu, QWidget*, const QPoint& pos)
{
    menu->exec(mapToGlobal(pos + QPoint(10, 90)));
}

void ProjectToolsUI::on_projectTree_customContextMenuRequested(const QPoint& pos)
{
    _showMenu(_fillTreeMenu(projectTree->itemAt(pos)), projectTree, pos);
}

void ProjectToolsUI::on_searchList_customContextMenuRequested(const QPoint& pos)
{
    QMenu* menu = _fillSearchMenu(searchList->itemAt(pos));
    if (!menu)
        return;
    _showMenu(menu, searchList, pos);
    // The actions may have renamed or removed what the entries stand for.
    on_searchLineEdit_textChanged(searchLineEdit->text());
}

// sender() is set only while a signal is being delivered. Called directly, the menu slots get null
// here and return without doing anything.
QTreeWidgetItem* ProjectToolsUI::_actionItem() const
{
    auto* action = qobject_cast<QAction*>(sender());
    return action ? static_cast<QTreeWidgetItem*>(action->data().value<void*>()) : nullptr;
}

// Store windows belong to the main window when there is one, and to this panel otherwise.
QWidget* ProjectToolsUI::_dialogParent()
{
    ProjectGroupsHost* host = ProjectGroupsHost::instance();
    QWidget* window = host ? host->hostWindow() : nullptr;
    return window ? window : this;
}

void ProjectToolsUI::openItem()
{
    _open(_actionItem());
}

// Files and groups take separate paths. A refused rename, for example to a name already in use,
// changes nothing on disk.
void ProjectToolsUI::renameItem()
{
    QTreeWidgetItem* item = _actionItem();
    if (!item)
        return;
    if (QTreeWidgetItem* group = item->parent()) {
        const QString groupName = group->text(0);
        // The prompt gets the present name and writes the answer to the same variable. Confirming
        // it unchanged is harmless, as renameFile refuses a target that exists.
        QString name = item->text(0);
        if (Prompts::instance().text(this, tr("Rename file"), tr("New Name"), name))
            m_store.renameFile(groupName, item->text(0), name);
        rescan(groupName);
        return;
    }
    const QString old = item->text(0);
    QString name = old;
    if (!Prompts::instance().text(this, tr("Rename project"), tr("New Name"), name))
        name.clear();
    else if (m_store.rename(old, name))
        ProjectTools::setTitle(name, name);
    rescan(name);
}

void ProjectToolsUI::deleteItem()
{
    QTreeWidgetItem* item = _actionItem();
    if (!item)
        return;
    QTreeWidgetItem* group = item->parent();
    // Names are copied now because they are still needed after the item has been deleted by
    // rescan.
    const QString groupName = group ? group->text(0) : item->text(0);
    const QString file = group ? item->text(0) : QString();
    // To the trash at once, as a click asks; only where the desktop has no
    // trash is the user asked before the files go for good.
    const bool trashed = group ? m_store.rmFile(groupName, file) : m_store.remove(groupName);
    // An empty file name makes path return the group's folder, so one test serves both cases. An
    // entry that has already vanished raises no question.
    if (!trashed && QFileInfo::exists(ProjectTools::path(groupName, file))) {
        const int answer = Prompts::instance().box(
            Prompts::Kind::Warning, this, tr("Delete"),
            tr("\"%1\" cannot be moved to the trash. Delete it for good?").arg(group ? file : groupName),
            {tr("Delete"), tr("Cancel")}, 1, 1);
        // The answer is the index in the button list, so 0 is Delete.
        if (answer == 0) {
            if (group)
                m_store.rmFile(groupName, file, true);
            else
                m_store.remove(groupName, true);
        }
    }
    // A deleted file leaves its group selected; a deleted group leaves nothing to select.
    rescan(group ? groupName : QString());
}

void ProjectToolsUI::addItem()
{
    QTreeWidgetItem* item = _actionItem();
    if (!item)
        return;
    const QString group = item->parent() ? item->parent()->text(0) : item->text(0);
    const QString path =
        Prompts::instance().openFileName(this, tr("Add file to project"), TykSettings::libraryDir(),
                                         QStringLiteral("(*.tvn *.mpc *.tbn *.pdf *.jpg *.png)"));
    if (path.isEmpty())
        return;
    // When the group already has a file of that name, addFile refuses and the old file stays.
    m_store.addFile(group, path);
    rescan(group);
}

void ProjectToolsUI::addWorking()
{
    QTreeWidgetItem* item = _actionItem();
    if (!item)
        return;
    const QString group = item->parent() ? item->parent()->text(0) : item->text(0);
    // Without a host there is no active project to save, and only the rescan happens.
    if (ProjectGroupsHost* host = ProjectGroupsHost::instance())
        host->saveProjectTo(ProjectTools::path(group));
    rescan(group);
}

void ProjectToolsUI::editInfo()
{
    QTreeWidgetItem* item = _actionItem();
    if (!item)
        return;
    // The current item must be set first: loading and later saving both find their group through
    // it, and a right click on its own need not have moved it.
    projectTree->setCurrentItem(item);
    _loadProject();
    projectListWidget->setCurrentWidget(projectCfgPage);
}

void ProjectToolsUI::on_newButton_clicked()
{
    QString name;
    if (!Prompts::instance().text(this, tr("Create New Project Group"), tr("Name"), name))
        return;
    // Other results, such as a name with a slash or a group that exists, all lead to the same
    // message.
    if (m_store.create(name) != ProjectTools::Created) {
        Prompts::instance().box(Prompts::Kind::Critical, this, tr("Failure"),
                                tr("Failed to create project group"), {tr("OK")});
        return;
    }
    titleLineEdit->setText(name);
    rescan(name);
}

// Copies the selected file within its group, or the whole group when a group is selected, and then
// selects the new group.
void ProjectToolsUI::on_cloneButton_clicked()
{
    QTreeWidgetItem* item = projectTree->currentItem();
    if (!item)
        return;
    if (QTreeWidgetItem* group = item->parent()) {
        m_store.clone(group->text(0), item->text(0));
        rescan(group->text(0));
    } else {
        rescan(m_store.clone(item->text(0)));
    }
}

void ProjectToolsUI::on_importButton_clicked()
{
    const QString path = Prompts::instance().openFileName(this, tr("Import Project Group"),
                                                          TykSettings::libraryDir(), tr("Projects (*.zip)"));
    if (path.isEmpty())
        return;
    int result = m_store.import(path, false);
    if (result == ProjectTools::GroupExists) {
        const int answer =
            Prompts::instance().box(Prompts::Kind::Warning, this, tr("Project Exists"),
                                    tr("Project exists, overwrite?"), {tr("OK"), tr("Cancel")}, 1, 1);
        // A cancelled overwrite counts as Imported only to skip the error message below; nothing
        // is unpacked.
        result = answer == 0 ? m_store.import(path, true) : ProjectTools::Imported;
    }
    if (result != ProjectTools::Imported)
        Prompts::instance().message(Prompts::Kind::Critical, this, 60, QFileInfo(path).fileName(), {});
    rescan();
}

void ProjectToolsUI::on_storeLineEdit_returnPressed()
{
    // Events still run during the search, so the field and button are disabled to keep a second
    // search from starting inside the first.
    storeSearchButton->setEnabled(false);
    storeLineEdit->setEnabled(false);
    storeList->clear();
    storeList->setIconSize(_iconSize);
    QPointer<ProjectToolsUI> alive(this);
    const auto results = PatternQuorrel::searchPatterns(storeLineEdit->text(), PatternQuorrel::Project);
    // The search waited in a local event loop: the panel may have gone.
    if (!alive)
        return;
    PatternThumbLoader* thumbs = PatternThumbLoader::instance();
    // A new batch number for each search lets late thumbnails of the previous one be told apart.
    const int batch = thumbs->beginBatch(storeList);
    for (const auto& result : results) {
        auto* entry = new QListWidgetItem(result.icon, result.title, storeList);
        // The id stands first so that it can be cut off at the first colon even if the title has
        // colons: "17:Chair: oak" gives 17.
        entry->setData(Qt::UserRole, QStringLiteral("%1:%2").arg(result.id).arg(result.title));
        // The loader drops answers of an older batch and never calls back
        // once the list is gone; the entry may have gone with a later clear.
        QPointer<QListWidget> list(storeList);
        thumbs->fetch(storeList, batch, result.id, [list, entry](const QIcon& icon) {
            if (list && list->row(entry) >= 0)
                entry->setIcon(icon);
        });
    }
    storeLineEdit->setEnabled(true);
    storeSearchButton->setEnabled(true);
}

void ProjectToolsUI::on_storeList_itemDoubleClicked(QListWidgetItem* entry)
{
    if (!entry)
        return;
    const QString id = entry->data(Qt::UserRole).toString().section(QLatin1Char(':'), 0, 0);
    if (id.isEmpty())
        return;
    // The window shows a project for an empty Project item; it deletes
    // itself when closed, and the item with it.
    auto* window = new PatternQuorrel(id, new ::Project(), _dialogParent());
    window->setOwnsItem(true);
    // With the panel as context object, Qt drops the connection when the panel is destroyed, so
    // the lambda cannot run on a deleted one.
    connect(window, &PatternQuorrel::installed, this,
            [this](const QString& file, const QString& key) { showProject(file, key); });
}

void ProjectToolsUI::on_storeSearchButton_clicked()
{
    on_storeLineEdit_returnPressed();
}

void ProjectToolsUI::showProject(const QString& file, const QString& key)
{
    // The same cut as archiveGroup makes, so this is the folder the archive belongs to:
    // "Chairs.v2.zip" gives "Chairs".
    const QString group = QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0);
    // The key is looked up in place of the group name, and an existing record is left alone.
    ProjectTools::genInfo(group, key);
    rescan(group);
}

// Fills the settings page from the current group's record and folder. With no group selected the
// fields become empty and the price 0.
void ProjectToolsUI::_loadProject()
{
    const QString group = _currentProject();
    QString title, keywords, description;
    float price = 0;
    // The raw picture bytes stay in m_pendingThumb, so a save without a new picture writes back
    // the same thumbnail.
    ProjectTools::info(group, title, price, keywords, description, m_pendingThumb);
    int projects = 0, older = 0, documents = 0, pictures = 0;
    ProjectTools::countFiles(group, projects, older, documents, pictures);
    titleLineEdit->setText(title);
    priceLineEdit->setText(ProjectTools::priceText(price));
    keywordsLineEdit->setText(keywords);
    descriptionTextEdit->textEdit()->setHtml(description);
    const QImage thumb = decodePicture(m_pendingThumb);
    thumbnailButton->setIcon(thumb.isNull() || m_pendingThumb.isEmpty() ? m_mpcIcon
                                                                        : QIcon(QPixmap::fromImage(thumb)));
    mpcsLineEdit->setText(QString::number(older));
    pdfsLineEdit->setText(QString::number(documents));
    imagesLineEdit->setText(QString::number(pictures));
}

// Writes the page's fields to the current group. "12.50" is stored as "12.5", and text that is no
// number as 0.
void ProjectToolsUI::_updateProject()
{
    bool ok = false;
    float price = priceLineEdit->text().toFloat(&ok);
    if (!ok)
        price = 0;
    ProjectTools::update(_currentProject(), titleLineEdit->text(), price, keywordsLineEdit->text(),
                         descriptionTextEdit->textEdit()->toHtml(), m_pendingThumb);
}

void ProjectToolsUI::on_editButton_clicked()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("EditingDescription"));
    dialog.setWindowTitle(tr("Editing Description"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* editor = new MRichTextEdit(&dialog);
    // The editor works on a copy of the description as HTML, so formatting survives the trip there
    // and back.
    editor->setText(descriptionTextEdit->textEdit()->toHtml());
    layout->addWidget(editor);
    Prompts::instance().dialog(&dialog, dialog.objectName());
    // However the dialog closed, the field takes the editor's text.
    descriptionTextEdit->textEdit()->setHtml(editor->toHtml());
}

// Changes the button and m_pendingThumb only; the record keeps its old picture until Save.
void ProjectToolsUI::on_thumbnailButton_clicked()
{
    const QString path = Prompts::instance().openFileName(
        this, tr("Select thumbnail"), TykSettings::libraryDir(), tr("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    reader.setAllocationLimit(thumbAllocationMb);
    // Decoded before anything is changed, so a file that is no picture leaves the present
    // thumbnail in place.
    const QImage picture = reader.read();
    if (picture.isNull())
        return;
    thumbnailButton->setIcon(QIcon(QPixmap::fromImage(picture)));
    QFile file(path);
    // The file's own bytes are kept, not the decoded image, so the thumbnail is stored without
    // encoding it again.
    if (file.open(QIODevice::ReadOnly))
        m_pendingThumb = file.readAll();
}

void ProjectToolsUI::on_saveButton_clicked()
{
    // Must come before rescan, which clears the tree and with it the current group that the record
    // is saved under.
    _updateProject();
    rescan(_currentProject());
    projectListWidget->setCurrentWidget(projectListPage);
}

void ProjectToolsUI::on_quitButton_clicked()
{
    // Reading the record again discards the edits and any newly chosen picture.
    _loadProject();
    projectListWidget->setCurrentWidget(projectListPage);
}
