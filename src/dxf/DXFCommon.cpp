/*
 * Converts between workspace units by table lookup and names them in the user's language; both
 * methods check the unit before indexing an array with it.
 */
#include "dxf/DXFCommon.h"

#include <QCoreApplication>

DXFCommon DXFCommon::s_rInstance;

// Row: the unit converted from; column: the unit converted to (inches, centimetres, millimetres).
const double DXFCommon::_conversionFactors[3][3] = {
    {1.0, 2.54, 25.4},
    {1.0 / 2.54, 1.0, 10.0},
    {1.0 / 25.4, 0.1, 1.0},
};

double DXFCommon::getMeasurementUnitConversionFactor(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE from,
                                                     E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE to) const
{
    // The cast to unsigned turns a negative unit into a huge number, so one comparison covers both
    // ends. The factor 1.0 leaves lengths unchanged.
    if (unsigned(from) > 2 || unsigned(to) > 2) {
        qWarning("DXFCommon::getMeasurementUnitConversionFactor() Bad unit");
        return 1.0;
    }
    // Row first, then column: 2 inches in millimetres is 2 * 25.4 = 50.8.
    return _conversionFactors[from][to];
}

QString DXFCommon::getMeasurementUnitName(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE unit) const
{
    static const char* const names[3] = {QT_TRANSLATE_NOOP("DXFCommon", "in"), QT_TRANSLATE_NOOP("DXFCommon", "cm"),
                                         QT_TRANSLATE_NOOP("DXFCommon", "mm")};
    if (unsigned(unit) > 2) {
        qWarning("DXFCommon::getMeasurementUnitName() Bad unit");
        return QStringLiteral("Bad Unit");
    }
    // Translated on each call, so the name follows a change of language.
    return QCoreApplication::translate("DXFCommon", names[unit]);
}
