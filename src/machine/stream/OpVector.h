// A vector operation: an outline of points with tabs, loop and clean flags.
// Its origin, depths and pass are stored as swapped floats (see
// StreamFormat::toSwappedFloat), so only whole unit values survive.
#pragma once

#include "machine/stream/Op.h"
#include "machine/stream/Point.h"

#include <vector>

class OpVector : public Op {
public:
    enum FlagsEnum : uint16_t {
        FLAG_LOOP = 0x04,
        FLAG_TABS = 0x08,
        FLAG_CLEAN = 0x10,
        FLAG_HAS_SURFACE = 0x400,
        FLAG_THRU_CUT = 0x8000,
    };

    OperationsEnum type() const override { return OP_VECTOR; }
    int64_t size() const override { return StreamFormat::VECTOR_HEAD_SIZE + int64_t(_length); }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;
    Error deleteData() override;

    bool isLoop() const { return _flags & FLAG_LOOP; }
    bool doTabs() const { return _flags & FLAG_TABS; }
    bool doClean() const { return _flags & FLAG_CLEAN; }
    bool hasSurface() const { return _flags & FLAG_HAS_SURFACE; }
    bool isThruCut() const { return _flags & FLAG_THRU_CUT; }
    void setLoop(bool on) { _setFlag(FLAG_LOOP, on); }
    void setTabs(bool on) { _setFlag(FLAG_TABS, on); }
    void setClean(bool on) { _setFlag(FLAG_CLEAN, on); }
    void setHasSurface(bool on) { _setFlag(FLAG_HAS_SURFACE, on); }
    void setThruCut(bool on) { _setFlag(FLAG_THRU_CUT, on); }
    uint16_t upi() const { return _upi; }
    void setUpi(uint16_t v) { _upi = v; }

    // Values as a reader sees them: whole numbers.
    HB2::Point<float> origin() const;
    void setOrigin(const HB2::Point<float>& p);
    float maxDepth() const { return StreamFormat::fromSwappedFloat(_maxDepth); }
    void setMaxDepth(float v) { _maxDepth = StreamFormat::toSwappedFloat(v); }
    uint8_t minimumTabs() const { return _minimumTabs; }
    void setMinimumTabs(uint8_t v) { _minimumTabs = v; }
    uint8_t tabsPerFoot() const { return _tabsPerFoot; }
    void setTabsPerFoot(uint8_t v) { _tabsPerFoot = v; }
    float tabHeight() const { return StreamFormat::fromShortSwappedFloat(_tabHeight); }
    void setTabHeight(float v) { _tabHeight = StreamFormat::toShortSwappedFloat(v); }
    float maxPass() const { return StreamFormat::fromSwappedFloat(_maxPass); }
    void setMaxPass(float v) { _maxPass = StreamFormat::toSwappedFloat(v); }
    uint32_t points() const { return _points; }
    void setPoints(uint32_t n) { _points = n; }
    uint32_t length() const { return _length; }

    // Writing: copies the bytes into a buffer of the operation's own.
    void setData(const void* bytes, uint32_t length);
    const unsigned char* data(unsigned& length) const;
    // Reading: the next `count` bytes of data at the accessor's position.
    Error data(DataAccessor* accessor, void* buffer, int count) const;

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpVector>(); }

private:
    uint16_t _upi = 0;
    float _origin[3] = {}; // stored (swapped) forms
    float _maxDepth = 0;
    uint8_t _minimumTabs = 0, _tabsPerFoot = 0;
    float _tabHeight = 0;
    float _maxPass = 0;
    uint32_t _points = 0, _length = 0;
    std::vector<unsigned char> _bytes;
};
