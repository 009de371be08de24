// The operation record: a 12-byte head (kind, carve time, byte count to the
// next operation record) followed directly by one operation's body.
#pragma once

#include "machine/stream/Cmd.h"
#include "machine/stream/Op.h"
#include "machine/stream/StreamFormat.h"

#include <array>

class CmdOp : public Cmd {
public:
    class DataType {
    public:
        OperationsEnum opType() const { return _opType; }
        uint32_t carveTime() const { return _carveTime; }
        uint32_t next() const { return _next; }
        void setCarveTime(uint32_t v) { _carveTime = v; }
        void setNext(uint32_t v) { _next = v; }

    private:
        friend class CmdOp;
        OperationsEnum _opType = OP_NONE;
        uint32_t _carveTime = 0;
        uint32_t _next = 0;
    };

    CmdOp();
    ~CmdOp() override;
    CmdOp(const CmdOp&) = delete;
    CmdOp& operator=(const CmdOp&) = delete;

    int type() const override { return StreamFormat::KIND_OP; }
    bool is(uint16_t tag) const override { return tag == StreamFormat::TAG_OP; }
    // 12 plus the operation's size.
    int64_t size() const override;
    Error init() override;
    // Reads the head and the operation's fixed part into an operation object
    // of this record's own; 2 for an operation kind without a class.
    Error read(DataAccessor* accessor) override;
    // 2 without an operation.
    Error write(DataAccessor* accessor) override;
    Error deleteData() override;

    // Takes the operation and copies its kind into opType.
    void setOp(std::unique_ptr<Op> op);
    // The operation written or last read; null when none.
    Op* op() const { return _op; }
    void setCarveTime(uint32_t v) { _data.setCarveTime(v); }

    DataType& data() { return _data; }
    const DataType& data() const { return _data; }

protected:
    std::unique_ptr<Cmd> _make() const override { return std::make_unique<CmdOp>(); }

private:
    DataType _data;
    Op* _op = nullptr;
    std::unique_ptr<Op> _owned;
    // Reading: one operation object per kind, reused record after record.
    std::array<std::unique_ptr<Op>, 8> _decoders;
};
