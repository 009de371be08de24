// The status bar under a ribbon window.
#pragma once

#include <QStatusBar>

class RibbonStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit RibbonStatusBar(QWidget* parent = nullptr);
};
