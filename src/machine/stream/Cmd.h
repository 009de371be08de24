// One record of the command stream. Each kind (project, piece, face, bit,
// operation, end) is a subclass holding its fields in host order; read()
// decodes the record's bytes from a DataAccessor, write() emits them.
//
// A registry of one read-only prototype per kind turns a tag into a new
// record object of that kind. Readers keep their own decoding objects (see
// ProjectFile), so two streams can be read at once on different threads.
#pragma once

#include "machine/stream/Error.h"

#include <cstdint>
#include <memory>

class DataAccessor;

class Cmd {
public:
    virtual ~Cmd();

    // The kind code (StreamFormat::KindEnum).
    virtual int type() const = 0;
    virtual bool is(uint16_t tag) const = 0;
    // Bytes in the stream, tag included (64 bits: an operation's size comes
    // from the file).
    virtual int64_t size() const = 0;
    // Stores the tag and the kind's defaults.
    virtual Error init() = 0;
    // Both return 2 when the accessor is missing or fewer bytes than required
    // moved.
    virtual Error read(DataAccessor* accessor) = 0;
    virtual Error write(DataAccessor* accessor) = 0;
    // Frees data the record holds beyond its fixed fields.
    virtual Error deleteData() { return ERR_NONE; }
    virtual Error test() { return ERR_NONE; }

    // A new record of the kind whose prototype claims the tag, initialised;
    // null when no kind does.
    static std::unique_ptr<Cmd> create(uint16_t tag);
    // The prototype that claims the tag, or null.
    static const Cmd* prototype(uint16_t tag);

protected:
    virtual std::unique_ptr<Cmd> _make() const = 0;

    // Fixed-size transfers that fail with 2 when short.
    static Error _readBytes(DataAccessor* accessor, unsigned char* bytes, int count);
    static Error _writeBytes(DataAccessor* accessor, const unsigned char* bytes, int count);
};
