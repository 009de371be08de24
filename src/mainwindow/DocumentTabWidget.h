// The main window's document area: one tab per open document.
#pragma once

#include <QTabWidget>

class DocumentTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit DocumentTabWidget(QWidget* parent);
    using QTabWidget::tabBar;

    // Makes the tab holding `page` current; a widget that is no page of
    // this tab widget changes nothing.
    void setCurrentTab(QWidget* page);
};
