// The "Mallowyard" tab of the side panel: the store's patterns and projects
// that match a search, with their thumbnails; a click opens the store item
// panel, from which the user downloads and installs the item. It asks
// the store nothing until it is first shown.
#pragma once

#include "web/dialogs/PatternQuorrel.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class ProjectToolsUI;

class MallowyardPanel : public QWidget {
    Q_OBJECT
public:
    // Without a search text only the newest results are listed.
    static constexpr int NewestCount = 40;

    explicit MallowyardPanel(QWidget* parent = nullptr);

    void runSearch(const QString& text);
    void populate(QListWidget* list, QList<PatternQuorrel::ResultsType> results, bool newestFirst);

    QLineEdit* searchBox() const { return m_search; }
    QTabWidget* tabs() const { return m_tabs; }
    QListWidget* patternsList() const { return m_patterns; }
    QListWidget* projectsList() const { return m_projects; }
    bool isBusy() const { return m_busy; }
    // The project groups panel that an installed store project joins: the
    // one set here, else the main window's.
    void setProjectGroups(ProjectToolsUI* groups);
    ProjectToolsUI* projectGroups() const;

public slots:
    void onSearch();
    void onPatternActivated(QListWidgetItem* item);
    void onProjectActivated(QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _search(const QString& text);
    // Opens the store item window for a list entry (of either list).
    void open(QListWidgetItem* item);

    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_patterns = nullptr;
    QListWidget* m_projects = nullptr;
    bool m_shown = false;
    bool m_busy = false;
    QPointer<QObject> m_projectGroups;
    QListWidgetItem* m_lastOpened = nullptr;
    QElapsedTimer m_sinceOpened;
};
