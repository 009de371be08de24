// The sign questionnaire's record: starting sizes, the build approach and
// its reasons, and the summary, which keeps the user's texts as typed.
#include "templates/SignSpec.h"

#include <gtest/gtest.h>

namespace {

// Runs each placement through its starting sizes, then drives the choice of approach by hand
// around the machine's limit.
TEST(SignSpec, PlacementsAndApproaches)
{
    struct Case {
        int placement;
        double width, height, thickness;
        int approach;
        const char* reason;
    };
    // Only the short side has to fit: 36 x 12 is a single piece because 12 is under the machine's
    // 15.5 inches, however long the other side is.
    const Case cases[] = {
        {0, 12, 8, 0.75, SignSpec::Single, "Fits your machine in one piece (12\" x 8\")."},
        {1, 36, 12, 1.0, SignSpec::Single, "Fits your machine in one piece (36\" x 12\")."},
        {2, 18, 10, 0.75, SignSpec::Single, "Fits your machine in one piece (18\" x 10\")."},
        {3, 10, 4, 0.5, SignSpec::Single, "Fits your machine in one piece (10\" x 4\")."},
        {4, 8, 3, 0.75, SignSpec::Single, "Fits your machine in one piece (8\" x 3\")."},
        {5, 12, 8, 0.75, SignSpec::Single, "Fits your machine in one piece (12\" x 8\")."},
    };
    for (const Case& c : cases) {
        SignSpec s;
        s.placement = c.placement;
        // 99 is no placement's size, so a side that the defaults failed to set would show up in
        // the checks below.
        s.width = s.height = 99;
        s.applyPlacementDefaults();
        EXPECT_EQ(s.width, c.width) << c.placement;
        EXPECT_EQ(s.height, c.height) << c.placement;
        EXPECT_EQ(s.thickness, c.thickness) << c.placement;
        EXPECT_EQ(s.approach, c.approach) << c.placement;
        EXPECT_EQ(s.approachReason(), QString::fromUtf8(c.reason)) << c.placement;
    }
    EXPECT_EQ(SignSpec::placementLabel(1), "Storefront / hanging sign");
    // A number outside the table gives a label instead of reading past its end.
    EXPECT_EQ(SignSpec::placementLabel(9), "Other");

    SignSpec s;
    s.width = 24;
    s.height = 18;
    // The short side of 24 x 18 is 18, more than 15.5, so the sign is split.
    s.chooseApproach();
    EXPECT_EQ(s.approach, SignSpec::Tiled);
    EXPECT_EQ(s.approachLabel(), "Tiled (split across boards)");
    EXPECT_EQ(s.approachReason(), "The short side (18\") is wider than the machine's 15.5\", so the design is split "
                                  "across boards you assemble.");
    // Exactly 15.5 still fits, as the limit itself is allowed. The choice also goes back from
    // Tiled to Single, so an earlier result does not stick.
    s.height = 15.5;
    s.chooseApproach();
    EXPECT_EQ(s.approach, SignSpec::Single);
    // Layered is the user's own choice and is kept, even at 40 x 40, which would otherwise be
    // split.
    s.approach = SignSpec::Layered;
    s.width = s.height = 40;
    s.chooseApproach();
    EXPECT_EQ(s.approach, SignSpec::Layered);
    EXPECT_EQ(s.approachReason(), "Built from stacked pieces for a dimensional, raised-layer look.");
    // An unknown approach gets the label of a single carving but no reason, since none would be
    // true of it.
    s.approach = 7;
    EXPECT_EQ(s.approachLabel(), "Single carving");
    EXPECT_TRUE(s.approachReason().isEmpty());
}

// The texts contain %3 and %10, which QString::arg would take for placeholders if they were
// inserted before a later arg call; they must come out as typed.
TEST(SignSpec, SummaryKeepsTheTextsAsTyped)
{
    SignSpec s;
    s.mainText = QStringLiteral("50%3 off");
    s.secondLine = QStringLiteral("Tom & Jerry's %10");
    s.artworkDescription = QStringLiteral("<b>&");
    // Typed &, < and > are escaped because the summary is HTML, while the apostrophe stays. Size,
    // location and style come from a fresh SignSpec.
    EXPECT_EQ(s.summary(), "<b>Text:</b> 50%3 off / Tom &amp; Jerry's %10<br><b>Location:</b> Wall plaque<br>"
                           "<b>Size:</b> 12\" x 8\" x 0.75\"<br><b>Build:</b> Single carving -- Fits your machine "
                           "in one piece (12\" x 8\").<br><b>Artwork:</b> AI artwork: \"&lt;b&gt;&amp;\"<br>"
                           "<b>Style:</b> rustic hand-carved wood");

    struct Case {
        int artwork;
        const char* description;
        const char* text;
    };
    const Case cases[] = {{0, "", "AI artwork: \"(none described)\""},
                          {1, "kept", "Library artwork"},
                          {2, "kept", "Text only"}};
    for (const Case& c : cases) {
        SignSpec t;
        t.artwork = c.artwork;
        t.artworkDescription = QString::fromUtf8(c.description);
        // The closing <br> is part of the search, so anything added after the expected text makes
        // it fail.
        EXPECT_TRUE(t.summary().contains(QStringLiteral("<b>Artwork:</b> %1<br>").arg(QString::fromUtf8(c.text))))
            << c.artwork;
    }
    // 9 lies outside the known styles and falls back to plain "rustic", shorter than the style
    // text in the summary above.
    const std::pair<int, const char*> styles[] = {{0, "realistic"}, {3, "clean modern minimalist"},
                                                  {4, "elegant ornate"}, {9, "rustic"}};
    for (const auto& [style, keyword] : styles) {
        SignSpec t;
        t.style = style;
        EXPECT_EQ(t.styleKeyword(), QString::fromLatin1(keyword));
    }
}

} // namespace
