// The end record: the tag alone, closing the stream before its trailer.
#pragma once

#include "machine/stream/Cmd.h"
#include "machine/stream/StreamFormat.h"

class CmdEnd : public Cmd {
public:
    int type() const override { return StreamFormat::KIND_END; }
    bool is(uint16_t tag) const override { return tag == StreamFormat::TAG_END; }
    int64_t size() const override { return StreamFormat::END_SIZE; }
    Error init() override
    {
        _tag = StreamFormat::TAG_END;
        return ERR_NONE;
    }
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;
    // The stored tag.
    uint16_t dummy() const { return _tag; }

protected:
    std::unique_ptr<Cmd> _make() const override { return std::make_unique<CmdEnd>(); }

private:
    uint16_t _tag = StreamFormat::TAG_END;
};
