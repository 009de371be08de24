#include "machine/firmware-kt/BoardSetup.h"

namespace KT {

Point ZeroPosition;
Point SizeVector;

void resetBoardSetup()
{
    ZeroPosition = Point{};
    SizeVector = Point{};
}

} // namespace KT
