// What the length fields need of the constraint solver's global value
// variables: find one by name, create one, read its name and length. The
// solver installs its directory at start-up; without one no name resolves.
#pragma once

#include "core/Dim.h"

#include <QString>

class ConsValue;

class ConstraintVariables {
public:
    virtual ~ConstraintVariables() = default;

    // The global variable of exactly that name (case-sensitive, deleted ones
    // skipped); null for an empty name or when none has it.
    virtual ConsValue* global(const QString& name) = 0;
    // The existing variable of that name (its value unchanged), or a new global
    // length variable holding value; null for an empty name.
    virtual ConsValue* global(const QString& name, Dim value, bool flag) = 0;
    virtual QString name(const ConsValue* variable) const = 0;
    // The length in board units.
    virtual Dim value(const ConsValue* variable) const = 0;

    static ConstraintVariables* instance();
    static void setInstance(ConstraintVariables* directory);
};
