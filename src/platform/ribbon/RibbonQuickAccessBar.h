// The small bar of favourite commands above the ribbon's tabs, ending with a
// customize button whose menu shows or hides each of them.
#pragma once

#include <QToolBar>

class QMenu;
class QToolButton;

class RibbonQuickAccessBar : public QToolBar {
    Q_OBJECT
public:
    explicit RibbonQuickAccessBar(QWidget* parent);

    QToolButton* customizeButton() const { return m_customize; }

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void fillCustomizeMenu();

    QToolButton* m_customize;
    QMenu* m_menu;
    QAction* m_customizeHolder = nullptr;
};
