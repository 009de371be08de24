// The file menu of the system button: commands on the left, optionally a
// recent-files page beside them.
#pragma once

#include <QMenu>

class RibbonRecentFilesPage;

class RibbonSystemMenu : public QMenu {
    Q_OBJECT
public:
    explicit RibbonSystemMenu(QWidget* parent);

    // Adds the recent-files page under the caption; one page per menu, a
    // second call returns the first page with the new caption.
    RibbonRecentFilesPage* addPageRecentFile(const QString& caption);
    RibbonRecentFilesPage* recentFilesPage() const { return m_recent; }

private:
    RibbonRecentFilesPage* m_recent = nullptr;
};
