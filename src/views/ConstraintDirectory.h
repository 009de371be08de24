// The constraint system's named value variables as the length fields see
// them. Installed for the process at start-up.
#pragma once

#include "widgets/ConstraintVariables.h"

class ConstraintDirectory : public ConstraintVariables {
public:
    // Installs the process's directory (idempotent).
    static void install();

    ConsValue* global(const QString& name) override;
    ConsValue* global(const QString& name, Dim value, bool fixed) override;
    QString name(const ConsValue* variable) const override;
    Dim value(const ConsValue* variable) const override;
};
