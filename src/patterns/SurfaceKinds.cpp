// The registry of surface kinds: contours, textures and materials are built
// in; the profile kinds join when their subsystem registers them.
#include "patterns/SurfaceKinds.h"

#include "patterns/Surface.h"

#include <array>
#include <mutex>

namespace {

// The type byte indexes the table directly, so slot 0 (TypeNone) exists but isKnown keeps it out
// of reach.
constexpr int typeCount = Surface::TypeEdgeProfile + 1;

Surface* makeComputed(int type)
{
    return new Surface(static_cast<Surface::Type>(type));
}

struct Registry {
    std::mutex lock;
    std::array<SurfaceKinds::Maker, typeCount> makers{};

    // Slots not set here stay null, so create answers null for those kinds until add installs a
    // maker.
    Registry()
    {
        makers[Surface::TypeContour] = &makeComputed;
        makers[Surface::TypeTexture] = &makeComputed;
        makers[Surface::TypeMaterial] = &makeComputed;
    }
};

Registry& registry()
{
    // Built on the first call, so add works even while other static objects are still being
    // constructed.
    static Registry r;
    return r;
}

} // namespace

bool SurfaceKinds::isKnown(int type)
{
    return type >= Surface::TypeContour && type < typeCount;
}

Surface* SurfaceKinds::create(int type)
{
    if (!isKnown(type))
        return nullptr;
    Maker maker;
    {
        // Only the pointer is copied under the lock. The maker runs after its release, so it may
        // itself call into the registry without deadlocking.
        std::lock_guard<std::mutex> guard(registry().lock);
        maker = registry().makers[size_t(type)];
    }
    return maker ? maker(type) : nullptr;
}

void SurfaceKinds::add(int type, Maker maker)
{
    if (!isKnown(type))
        return;
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().makers[size_t(type)] = maker;
}

bool SurfaceKinds::isAvailable(int type)
{
    if (!isKnown(type))
        return false;
    std::lock_guard<std::mutex> guard(registry().lock);
    return registry().makers[size_t(type)] != nullptr;
}
