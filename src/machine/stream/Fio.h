// The firmware's byte file interface: every read and write of the command
// stream, the emulated firmware and the scan files goes through it. This is not
// the application's record reader `Fio` in core; the two share nothing.
#pragma once

namespace HB2 {

class Fio {
public:
    enum ModeEnum { MODE_CLOSED = 0, MODE_READ = 1, MODE_APPEND = 2, MODE_CREATE = 3 };
    // Named so as not to collide with the C library's SEEK_* macros.
    enum SeekEnum { FROM_CURRENT = 0, FROM_START = 1, FROM_END = 2 };
    // The error state kept by every stream: set by the failing operation,
    // cleared when open(ModeEnum) starts.
    enum StateEnum {
        STATE_OK = 0,
        STATE_OPEN_FAILED = 1,
        STATE_NOT_OPEN = 2,
        STATE_SHORT_READ = 3,
        STATE_SHORT_WRITE = 4,
        STATE_REMOVE_FAILED = 7,
    };

    virtual ~Fio();

    // Opens over a source (a buffer for memory streams, a UTF-8 file name for
    // files) and then in the mode. Returns the error state, 0 on success.
    virtual int open(void* target, ModeEnum mode, int length) = 0;
    // Opens the current buffer or file in the mode; returns the error state.
    virtual int open(ModeEnum mode) = 0;
    virtual void close() = 0;
    // Reads up to count bytes; returns the bytes read.
    virtual int read(char* buffer, int count) = 0;
    // Writes the bytes; returns the bytes written. The flag is unused.
    virtual int write(const char* buffer, int count, bool flag = false) = 0;
    virtual int tell() const = 0;
    // Moves and returns the new position.
    virtual int seek(int offset, SeekEnum origin) = 0;
    virtual bool isEOF() const = 0;
    virtual int length() const = 0;
    virtual const char* getFilename() const = 0;

    ModeEnum mode() const { return _mode; }
    int state() const { return _state; }

protected:
    ModeEnum _mode = MODE_CLOSED;
    mutable int _state = STATE_OK;
};

} // namespace HB2
