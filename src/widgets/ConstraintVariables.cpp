// The process-wide directory of constraint variables seen by the length fields.
#include "widgets/ConstraintVariables.h"

namespace {

ConstraintVariables* s_directory = nullptr;

} // namespace

ConstraintVariables* ConstraintVariables::instance()
{
    return s_directory;
}

void ConstraintVariables::setInstance(ConstraintVariables* directory)
{
    s_directory = directory;
}
