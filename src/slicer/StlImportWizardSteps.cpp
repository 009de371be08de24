// The slicing wizard's later steps as the frame connects them: cutting,
// undercuts, the workspace, the outputs and the dragster board. Until a step
// is there its controls change nothing.
#include "slicer/StlImportWizard.h"

bool StlImportWizard::_setupBoard()
{
    return false;
}

