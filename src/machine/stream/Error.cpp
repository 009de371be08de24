#include "machine/stream/Error.h"

std::atomic<bool> Error::_abort{false};

namespace {
// Indexed by code; null marks an unassigned code.
const char* const kMessages[] = {
    "No error",
    "Aborted",
    "Fatal error",
    "BOARD_NOT_MEASURED",
    "BOARD_NOT_LOADED",
    "INVALID_ORIGIN",
    "ERROR_BOARD_SIZE",
    "Surface not found",
    "BIT_NOT_MEASURED",
    "BIT_NOT_LOADED",
    "BIT_NOT_FOUND",
    "INVALID_BIT_TYPE",
    "INVALID_BIT_DATA",
    "Directory is empty",
    "Unable to read directory",
    "Invalid File",
    nullptr,
    "VECTOR_INVALID_CHECKSUM",
    "VECTOR_CORRUPT",
    "INVALID_UPI",
    "INVALID_PROJECT",
    "UNSUPPORTED_VERSION",
    "INVALID_PARAMETERS",
    "ERROR SCAN CREATE",
    "ERROR SCAN WRITE",
    "ERROR SCAN MOTION",
    "ERROR SCAN USB REMOVED",
    "ERROR SCAN ABORT",
    "NO_MEMORY",
    "DRIVER_UNAVAILABLE",
    "NOT_HOMED",
    "Motion Failure",
    "Edge not found",
    "Invalid edge state",
    "Edge delta missed",
    "Edge probe fault",
    "Roller stuck",
    "ERROR_BACKLASH",
    "CUTMOTOR_DISABLED",
    "CUTMOTOR_STALLED",
    "CUTMOTOR_UNRESPONSIVE",
    "ROLLERS_UNRESPONSIVE",
    "Weight Sensor Unresponsive",
    "ERROR_KEYPAD_UNRESPONSIVE",
    "ERROR_ENCODERS_UNRESPONSIVE",
    "ERROR_SETTINGS_CORRUPT",
    "ERROR_SETTINGS_OUT_OF_RANGE",
    "ERROR_TIME_CORRUPT",
    nullptr,
    "Keypad Failure",
    "Weight Failure",
    "Probe Failure",
    "Homing Sensor Failure",
    "Invalid Parameter Failure",
    "X Motor Failure",
    "Y Motor Failure",
    "Z Motor Failure",
    "Aux Sensor Failure",
    "Cut Motor Failure",
    "Negative Y Backlash Failure",
    "X Search Range Exceeded",
    "Y Search Range Exceeded",
    "Surface Find Failure",
    "Unexpected Probe Contact",
    "Calibration out of range",
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == 65);
} // namespace

const char* Error::message(int code)
{
    if (code < 0 || code > 64 || !kMessages[code])
        return "Error undefined";
    return kMessages[code];
}

const char* Error::message() const
{
    return message(int(*this));
}
