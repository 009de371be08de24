// The length check of the length fields.
#include "widgets/FractionValidator.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <cstring>

FractionValidator::FractionValidator(QObject* parent, const char* name) : QValidator(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

bool FractionValidator::isVariableName(const QString& text)
{
    // Compiled once and shared by later calls. A1_b matches; 1a and an empty text do not.
    static const QRegularExpression re(QStringLiteral("^[a-z]\\w*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

QValidator::State FractionValidator::validate(QString& text, int&) const
{
    // The form of the name is enough here; whether such a variable exists is for FractionEdit to
    // find out.
    if (m_allowVars && isVariableName(text))
        return Acceptable;
    lenEntry_t entry{};
    return validate(text, &entry);
}

void FractionValidator::fixup(QString&) const {}

QValidator::State FractionValidator::validate(const QString& text, lenEntry_t* entry) const
{
    // Whole parts up to the maximum: 11.9995 admits 12, 11.5 admits 11.
    const double limit = std::trunc(m_maxLimit + 0.001);
    // Clamped before the conversion, so a huge maximum cannot overflow int and a negative one
    // gives 0. The default 999.0 gives 999.
    const int wholeLimit = limit >= double(INT_MAX / 10) ? INT_MAX / 10 : limit < 0 ? 0 : int(limit);
    len_init(entry, wholeLimit, 99, 3, m_minLimit < 0 ? 1 : 0);

    const QByteArray typed = text.toLatin1();
    for (const char c : typed) {
        const bool digit = c >= '0' && c <= '9';
        // Whole-number fields stop "/", "." and spaces here; a minus sign still goes to the
        // machine, which was told above whether to take one.
        if (m_intOnly && !digit && c != '-')
            return Invalid;
        if (len_process(entry, static_cast<unsigned char>(c)) != 0)
            return Invalid;
    }

    // The machine's echo must be what was typed: a dropped or converted
    // character (1000, 05, 1-3/4, 1.2345) makes the text invalid.
    const char* machine = len_str(entry);
    const char* mine = typed.constData();
    // Matching signs are stepped over so that the zero test below sees the first character of the
    // number.
    if (mine[0] == '-' && machine[0] == '-') {
        ++mine;
        ++machine;
    }
    // Empty text, or a lone minus the machine echoed, skips the comparison and is judged by
    // len_isValid() alone.
    if (*mine != '\0') {
        // A zero before the point may be present on one side only: 0.5 and .5 count as equal.
        if (mine[0] == '0' && mine[1] == '.' && machine[0] == '.')
            ++mine;
        else if (machine[0] == '0' && machine[1] == '.' && mine[0] == '.')
            ++machine;
        if (std::strcmp(mine, machine) != 0)
            return Invalid;
    }
    return len_isValid(entry) ? Acceptable : Intermediate;
}
