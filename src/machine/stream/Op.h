// One operation carried by an operation record: a fixed head by kind, maybe
// followed by variable data (points, text, an encoded pattern). Kinds form a
// registry parallel to the records'; readers keep their own objects.
#pragma once

#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"

#include <cstdint>
#include <memory>

class DataAccessor;

class Op {
public:
    // Chain flags shared by every kind: the first and last operation of a
    // run that the machine carves without lifting.
    enum ChainFlagsEnum : uint16_t { CHAIN_BEGIN = 0x01, CHAIN_END = 0x02 };

    virtual ~Op();

    virtual OperationsEnum type() const = 0;
    bool is(OperationsEnum kind) const { return kind == type(); }
    // Bytes of the head and the data (64 bits: data lengths come from files).
    virtual int64_t size() const = 0;
    // Stores the kind's defaults.
    virtual Error init() = 0;
    // Reads the fixed head; the data stays in the stream for data() calls.
    virtual Error read(DataAccessor* accessor) = 0;
    // Writes the head, then the data.
    virtual Error write(DataAccessor* accessor) = 0;
    virtual Error deleteData() { return ERR_NONE; }

    uint16_t flags() const { return _flags; }
    void setFlags(uint16_t f) { _flags = f; }
    bool chainBegin() const { return _flags & CHAIN_BEGIN; }
    bool chainEnd() const { return _flags & CHAIN_END; }
    void setChainBegin(bool on) { _setFlag(CHAIN_BEGIN, on); }
    void setChainEnd(bool on) { _setFlag(CHAIN_END, on); }

    // A new, initialised operation of the kind; null for an unknown kind.
    static std::unique_ptr<Op> create(OperationsEnum kind);

protected:
    virtual std::unique_ptr<Op> _make() const = 0;
    void _setFlag(uint16_t bits, bool on) { _flags = on ? uint16_t(_flags | bits) : uint16_t(_flags & ~bits); }
    // Reads `count` bytes of the operation's data at the accessor's position:
    // 2 when fewer arrive.
    static Error _readData(DataAccessor* accessor, void* buffer, int count);
    static Error _readBytes(DataAccessor* accessor, unsigned char* bytes, int count);
    static Error _writeBytes(DataAccessor* accessor, const void* bytes, int64_t count);

    uint16_t _flags = 0;
};
