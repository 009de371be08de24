// The button before the ribbon's tabs that opens the file menu.
#pragma once

#include <QToolButton>

class RibbonSystemMenu;

class RibbonSystemButton : public QToolButton {
    Q_OBJECT
public:
    explicit RibbonSystemButton(QWidget* parent);
    RibbonSystemMenu* systemMenu() const { return m_menu; }

private:
    RibbonSystemMenu* m_menu;
};
