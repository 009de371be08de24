// Length fields: parsing, showing values, and resolving or creating the
// constraint variables typed into them.
#include "widgets/FractionEdit.h"

#include "core/dialogs/TykMessageBox.h"
#include "widgets/ConstraintVariables.h"
#include "widgets/FractionValidator.h"
#include "widgets/MainWindowRef.h"

FractionEdit::FractionEdit(QWidget* parent, const char* name) : QLineEdit(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // The line edit is the validator's parent and deletes it; setValidator() takes no ownership.
    m_validator = new FractionValidator(this);
    setValidator(m_validator);
}

bool FractionEdit::namesVariable() const
{
    return m_validator->allowVars() && FractionValidator::isVariableName(text());
}

bool FractionEdit::valid() const
{
    // An existing variable passes at once. An unknown name goes on to the length-only overload,
    // which has no rule for names, although the field's validator accepts it during typing.
    if (var())
        return true;
    lenEntry_t entry{};
    return m_validator->validate(text(), &entry) == QValidator::Acceptable;
}

ConsValue* FractionEdit::var() const
{
    ConstraintVariables* directory = ConstraintVariables::instance();
    if (!directory || !namesVariable())
        return nullptr;
    return directory->global(text());
}

ConsValue* FractionEdit::var(Dim value)
{
    if (ConsValue* existing = var())
        return existing;
    // With no directory, variables switched off, or text that isn't a name, null is returned
    // before any question is asked.
    ConstraintVariables* directory = ConstraintVariables::instance();
    if (!directory || !namesVariable())
        return nullptr;
    const QString name = text();
    // Catalogue message 30, "Create Variable".
    const int answer =
        TykMessageBox::question(MainWindowRef::widget(), 30, name, tr("Yes"), tr("No"), QString(), 0, 1);
    // Any answer but Yes leaves the directory as it was.
    if (answer != 0)
        return nullptr;
    return directory->global(name, value, false);
}

double FractionEdit::value() const
{
    // var() finds a variable only through the directory, so instance() needs no second null check
    // here.
    if (ConsValue* v = var())
        return ConstraintVariables::instance()->value(v);
    lenEntry_t entry{};
    // The state is ignored on purpose: refused text leaves in the entry what was processed before
    // the refusal.
    m_validator->validate(text(), &entry);
    return len_float(&entry);
}

void FractionEdit::setValue(double x, int decimals)
{
    // A whole-number field drops the decimals whatever the caller asks for: 12.6 shows as 13.
    if (decimals <= 0 || m_validator->intOnly())
        setText(QString::asprintf("%d", int(x + 0.5)));
    else
        setText(QString::asprintf("%.*f", decimals, x));
}

void FractionEdit::setValue(ConsValue* variable, double x, int decimals)
{
    ConstraintVariables* directory = ConstraintVariables::instance();
    if (variable && directory && m_validator->allowVars()) {
        const QString name = directory->name(variable);
        // var() could not read back a name of another form, so the number is shown instead.
        if (FractionValidator::isVariableName(name)) {
            setText(name);
            return;
        }
    }
    setValue(x, decimals);
}
