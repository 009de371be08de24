// A router bit as the machine program sees it.
#include "bits/BitDefType.h"

#include "geometry/Fatal.h"

#include <cstring>

BitDefType::BitDefType(int id_, const char* name_, float diameter_, float maxDepth_)
    : id(id_), diameter(diameter_), maxDepth(maxDepth_)
{
    if (name_) {
        // At most 31 bytes so that the field always ends with a zero.
        std::strncpy(name, name_, sizeof(name) - 1);
        name[sizeof(name) - 1] = 0;
    }
}

int BitDefType::carveIndex(QualityEnum q)
{
    if (int(q) >= QUALITY_CARVE_COUNT)
        tykFatal("Bit: carve quality outside Draft to Optimal");
    return int(q);
}

void BitDefType::addCarveData(QualityEnum q, const VelType* vel, int stepover)
{
    CarveEntry& e = carve[carveIndex(q)];
    e.stepover = stepover;
    e.vel = vel ? *vel : VelType();
}

void BitDefType::getCarveData(QualityEnum q, VelType* vel, int& stepover) const
{
    const CarveEntry& e = carve[carveIndex(q)];
    stepover = e.stepover;
    if (vel)
        *vel = e.vel;
}

void BitDefType::addVectorData(const VelType* vel)
{
    vector = vel ? *vel : VelType();
}

void BitDefType::getVectorData(VelType* vel) const
{
    if (vel)
        *vel = vector;
}
