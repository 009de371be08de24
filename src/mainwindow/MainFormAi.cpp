// "AI Layer Slicer" as the catalogue's handler reaches it: the AI
// controller's own.
#include "mainwindow/MainForm.h"

#include "mainwindow/AiController.h"

void MainForm::layerSlicerFromAiTriggered()
{
    m_ai->layerSlicerFromAiTriggered();
}
