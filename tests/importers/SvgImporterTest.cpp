// The SVG importer's element walk: fitting to the face and the drop point,
// definitions and their replays, skipped and unknown elements, and what a
// failed import leaves behind (nothing).
#include "SvgTestSupport.h"

namespace svgtest {

TEST_F(SvgBoard, FitsTheDrawingToTheFace)
{
    ASSERT_TRUE(importText(svg("<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>")));
    EXPECT_DOUBLE_EQ(importer->scale, 13.824);
    EXPECT_DOUBLE_EQ(importer->offset.x, 76.8);
    EXPECT_DOUBLE_EQ(importer->offset.y, 51.2);
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_EQ(importer->group->name, QStringLiteral("svg_group"));
}

} // namespace svgtest
