// The registered pocket record reader.
#include "carving/CarvingPocketData.h"

#include "core/Fio.h"

namespace {
// Keeps one process-wide function pointer that load forwards to; while it is null, load puts an
// error on the stream and returns null.
CarvingPocketData::Loader s_loader = nullptr;
}

CarvingPocketData* CarvingPocketData::load(Fio* fio, Carving* carving)
{
    if (!s_loader) {
        fio->setError(QStringLiteral("Pocket region data cannot be read here"));
        return nullptr;
    }
    return s_loader(fio, carving);
}

void CarvingPocketData::setLoader(Loader loader)
{
    s_loader = loader;
}

CarvingPocketData::Loader CarvingPocketData::loader()
{
    return s_loader;
}
