// A firmware file over bytes in memory: the compiler writes every stream into
// one, and the emulator reads a program handed over as a byte array.
#pragma once

#include "machine/stream/Fio.h"

#include <QByteArray>

namespace HB2 {

class FioMem : public Fio {
public:
    // No buffer: opening for create allocates one of its own.
    FioMem() = default;
    // Over the caller's bytes, not copied; a length of 0 leaves it without a
    // buffer. Writes that fit change the caller's bytes; a write that needs
    // more room moves the stream to a buffer of its own first.
    FioMem(void* data, int length);
    ~FioMem() override;
    FioMem(const FioMem&) = delete;
    FioMem& operator=(const FioMem&) = delete;

    int open(void* target, ModeEnum mode, int length) override;
    int open(ModeEnum mode) override;
    void close() override;
    int read(char* buffer, int count) override;
    int write(const char* buffer, int count, bool flag = false) override;
    int tell() const override;
    int seek(int offset, SeekEnum origin) override;
    bool isEOF() const override;
    int length() const override { return _length; }
    const char* getFilename() const override { return ""; }

    // The stream's bytes (length() of them); null without a buffer.
    const char* data() const { return _buffer; }
    QByteArray toByteArray() const { return _buffer ? QByteArray(_buffer, _length) : QByteArray(); }
    int capacity() const { return _capacity; }

private:
    bool _grow(qint64 needed);
    void _release();

    char* _buffer = nullptr;
    bool _owned = false;
    int _length = 0;
    int _position = 0;
    int _capacity = 0;
};

} // namespace HB2
