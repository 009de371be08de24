// The shared owner of the carvings profile surfaces read.
#include "shapes/ShapeCarvings.h"

#include "carving/CarvingRecordScope.h"

ShapeCarvings::ShapeCarvings(const QList<CarvingNode*>& taken, std::shared_ptr<ShapeCarvings> before)
    : earlier(std::move(before))
{
    CarvingRecordScope::hold(&nodes, taken);
}

ShapeCarvings::~ShapeCarvings()
{
    CarvingRecordScope::destroyTaken(nodes, nullptr);
}
