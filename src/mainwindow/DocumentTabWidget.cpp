// Document tabs close through the window's close command, not the tab bar.
#include "mainwindow/DocumentTabWidget.h"

DocumentTabWidget::DocumentTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setDocumentMode(true);
}

void DocumentTabWidget::setCurrentTab(QWidget* page)
{
    const int index = page ? indexOf(page) : -1;
    if (index >= 0)
        setCurrentIndex(index);
}
