#include "machine/firmware/Locale.h"

#include "machine/firmware/Settings.h"

#include <cstdio>
#include <cstring>

const char* const Locale::_pMeasurementTable[2] = {"\"", " cm"};

namespace {
const tagSettingsEnum kLocaleTags[] = {TAG_SEPARATOR, TAG_MEASUREMENT, TAG_END};

// The formatted-print result is the uncut length; the caller needs the
// length that is really in the buffer.
size_t writtenLength(int printed, size_t size)
{
    if (printed < 0 || size == 0)
        return 0;
    return size_t(printed) < size ? size_t(printed) : size - 1;
}
} // namespace

Locale::Locale() : SettingsUpdate(kLocaleTags)
{
    s_instance = this;
    Settings::registerUpdate(this);
}

Locale::~Locale()
{
    if (s_instance == this)
        s_instance = nullptr;
}

size_t Locale::distToString(float inches, char* buf, size_t size, bool withUnit) const
{
    if (!buf)
        return 0;
    double value = _measurement == MEASURE_METRIC ? double(inToCm(inches)) : double(inches);
    int printed = withUnit ? std::snprintf(buf, size, "%.3f%s", value, _pMeasurementTable[_measurement])
                           : std::snprintf(buf, size, "%.3f", value);
    size_t length = writtenLength(printed, size);
    if (char* point = static_cast<char*>(std::memchr(buf, '.', length)))
        *point = _separator;
    return length;
}

size_t Locale::numToString(int value, char* buf, size_t size) const
{
    if (!buf)
        return 0;
    return writtenLength(std::snprintf(buf, size, "%d", value), size);
}

void Locale::_settingsChange(tagSettingsEnum tag, int value, Axis)
{
    if (tag == TAG_MEASUREMENT)
        _measurement = value != 0 ? MEASURE_METRIC : MEASURE_INCHES;
    else if (tag == TAG_SEPARATOR)
        _separator = value >= 2 && value <= 64 ? ',' : '.';
}
