// Document tabs close through the window's close command, not the tab bar.
#include "mainwindow/DocumentTabWidget.h"

DocumentTabWidget::DocumentTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setDocumentMode(true);
}
