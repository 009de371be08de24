// A main window that carries a ribbon bar above its tool bars in place of a
// menu bar.
#pragma once

#include <QMainWindow>

class RibbonBar;

class RibbonMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RibbonMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~RibbonMainWindow() override;

    // The window's ribbon bar, made and installed on first use.
    RibbonBar* ribbonBar();

private:
    RibbonBar* m_ribbonBar = nullptr;
};
