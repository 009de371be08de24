// The store search panel: one search of each kind, lists of the results and
// the store item panel on a double-click.
#include "panels/MallowyardPanel.h"

#include "library/dialogs/LibraryHost.h"
#include "mainwindow/MainForm.h"
#include "panels/ProjectToolsUI.h"
#include "web/dialogs/PatternThumbLoader.h"
#include "web/dialogs/StoreItems.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QListWidget* makeList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(PatternQuorrel::IconSize, PatternQuorrel::IconSize));
    list->setUniformItemSizes(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

MallowyardPanel::MallowyardPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/Mallowyard")).pixmap(20, 20));
    header->addWidget(icon);
    header->addWidget(new QLabel(QStringLiteral("<b>Mallowyard</b>"), this));
    header->addStretch();
    layout->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("storeSearch"));
    m_search->setPlaceholderText(tr("Search the store…"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_tabs = new QTabWidget(this);
    m_patterns = makeList(m_tabs, QStringLiteral("storePatterns"));
    m_projects = makeList(m_tabs, QStringLiteral("storeProjects"));
    m_tabs->addTab(m_patterns, tr("Patterns"));
    m_tabs->addTab(m_projects, tr("Projects"));
    layout->addWidget(m_tabs, 1);

    connect(m_search, &QLineEdit::returnPressed, this, &MallowyardPanel::onSearch);
    // A store item opens as a web store's does: on a click, and on Return
    // (or a double-click) on the current one.
    for (QListWidget* list : {m_patterns, m_projects}) {
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { open(item); });
        connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { open(item); });
    }
}

void MallowyardPanel::open(QListWidgetItem* item)
{
    // The clicks of a double-click open the item once.
    if (item && item == m_lastOpened && m_sinceOpened.isValid() &&
        m_sinceOpened.elapsed() < 2 * QApplication::doubleClickInterval())
        return;
    m_lastOpened = item;
    m_sinceOpened.start();
    if (!item)
        return;
    // An item whose window is open already is brought to the front, not
    // opened (and downloaded) twice.
    const bool project = item->listWidget() == m_projects;
    const QString id = item->data(Qt::UserRole).toString();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* shown = qobject_cast<PatternQuorrel*>(window);
        if (shown && shown->isVisible() && shown->storeId() == id &&
            (shown->kind() == PatternQuorrel::Project) == project) {
            shown->raise();
            shown->activateWindow();
            return;
        }
    }
    if (project)
        onProjectActivated(item);
    else
        onPatternActivated(item);
}

void MallowyardPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] { runSearch(QString()); });
}

void MallowyardPanel::onSearch()
{
    runSearch(m_search->text().trimmed());
}

void MallowyardPanel::runSearch(const QString& text)
{
    if (m_busy)
        return;
    QTimer::singleShot(0, this, [this, text] { _search(text); });
}

void MallowyardPanel::_search(const QString& text)
{
    if (m_busy)
        return;
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool newestFirst = text.trimmed().isEmpty();
    const QPointer<MallowyardPanel> alive(this);
    // Each call waits in the HTTP client's loop, input still handled.
    const QList<PatternQuorrel::ResultsType> patterns = PatternQuorrel::searchPatterns(text, PatternQuorrel::Pattern);
    const QList<PatternQuorrel::ResultsType> projects =
        alive ? PatternQuorrel::searchPatterns(text, PatternQuorrel::Project) : QList<PatternQuorrel::ResultsType>();
    QApplication::restoreOverrideCursor();
    if (!alive)
        return;
    populate(m_patterns, patterns, newestFirst);
    populate(m_projects, projects, newestFirst);
    m_busy = false;
}

void MallowyardPanel::populate(QListWidget* list, QList<PatternQuorrel::ResultsType> results, bool newestFirst)
{
    if (newestFirst) {
        std::stable_sort(results.begin(), results.end(),
                         [](const PatternQuorrel::ResultsType& a, const PatternQuorrel::ResultsType& b) {
                             return a.id > b.id;
                         });
        if (results.size() > NewestCount)
            results.resize(NewestCount);
    }
    list->clear();
    // A new batch: thumbnails still on their way for the old items are not
    // delivered.
    PatternThumbLoader* loader = PatternThumbLoader::instance();
    const int batch = loader->beginBatch(list);
    for (const PatternQuorrel::ResultsType& result : std::as_const(results)) {
        auto* item = new QListWidgetItem(result.icon, result.title, list);
        item->setToolTip(result.title);
        item->setData(Qt::UserRole, result.id);
        item->setData(Qt::UserRole + 1, result.url.toString());
        // The item lives as long as its batch: a cleared list begins another.
        loader->fetch(list, batch, result.id, [item](const QIcon& icon) { item->setIcon(icon); });
    }
}

void MallowyardPanel::onPatternActivated(QListWidgetItem* item)
{
    LibraryStore* store = LibraryStore::instance();
    if (!item || !store)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    const QUrl address(item->data(Qt::UserRole + 1).toString());
    CollectionItem* downloaded = store->downloadItem(address);
    if (downloaded)
        store->showStoreItem(QString::number(id), downloaded, mainForm);
}

void MallowyardPanel::onProjectActivated(QListWidgetItem* item)
{
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    // The window shows and deletes itself, and the empty project item with it.
    auto* window = new PatternQuorrel(QString::number(id), new Project, mainForm);
    window->setOwnsItem(true);
    // An installed project joins the project groups, its record made from
    // the store's.
    if (ProjectToolsUI* groups = projectGroups())
        connect(window, &PatternQuorrel::installed, groups, &ProjectToolsUI::showProject);
}

void MallowyardPanel::setProjectGroups(ProjectToolsUI* groups)
{
    m_projectGroups = groups;
}

ProjectToolsUI* MallowyardPanel::projectGroups() const
{
    if (m_projectGroups)
        return static_cast<ProjectToolsUI*>(m_projectGroups.data());
    return mainForm ? qobject_cast<ProjectToolsUI*>(
                          mainForm->sideDock().panel(QLatin1String(SideDockController::ProjectToolsKey)))
                    : nullptr;
}
