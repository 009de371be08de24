// The ribbon: a row of page tabs over the current page, with a system button
// before the tabs and a quick-access bar above them. Pages can be hidden and
// disabled; the tab row follows.
#pragma once

#include <QList>
#include <QWidget>

class QIcon;
class QStackedWidget;
class QTabBar;
class RibbonPage;
class RibbonQuickAccessBar;
class RibbonSystemButton;

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    // Adds a page under the title at the end of the row.
    RibbonPage* addPage(const QString& title);
    RibbonPage* page(int index) const;
    int pageCount() const;
    int currentPageIndex() const;
    // Ignored for an index out of range or for a hidden or disabled page.
    void setCurrentPageIndex(int index);

    // The system button before the tabs; made by the first call, later calls
    // only change its icon and text.
    RibbonSystemButton* addSystemButton(const QIcon& icon, const QString& text);
    RibbonSystemButton* systemButton() const { return m_systemButton; }
    RibbonQuickAccessBar* quickAccessBar() const { return m_quickAccessBar; }

    // The window frame drawn by the ribbon; only a switch here.
    void setFrameThemeEnabled(bool enabled = true);
    bool isFrameThemeEnabled() const { return m_frameTheme; }
    // The one-row simplified layout; only a switch here.
    void setSimplifiedMode(bool on);
    bool simplifiedMode() const { return m_simplified; }

    QTabBar* tabBar() const { return m_tabs; }

signals:
    void currentPageIndexChanged(int index);

private:
    friend class RibbonPage;
    // A page's title, visibility or enabled state changed.
    void pageChanged(RibbonPage* page);

    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    RibbonQuickAccessBar* m_quickAccessBar;
    RibbonSystemButton* m_systemButton = nullptr;
    QList<RibbonPage*> m_pages;
    bool m_frameTheme = false;
    bool m_simplified = false;
};
