#include "machine/firmware/Bit.h"

namespace HB2 {

Error Bit::setOperation(BitCarveTypeEnum type)
{
    _carveType = type;
    if (type == BIT_CARVE_NONE) {
        _rangeRule = false;
        return ERR_NONE;
    }
    if (type > BIT_CARVE_VECTOR || _carve[type].v1 == 0)
        return ERR_INVALID_BIT_TYPE;
    _rangeRule = true;
    return ERR_NONE;
}

void Bit::_setCarve(BitCarveTypeEnum type, const CarveDataType& table)
{
    if (type <= BIT_CARVE_VECTOR)
        _carve[type] = table;
}

} // namespace HB2
