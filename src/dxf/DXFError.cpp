/*
 * Builds the entries of the validation table: a default one for no error, and one that takes over
 * the caller's description by moving it.
 */
#include "dxf/DXFError.h"

DXFError::DXFError()
    : _error(E_DXF_ERROR_NONE), _severity(E_DXF_ERROR_SEVERITY_NONE),
      _entityType(E_DXF_ENTITY_TYPE_UNINITIALIZED), _description(QStringLiteral("unintialized error description"))
{
}

DXFError::DXFError(E_DXF_ERROR error, E_DXF_ERROR_SEVERITY severity, E_DXF_ENTITY_TYPE entityType,
                   QString description)
    : _error(error), _severity(severity), _entityType(entityType), _description(std::move(description))
{
}
