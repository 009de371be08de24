// The Laser page's commands as the catalogue's handlers reach them: each is
// the page controller's own.
#include "mainwindow/MainForm.h"

#include "mainwindow/LaserPageController.h"

void MainForm::laserFillToggled(bool on)
{
    m_laserPage->laserFillToggled(on);
}

void MainForm::laserEtchTriggered()
{
    m_laserPage->laserEtchTriggered();
}

void MainForm::laserCutTriggered()
{
    m_laserPage->laserCutTriggered();
}

void MainForm::makeLaserVectorGroup()
{
    m_laserPage->makeLaserVectorGroup();
}

void MainForm::laserTestGrid()
{
    m_laserPage->laserTestGrid();
}

void MainForm::laserUseSettings()
{
    m_laserPage->laserUseSettings();
}

void MainForm::laserSliceTriggered()
{
    m_laserPage->laserSliceTriggered();
}

void MainForm::layerSlicerTriggered()
{
    m_laserPage->layerSlicerTriggered();
}
