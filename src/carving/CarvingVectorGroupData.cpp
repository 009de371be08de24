// The registered vector group data maker and record reader.
#include "carving/CarvingVectorGroupData.h"

#include "core/Fio.h"

namespace {
// Both pointers stay null until registered; making data then yields null without complaint, while
// loading reports an error on the stream.
CarvingVectorGroupData::Maker s_maker = nullptr;
CarvingVectorGroupData::Loader s_groupLoader = nullptr;
}

CarvingVectorGroupData* CarvingVectorGroupData::make()
{
    return s_maker ? s_maker() : nullptr;
}

CarvingVectorGroupData* CarvingVectorGroupData::load(Fio* fio, CarvingBoard* board)
{
    // A null result alone would not tell the caller why the read stopped, so the stream carries
    // the error.
    if (!s_groupLoader) {
        fio->setError(QStringLiteral("Vector group data cannot be read here"));
        return nullptr;
    }
    return s_groupLoader(fio, board);
}

void CarvingVectorGroupData::setMaker(Maker maker)
{
    s_maker = maker;
}

void CarvingVectorGroupData::setLoader(Loader loader)
{
    s_groupLoader = loader;
}
