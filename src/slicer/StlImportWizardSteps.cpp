// The slicing wizard's later steps as the frame connects them: cutting,
// undercuts, the workspace, the outputs and the dragster board. Until a step
// is there its controls change nothing.
#include "slicer/StlImportWizard.h"

void StlImportWizard::accept()
{
    QWizard::accept();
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

void StlImportWizard::saveShape() {}
void StlImportWizard::setSaveDir() {}
void StlImportWizard::on_catLineEdit_editingFinished() {}
