// The error value of the command stream, the newer-line firmware emulation and
// the compile path: one numbered code with a fixed text, plus one process-wide
// abort flag that makes every error test read as "Aborted" while it is set.
#pragma once

#include <atomic>

// The numbers are fixed: the firmware, the stream reader and the compile path
// compare and report them by number. 16 and 48 are unassigned.
enum ErrEnum : int {
    ERR_NONE = 0,
    ERR_ABORTED = 1,
    ERR_FATAL = 2,
    ERR_BOARD_NOT_MEASURED = 3,
    ERR_BOARD_NOT_LOADED = 4,
    ERR_INVALID_ORIGIN = 5,
    ERR_BOARD_SIZE = 6,
    ERR_SURFACE_NOT_FOUND = 7,
    ERR_BIT_NOT_MEASURED = 8,
    ERR_BIT_NOT_LOADED = 9,
    ERR_BIT_NOT_FOUND = 10,
    ERR_INVALID_BIT_TYPE = 11,
    ERR_INVALID_BIT_DATA = 12,
    ERR_DIRECTORY_EMPTY = 13,
    ERR_DIRECTORY_UNREADABLE = 14,
    ERR_INVALID_FILE = 15,
    ERR_VECTOR_INVALID_CHECKSUM = 17,
    ERR_VECTOR_CORRUPT = 18,
    ERR_INVALID_UPI = 19,
    ERR_INVALID_PROJECT = 20,
    ERR_UNSUPPORTED_VERSION = 21,
    ERR_INVALID_PARAMETERS = 22,
    ERR_SCAN_CREATE = 23,
    ERR_SCAN_WRITE = 24,
    ERR_SCAN_MOTION = 25,
    ERR_SCAN_USB_REMOVED = 26,
    ERR_SCAN_ABORT = 27,
    ERR_NO_MEMORY = 28,
    ERR_DRIVER_UNAVAILABLE = 29,
    ERR_NOT_HOMED = 30,
    ERR_MOTION_FAILURE = 31,
    ERR_EDGE_NOT_FOUND = 32,
    ERR_INVALID_EDGE_STATE = 33,
    ERR_EDGE_DELTA_MISSED = 34,
    ERR_EDGE_PROBE_FAULT = 35,
    ERR_ROLLER_STUCK = 36,
    ERR_BACKLASH = 37,
    ERR_CUTMOTOR_DISABLED = 38,
    ERR_CUTMOTOR_STALLED = 39,
    ERR_CUTMOTOR_UNRESPONSIVE = 40,
    ERR_ROLLERS_UNRESPONSIVE = 41,
    ERR_WEIGHT_SENSOR_UNRESPONSIVE = 42,
    ERR_KEYPAD_UNRESPONSIVE = 43,
    ERR_ENCODERS_UNRESPONSIVE = 44,
    ERR_SETTINGS_CORRUPT = 45,
    ERR_SETTINGS_OUT_OF_RANGE = 46,
    ERR_TIME_CORRUPT = 47,
    ERR_KEYPAD_FAILURE = 49,
    ERR_WEIGHT_FAILURE = 50,
    ERR_PROBE_FAILURE = 51,
    ERR_HOMING_SENSOR_FAILURE = 52,
    ERR_INVALID_PARAMETER_FAILURE = 53,
    ERR_X_MOTOR_FAILURE = 54,
    ERR_Y_MOTOR_FAILURE = 55,
    ERR_Z_MOTOR_FAILURE = 56,
    ERR_AUX_SENSOR_FAILURE = 57,
    ERR_CUT_MOTOR_FAILURE = 58,
    ERR_NEGATIVE_Y_BACKLASH_FAILURE = 59,
    ERR_X_SEARCH_RANGE_EXCEEDED = 60,
    ERR_Y_SEARCH_RANGE_EXCEEDED = 61,
    ERR_SURFACE_FIND_FAILURE = 62,
    ERR_UNEXPECTED_PROBE_CONTACT = 63,
    ERR_CALIBRATION_OUT_OF_RANGE = 64,
};

// An operation starts from the failure it reports when it cannot complete,
// assigns ERR_NONE on success and returns the value; `|=` keeps the first
// failure of a sequence. Tests read "true" as failure.
class Error {
public:
    Error(ErrEnum code = ERR_NONE) : _code(code) {}

    // Sets or clears the process-wide abort flag. The emulator thread reads it
    // while the user's cancel sets it from the GUI thread.
    static void abort(bool on) { _abort.store(on, std::memory_order_relaxed); }
    static bool aborted() { return _abort.load(std::memory_order_relaxed); }

    // The code's fixed text; "Error undefined" for codes outside 0 to 64 and
    // for the two unassigned codes.
    const char* message() const;
    static const char* message(int code);
    explicit operator const char*() const { return message(); }

    Error& operator=(ErrEnum code)
    {
        _code = code;
        return *this;
    }
    // Takes the code only while the value holds no failure.
    Error& operator|=(ErrEnum code)
    {
        if (_code == ERR_NONE)
            _code = code;
        return *this;
    }
    Error& operator|=(const Error& other) { return *this |= other._code; }

    bool operator==(ErrEnum code) const { return _code == code || (code == ERR_ABORTED && aborted()); }
    bool operator!=(ErrEnum code) const { return !(*this == code); }

    explicit operator bool() const { return aborted() || _code != ERR_NONE; }
    operator int() const { return aborted() ? int(ERR_ABORTED) : int(_code); }
    operator ErrEnum() const { return aborted() ? ERR_ABORTED : _code; }
    // The stored code, regardless of the abort flag.
    ErrEnum code() const { return _code; }

private:
    ErrEnum _code;
    static std::atomic<bool> _abort;
};
