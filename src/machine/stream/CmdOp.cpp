#include "machine/stream/CmdOp.h"

#include "machine/stream/DataAccessor.h"

using namespace StreamFormat;

CmdOp::CmdOp() = default;
CmdOp::~CmdOp() = default;

int64_t CmdOp::size() const
{
    return OP_HEAD_SIZE + (_op ? _op->size() : 0);
}

Error CmdOp::init()
{
    _data = DataType();
    _op = nullptr;
    _owned.reset();
    return ERR_NONE;
}

Error CmdOp::deleteData()
{
    if (_op)
        _op->deleteData();
    return ERR_NONE;
}

void CmdOp::setOp(std::unique_ptr<Op> op)
{
    _owned = std::move(op);
    _op = _owned.get();
    _data._opType = _op ? _op->type() : OP_NONE;
}

Error CmdOp::read(DataAccessor* accessor)
{
    unsigned char b[OP_HEAD_SIZE];
    if (Error e = _readBytes(accessor, b, OP_HEAD_SIZE))
        return e;
    _owned.reset();
    _op = nullptr;
    _data._opType = OperationsEnum(getU16BE(b + 2));
    _data._carveTime = getU32BE(b + 4);
    _data._next = getU32BE(b + 8);
    const unsigned kind = _data._opType;
    if (kind >= _decoders.size())
        return ERR_FATAL;
    if (!_decoders[kind])
        _decoders[kind] = Op::create(_data._opType);
    if (!_decoders[kind])
        return ERR_FATAL;
    Op* op = _decoders[kind].get();
    op->init();
    if (Error e = op->read(accessor))
        return e;
    _op = op;
    return ERR_NONE;
}

Error CmdOp::write(DataAccessor* accessor)
{
    if (!_op)
        return ERR_FATAL;
    unsigned char b[OP_HEAD_SIZE];
    putU16BE(b, TAG_OP);
    putU16BE(b + 2, _data._opType);
    putU32BE(b + 4, _data._carveTime);
    putU32BE(b + 8, _data._next);
    if (Error e = _writeBytes(accessor, b, OP_HEAD_SIZE))
        return e;
    return _op->write(accessor);
}
