// The process-wide main window pointer.
#include "widgets/MainWindowRef.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> s_mainWindow;

} // namespace

QWidget* MainWindowRef::widget()
{
    return s_mainWindow;
}

void MainWindowRef::set(QWidget* mainWindow)
{
    s_mainWindow = mainWindow;
}
