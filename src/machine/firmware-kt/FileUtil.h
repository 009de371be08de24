// A program file on the older-line machine's card, as the firmware reads it.
// In the emulation the file is the program buffer of the run; reads copy
// from it and report failures as results, never by raising an error.
#pragma once

#include <cstdint>

namespace KT {

class FileUtil {
public:
    // Read results.
    static constexpr int kOk = 0;
    static constexpr int kShort = 6;    // fewer bytes than asked for were left
    static constexpr int kNotOpen = -5;

    FileUtil() = default;
    FileUtil(const uint8_t* data, int32_t length);

    // Opens for reading from the start; false without a program.
    bool open();
    void close() { _open = false; }
    bool isOpen() const { return _open; }
    bool mounted() const { return _mounted; }

    // Copies up to n bytes from the read position; kOk when all came.
    int read(void* buffer, int n);
    // Moves the read position; false outside 0 .. length.
    bool seek(int64_t position);
    uint32_t position() const { return _position; }
    int32_t length() const { return _length; }
    int lastResult() const { return _lastResult; }
    const uint8_t* data() const { return _data; }

private:
    const uint8_t* _data = nullptr;
    int32_t _length = 0;
    uint32_t _position = 0;
    bool _open = false;
    bool _mounted = false;
    int _lastResult = 0;
};

// Reads the raster pattern data byte by byte through a 256-byte block.
struct PatternReader {
    uint8_t buffer[256] = {};
    int position = 0; // next byte in the block
    int count = 0;    // bytes in the block

    static constexpr int kEnd = 1; // no byte is left

    // 0 with the byte, kEnd at the end of the program, FileUtil::kNotOpen.
    int next(FileUtil& file, uint8_t& byte);
    void reset() { position = count = 0; }
};

extern PatternReader pattern;

} // namespace KT
