#include "machine/stream/Cmd.h"

#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdEnd.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/DataAccessor.h"

#include <array>

Cmd::~Cmd() = default;

namespace {
// Built on first use rather than by static registration, which a static
// library's linker could drop.
const std::array<std::unique_ptr<Cmd>, 6>& cmdPrototypes()
{
    static const std::array<std::unique_ptr<Cmd>, 6> list = {
        std::make_unique<CmdProject>(), std::make_unique<CmdPiece>(), std::make_unique<CmdFace>(),
        std::make_unique<CmdBit>(),     std::make_unique<CmdOp>(),    std::make_unique<CmdEnd>(),
    };
    return list;
}
} // namespace

const Cmd* Cmd::prototype(uint16_t tag)
{
    for (const auto& p : cmdPrototypes())
        if (p->is(tag))
            return p.get();
    return nullptr;
}

std::unique_ptr<Cmd> Cmd::create(uint16_t tag)
{
    const Cmd* proto = prototype(tag);
    if (!proto)
        return nullptr;
    auto record = proto->_make();
    record->init();
    return record;
}

Error Cmd::_readBytes(DataAccessor* accessor, unsigned char* bytes, int count)
{
    if (!accessor || accessor->readData(bytes, count) != count)
        return ERR_FATAL;
    return ERR_NONE;
}

Error Cmd::_writeBytes(DataAccessor* accessor, const unsigned char* bytes, int count)
{
    if (!accessor || accessor->writeData(bytes, count) != count)
        return ERR_FATAL;
    return ERR_NONE;
}
