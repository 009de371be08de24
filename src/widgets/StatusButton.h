// The button at the left end of the main window's status bar: the status
// icon and text, a blink that draws attention and a menu of status entries.
#pragma once

#include <QToolButton>

class QMainWindow;
class QMenu;

class StatusButton : public QToolButton {
    Q_OBJECT
public:
    explicit StatusButton(QMainWindow* window);
    ~StatusButton() override;

    // A null icon shows none; a non-zero count blinks for that many seconds.
    void setIcon(const QIcon* icon, int blinkCount);
    void setStatus(QString text, const QIcon& icon, bool announce);
    void addMenu(QMenu* submenu);
    void addMenuAction(QAction* action);
    void removeMenuAction(QAction* action);

    QMenu* menu() const { return m_menu; }
    int blinkCount() const { return m_blinkCount; }
    bool blinking() const { return m_timer != 0; }
    // Runs one blink tick, as the timer does.
    void tick();

    // The most recently built status button.
    static StatusButton* _pInstance;

public slots:
    void triggered(QAction* pAction);
    void customContextMenuRequested(QPoint pos);

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QMenu* m_menu;
    int m_blinkCount = 0;
    bool m_shown = false;
    int m_timer = 0;
};
