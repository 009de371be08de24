// A probe scan of a board's surface as the machine stores it on its card
// (".tvs" in the card's "SCANS" folder): a header with the scanned length,
// width, height steps per inch and grid, then rows × cols 16-bit heights.
//
// Current layout (version 1), little-endian, 32-byte header: magic "NSBH",
// version, the 12-character name, length and width (floats, inches), zUpi,
// rows, cols. Older layout (version 0), big-endian, 13-byte header: length,
// width and zUpi as 24-bit numbers with 8 fraction bits, rows, cols.
#pragma once

#include <QByteArray>

#include <cstdint>

#include <memory>

namespace HB2 {
class Fio;
}

class ScanFile {
public:
    static constexpr int HEADER_SIZE = 32;
    static constexpr int OLD_HEADER_SIZE = 13;
    static constexpr uint32_t MAGIC = 0x4842534E; // "NSBH" read little-endian
    static constexpr const char* NAME = "scan0001.tvs";

    // The folder that names are joined to; may be null.
    explicit ScanFile(const char* folder);
    ~ScanFile();
    ScanFile(const ScanFile&) = delete;
    ScanFile& operator=(const ScanFile&) = delete;

    // With length 0 the first argument is a file name (joined to the folder
    // with a slash); otherwise it points to `length` bytes of a scan held in
    // memory, which must outlive the reading. Leaves the position at the
    // first height.
    bool open(const char* pathOrBytes, int length);
    // Creates "scan0001.tvs" in the folder and writes its header. Refused
    // unless length and width are above 0 and zUpi, rows and cols non-zero.
    bool create(float length, float width, unsigned short zUpi, unsigned short rows, unsigned short cols);
    static void _createUnique(char* name);

    // Move `count` samples; return the samples moved (never more than the
    // file holds), 0 without a file.
    int write(const unsigned short* heights, int count);
    int read(unsigned short* heights, int count);
    // Records the size when not yet known and closes.
    bool close();

    // The file's size in bytes once known, else the current position. An
    // older-layout file reports its size plus 19, so that the completeness
    // test reads the same for both layouts. Size grids to read from this,
    // never from rows × cols alone.
    int getSize() const;
    bool isIncomplete() const;

    int getVersion() const { return _version; }
    float getLength() const { return _length; }
    float getWidth() const { return _width; }
    unsigned short getZUpi() const { return _zUpi; }
    unsigned short getRows() const { return _rows; }
    unsigned short getCols() const { return _cols; }
    // The first 8 characters of the name and a terminator (9 bytes).
    void getName(char* name) const;

private:
    QByteArray _path(const char* name) const;
    void _reset();

    QByteArray _folder;
    bool _hasFolder = false;
    std::unique_ptr<HB2::Fio> _fio;
    int _size = 0;
    int _version = 0;
    char _name[13] = {};
    float _length = 0;
    float _width = 0;
    unsigned short _zUpi = 0;
    unsigned short _rows = 0;
    unsigned short _cols = 0;
};
