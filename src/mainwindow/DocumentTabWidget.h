// The main window's document area: one tab per open document.
#pragma once

#include <QTabWidget>

class DocumentTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit DocumentTabWidget(QWidget* parent);
    using QTabWidget::tabBar;
};
