/*
 * Lets code that knows only the ConstraintVariables interface reach the named variables, by
 * forwarding each lookup to ConsValue and reading a null variable as an empty name or 0.
 */
#include "views/ConstraintDirectory.h"

#include "constraints/ConsValue.h"

void ConstraintDirectory::install()
{
    // Built on the first call and kept until exit, so the registered pointer stays valid.
    static ConstraintDirectory directory;
    setInstance(&directory);
}

ConsValue* ConstraintDirectory::global(const QString& name)
{
    return ConsValue::global(name);
}

ConsValue* ConstraintDirectory::global(const QString& name, Dim value, bool fixed)
{
    return ConsValue::global(name, value, fixed);
}

QString ConstraintDirectory::name(const ConsValue* variable) const
{
    return variable ? variable->name : QString();
}

Dim ConstraintDirectory::value(const ConsValue* variable) const
{
    return variable ? Dim(variable->value) : Dim(0);
}
