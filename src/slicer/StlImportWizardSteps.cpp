// The slicing wizard's later steps as the frame connects them: cutting,
// undercuts, the workspace, the outputs and the dragster board. Until a step
// is there its controls change nothing.
#include "slicer/StlImportWizard.h"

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
