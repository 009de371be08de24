// A program file on the older-line machine's card, as the firmware reads it.
// In the emulation the file is the program buffer of the run; reads copy
// from it and report failures as results, never by raising an error.
#pragma once

#include <cstdint>
#include <vector>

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

// The raster pattern being carved: its header, scales and the two row
// buffers, read byte by byte through a 256-byte block of the program.
struct PatternReader {
    uint8_t buffer[256] = {};
    int position = 0; // next byte in the block
    int count = 0;    // bytes in the block

    uint16_t columns = 0;   // samples along a line
    uint16_t rows = 0;      // samples across the lines
    uint16_t maxHeight = 0; // the height that stands for the full depth
    int32_t sizeX = 0;      // counts
    int32_t sizeY = 0;
    int32_t depth = 0;
    int64_t scaleX = 0; // counts per row, in 1/256
    int64_t scaleY = 0; // counts per column, in 1/256
    std::vector<int16_t> row[2];           // the nearer row, then the next
    bool rowZero[2] = {true, true};       // a row holds only zeros
    int currentRow = 0;                   // index of row[0]
    uint32_t rowsStart = 0;               // program offset of the first row

    static constexpr int kEnd = 1; // no byte is left

    // 0 with the byte, kEnd at the end of the program, FileUtil::kNotOpen.
    int next(FileUtil& file, uint8_t& byte);
    // The program offset of the next byte next() answers.
    uint32_t offset(const FileUtil& file) const { return file.position() - uint32_t(count - position); }
    void reset();
};

extern PatternReader pattern;

} // namespace KT
