// Reads an SVG file as the Import SVG dialog's preview does: through the
// guard's clean copy into a small picture. Whatever the bytes, the picture is
// null or exactly the size asked.
#include "FuzzSupport.h"

#include "importers/SvgPreview.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QImage picture = SvgPreview::render(FuzzSupport::bytes(data, size), QSize(32, 32));
    if (!picture.isNull() && picture.size() != QSize(32, 32))
        std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";
    seeds.add(QStringLiteral("sized"), head + "width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\"/></svg>");
    seeds.add(QStringLiteral("view-box"), head + "viewBox=\"0 0 5 5\"><circle cx=\"2\" cy=\"2\" r=\"2\"/></svg>");
    seeds.add(QStringLiteral("no-size"), head + "><path d=\"M0 0 L5 5\"/></svg>");
    seeds.add(QStringLiteral("picture"),
              head + "width=\"9\" height=\"9\"><image width=\"9\" height=\"9\" xlink:href=\"file:///etc/hosts\"/></svg>");
    seeds.add(QStringLiteral("entity"), "<!DOCTYPE svg [<!ENTITY a \"x\">]><svg width=\"1\" height=\"1\">&a;</svg>");
}
