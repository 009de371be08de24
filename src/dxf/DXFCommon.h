// The drawing units of a DXF file and the three workspace units, with the conversion
// between workspace units and their short names.
#pragma once

#include <QString>

// The DXF header variable $INSUNITS as the DXF standard numbers it, and 21 for a unit that is
// absent or out of range.
enum E_DXF_MEASUREMENT_UNITS {
    E_DXF_MEASUREMENT_UNITS_UNITLESS = 0,
    E_DXF_MEASUREMENT_UNITS_INCHES = 1,
    E_DXF_MEASUREMENT_UNITS_FEET = 2,
    E_DXF_MEASUREMENT_UNITS_MILES = 3,
    E_DXF_MEASUREMENT_UNITS_MILLIMETERS = 4,
    E_DXF_MEASUREMENT_UNITS_CENTIMETERS = 5,
    E_DXF_MEASUREMENT_UNITS_METERS = 6,
    E_DXF_MEASUREMENT_UNITS_KILOMETERS = 7,
    E_DXF_MEASUREMENT_UNITS_MICROINCHES = 8,
    E_DXF_MEASUREMENT_UNITS_MILS = 9,
    E_DXF_MEASUREMENT_UNITS_YARDS = 10,
    E_DXF_MEASUREMENT_UNITS_ANGSTROMS = 11,
    E_DXF_MEASUREMENT_UNITS_NANOMETERS = 12,
    E_DXF_MEASUREMENT_UNITS_MICRONS = 13,
    E_DXF_MEASUREMENT_UNITS_DECIMETERS = 14,
    E_DXF_MEASUREMENT_UNITS_DECAMETERS = 15,
    E_DXF_MEASUREMENT_UNITS_HECTOMETERS = 16,
    E_DXF_MEASUREMENT_UNITS_GIGAMETERS = 17,
    E_DXF_MEASUREMENT_UNITS_ASTRONOMICAL_UNITS = 18,
    E_DXF_MEASUREMENT_UNITS_LIGHT_YEARS = 19,
    E_DXF_MEASUREMENT_UNITS_PARSECS = 20,
    E_DXF_MEASUREMENT_UNITS_UNKNOWN = 21
};

// A workspace unit, also the position in the dialog's unit lists.
enum E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE {
    E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES = 0,
    E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS = 1,
    E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS = 2
};

class DXFCommon {
public:
    static DXFCommon s_rInstance;

    // A length in `from` times the factor is the length in `to`; 1.0 and a warning for a bad unit.
    double getMeasurementUnitConversionFactor(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE from,
                                              E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE to) const;
    // "in", "cm" or "mm"; "Bad Unit" and a warning for a bad unit.
    QString getMeasurementUnitName(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE unit) const;

private:
    static const double _conversionFactors[3][3];
};
