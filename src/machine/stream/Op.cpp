/*
 * Builds operations from a list of prototypes, one per kind, and gives the kinds their checked
 * transfers through a DataAccessor. create asks the prototypes for their kind and has the match
 * make a fresh object, so the prototypes themselves are never handed out. The transfer helpers
 * turn a missing accessor, a negative count or a short transfer into ERR_FATAL.
 */
#include "machine/stream/Op.h"

#include "machine/stream/DataAccessor.h"
#include "machine/stream/OpDisplay.h"
#include "machine/stream/OpDrill.h"
#include "machine/stream/OpEdgerout.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/OpKeyhole.h"
#include "machine/stream/OpRaster.h"
#include "machine/stream/OpVector.h"

#include <array>
#include <climits>

Op::~Op() = default;

namespace {
const std::array<std::unique_ptr<Op>, 7>& opPrototypes()
{
    // Built on the first call and then kept; a new kind needs an entry here and a larger array
    // size.
    static const std::array<std::unique_ptr<Op>, 7> list = {
        std::make_unique<OpGCode>(),  std::make_unique<OpDisplay>(),    std::make_unique<OpRaster>(),
        std::make_unique<OpVector>(), std::make_unique<OpDrill>(),      std::make_unique<OpEdgerout>(),
        std::make_unique<OpKeyhole>(),
    };
    return list;
}
} // namespace

std::unique_ptr<Op> Op::create(OperationsEnum kind)
{
    for (const auto& p : opPrototypes())
        if (p->is(kind)) {
            auto op = p->_make();
            op->init();
            return op;
        }
    return nullptr;
}

Error Op::_readData(DataAccessor* accessor, void* buffer, int count)
{
    if (!accessor || count < 0 || accessor->readData(static_cast<unsigned char*>(buffer), count) != count)
        return ERR_FATAL;
    return ERR_NONE;
}

Error Op::_readBytes(DataAccessor* accessor, unsigned char* bytes, int count)
{
    return _readData(accessor, bytes, count);
}

Error Op::_writeBytes(DataAccessor* accessor, const void* bytes, int64_t count)
{
    if (!accessor || count < 0)
        return ERR_FATAL;
    auto p = static_cast<const unsigned char*>(bytes);
    // Lengths can exceed the int that writeData takes: 3000000000 bytes go out as 2147483647 and
    // then 852516353.
    while (count > 0) {
        const int n = count > INT_MAX ? INT_MAX : int(count);
        if (!p || accessor->writeData(p, n) != n)
            return ERR_FATAL;
        p += n;
        count -= n;
    }
    return ERR_NONE;
}
