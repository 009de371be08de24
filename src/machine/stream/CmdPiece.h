// The piece record: one board of the program with its size, carved range,
// deepest cut, jig and face count. Lengths are whole units of 1/upi inch.
// 100 bytes for the second newer-line model; 96 (no zMax) for the first.
#pragma once

#include "machine/stream/Cmd.h"
#include "machine/stream/StreamFormat.h"

class CmdPiece : public Cmd {
public:
    class DataType {
    public:
        const char* name() const { return _name; }
        BoardFlagsEnum flags() const { return _flags; }
        uint16_t upi() const { return _upi; }
        uint32_t width() const { return _width; }
        uint32_t length() const { return _length; }
        uint32_t depth() const { return _depth; }
        uint32_t xMin() const { return _xMin; }
        uint32_t xMax() const { return _xMax; }
        uint32_t zMax() const { return _zMax; }
        const char* jigName() const { return _jigName; }
        uint32_t jigWidthOfs1() const { return _jigWidthOfs1; }
        uint32_t jigWidthOfs2() const { return _jigWidthOfs2; }
        uint32_t jigLengthOfs() const { return _jigLengthOfs; }
        uint32_t jigCornerOfs() const { return _jigCornerOfs; }
        uint16_t numFaces() const { return _numFaces; }
        uint32_t carveTime() const { return _carveTime; }
        uint32_t next() const { return _next; }

        // In inches: the unit value divided by upi (0 when upi is 0).
        float widthF() const { return _inches(_width); }
        float lengthF() const { return _inches(_length); }
        float depthF() const { return _inches(_depth); }
        float xMinF() const { return _inches(_xMin); }
        float xMaxF() const { return _inches(_xMax); }
        float zMaxF() const { return _inches(_zMax); }
        void jigWidthOfsF(float& first, float& second) const
        {
            first = _inches(_jigWidthOfs1);
            second = _inches(_jigWidthOfs2);
        }
        float jigLengthOfsF() const { return _inches(_jigLengthOfs); }
        float jigCornerOfsF() const { return _inches(_jigCornerOfs); }
        bool isJigged() const { return _jigWidthOfs1 || _jigWidthOfs2 || _jigLengthOfs || _jigCornerOfs; }

        // The setters force the last byte to 0: 19 and 23 characters at most.
        void setName(const char* name);
        void setJigName(const char* name);
        void setFlags(BoardFlagsEnum f) { _flags = f; }
        void setUpi(uint16_t v) { _upi = v; }
        void setWidth(uint32_t v) { _width = v; }
        void setLength(uint32_t v) { _length = v; }
        void setDepth(uint32_t v) { _depth = v; }
        void setMinMaxUpi(uint32_t xMin, uint32_t xMax)
        {
            _xMin = xMin;
            _xMax = xMax;
        }
        void setMaxZUpi(uint32_t v) { _zMax = v; }
        void setJigWidthOfs(uint32_t first, uint32_t second)
        {
            _jigWidthOfs1 = first;
            _jigWidthOfs2 = second;
        }
        void setJigLengthOfs(uint32_t v) { _jigLengthOfs = v; }
        void setJigCornerOfs(uint32_t v) { _jigCornerOfs = v; }
        void setNumFaces(uint16_t v) { _numFaces = v; }
        void setCarveTime(uint32_t v) { _carveTime = v; }
        void setNext(uint32_t v) { _next = v; }

    private:
        friend class CmdPiece;
        float _inches(uint32_t v) const { return _upi ? float(v) / float(_upi) : 0.0f; }
        char _name[21] = {};
        BoardFlagsEnum _flags = BOARD_FLAT;
        uint16_t _upi = 0;
        uint32_t _width = 0, _length = 0, _depth = 0, _xMin = 0, _xMax = 0, _zMax = 0;
        char _jigName[25] = {};
        uint32_t _jigWidthOfs1 = 0, _jigWidthOfs2 = 0, _jigLengthOfs = 0, _jigCornerOfs = 0;
        uint16_t _numFaces = 0;
        uint32_t _carveTime = 0;
        uint32_t _next = 0;
    };

    int type() const override { return StreamFormat::KIND_PIECE; }
    bool is(uint16_t tag) const override { return tag == StreamFormat::TAG_PIECE; }
    int64_t size() const override { return _compact ? StreamFormat::PIECE_COMPACT_SIZE : StreamFormat::PIECE_SIZE; }
    Error init() override;
    // The form follows the accessor's compact-piece flag.
    Error read(DataAccessor* accessor) override;
    // The form follows this record's own flag.
    Error write(DataAccessor* accessor) override;

    bool compact() const { return _compact; }
    void setCompact(bool compact) { _compact = compact; }

    DataType& data() { return _data; }
    const DataType& data() const { return _data; }

protected:
    std::unique_ptr<Cmd> _make() const override { return std::make_unique<CmdPiece>(); }

private:
    DataType _data;
    bool _compact = false;
};
