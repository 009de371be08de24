// Formats distances for the machine's display in inches or centimetres,
// following the measurement and separator settings.
#pragma once

#include "machine/firmware/SettingsUpdate.h"

#include <cstddef>

class Locale : public SettingsUpdate {
public:
    enum Measurement : int {
        MEASURE_INCHES = 0,
        MEASURE_METRIC = 1,
    };
    static const char* const _pMeasurementTable[2];

    // Becomes the instance and listens to the measurement and separator.
    Locale();
    ~Locale() override;
    static Locale* instance() { return s_instance; }

    char getSeparator() const { return _separator; }
    int getMeasurement() const { return _measurement; }

    // "%.3f" of the inches (times 2.54 when metric), with the unit text when
    // asked, cut to the buffer, the point replaced by the separator. Returns
    // the length written, 0 for a null buffer.
    size_t distToString(float inches, char* buf, size_t size, bool withUnit) const;
    size_t numToString(int value, char* buf, size_t size) const;

    static float inToCm(float in) { return in * 2.54f; }
    static float cmToIn(float cm) { return cm / 2.54f; }
    static float lbToKg(float lb) { return lb * 0.4536f; }
    static float kgToLb(float kg) { return kg / 0.4536f; }

    // The locale listens to whole-number settings only; a real-valued one
    // reaches the listener's own no-op.
    using SettingsUpdate::_settingsChange;
    void _settingsChange(tagSettingsEnum tag, int value, Axis) override;

private:
    char _separator = '.';
    int _measurement = MEASURE_INCHES;
    static inline Locale* s_instance = nullptr;
};
