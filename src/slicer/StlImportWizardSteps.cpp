// The slicing wizard's later steps as the frame connects them: orientation,
// tilt and scale, cutting, undercuts, the workspace, the outputs and the
// dragster board. Until a step is there its controls change nothing.
#include "slicer/StlImportWizard.h"

#include <QSlider>

void StlImportWizard::accept()
{
    QWizard::accept();
}

bool StlImportWizard::acceptDrop(StlSliceItem*, StlSliceItem*)
{
    return false;
}

bool StlImportWizard::_loadWorkspace(const QString&, QProgressDialog*)
{
    return false;
}

bool StlImportWizard::_setupBoard()
{
    return false;
}

QString StlImportWizard::_initCatName()
{
    return QString();
}

void StlImportWizard::rotateUp() {}
void StlImportWizard::rotateDown() {}
void StlImportWizard::rotateLeft() {}
void StlImportWizard::rotateRight() {}
void StlImportWizard::spinLeft() {}
void StlImportWizard::spinRight() {}
void StlImportWizard::flip() {}
void StlImportWizard::flipZ() {}
void StlImportWizard::resetAxes() {}
void StlImportWizard::on_lockAspectToolButton_clicked() {}
void StlImportWizard::on_xScaleEdit_editingFinished() {}
void StlImportWizard::on_yScaleEdit_editingFinished() {}
void StlImportWizard::on_zScaleEdit_editingFinished() {}
void StlImportWizard::on_xSizeEdit_editingFinished() {}
void StlImportWizard::on_ySizeEdit_editingFinished() {}
void StlImportWizard::on_zSizeEdit_editingFinished() {}
void StlImportWizard::on_tiltLineEdit_editingFinished() {}
void StlImportWizard::on_spinLineEdit_editingFinished() {}
void StlImportWizard::on_tiltSlider_valueChanged(int) {}
void StlImportWizard::on_spinSlider_valueChanged(int) {}
void StlImportWizard::on_tiltAbsUp90Btn_clicked() {}
void StlImportWizard::on_tiltAbsUp45Btn_clicked() {}
void StlImportWizard::on_tiltAbsDown45Btn_clicked() {}
void StlImportWizard::on_tiltAbsDown90Btn_clicked() {}
void StlImportWizard::on_tiltRelUp1Btn_clicked() {}
void StlImportWizard::on_tiltRelUp7Btn_clicked() {}
void StlImportWizard::on_tiltRelDown1Btn_clicked() {}
void StlImportWizard::on_tiltRelDown7Btn_clicked() {}
void StlImportWizard::on_tiltCenterBtn_clicked() {}
void StlImportWizard::on_spinRelCCW1Btn_clicked() {}
void StlImportWizard::on_spinRelCCW7Btn_clicked() {}
void StlImportWizard::on_spinRelCW1Btn_clicked() {}
void StlImportWizard::on_spinRelCW7Btn_clicked() {}
void StlImportWizard::on_spinAbsCCW180Btn_clicked() {}
void StlImportWizard::on_spinAbsCCW45Btn_clicked() {}
void StlImportWizard::on_spinAbsCCW90Btn_clicked() {}
void StlImportWizard::on_spinAbsCW180Btn_clicked() {}
void StlImportWizard::on_spinAbsCW45Btn_clicked() {}
void StlImportWizard::on_spinAbsCW90Btn_clicked() {}
void StlImportWizard::on_spinCenterBtn_clicked() {}
void StlImportWizard::relTilt(double, bool) {}
void StlImportWizard::absTilt(double, bool) {}

void StlImportWizard::tiltRangeCheck(double& value, bool isSpin)
{
    const QSlider* slider = isSpin ? ui.spinSlider : ui.tiltSlider;
    value = std::clamp(value, double(slider->minimum()), double(slider->maximum()));
}

void StlImportWizard::tiltCalcTimeout() {}
void StlImportWizard::takeSlice() {}
void StlImportWizard::returnStrays() {}
void StlImportWizard::showSlice(QTreeWidgetItem*, int) {}
void StlImportWizard::onStlContextMenuRequested(const QPoint&) {}
void StlImportWizard::onExportContextMenuRequested(const QPoint&) {}
void StlImportWizard::renameItem() {}
void StlImportWizard::sliceItemChanged(QTreeWidgetItem*, int) {}
void StlImportWizard::showPlaneToggled(bool) {}
void StlImportWizard::colorizeUndercutToggled(bool) {}
void StlImportWizard::setUndercutAngle(const QString&) {}
void StlImportWizard::suggestCutAngle() {}
void StlImportWizard::cutOffUndercut() {}
void StlImportWizard::planeFromSurface(const Point3d<double>&, const Point3d<double>&) {}
void StlImportWizard::setRefPlane(bool) {}
void StlImportWizard::setRefAxis(bool) {}
void StlImportWizard::saveShape() {}
void StlImportWizard::setSaveDir() {}
void StlImportWizard::on_catLineEdit_editingFinished() {}
