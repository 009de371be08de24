/*
 * Checks how a help topic number becomes a web address and where the base of that address comes
 * from. The first test passes its own base and so does not depend on stored settings. The second
 * clears and writes the support address setting, then reads it back through baseAddress and the
 * one-argument urlFor.
 */
#include "widgets/Help.h"

#include "core/TykSettings.h"

#include <gtest/gtest.h>

TEST(Help, TopicUrls)
{
    // The base has no trailing slash, so the UseJig and PathOffset rows show a slash being added,
    // while 22 and -1 give the bare base.
    const QString base = QStringLiteral("https://support.example.org");
    const struct {
        int topic;
        const char* url;
    } cases[] = {
        {Help::GettingStarted, "https://support.example.org/getting-started"},
        {Help::UseJig, "https://support.example.org/"},
        {Help::ModelImport, "https://support.example.org/stl-importer-faq"},
        {Help::Tutorials, "https://support.example.org/learning_guide"},
        {Help::Keyhole, "https://support.example.org?s=keyhole"},
        {Help::TracingImage, "https://support.example.org?s=import%20tracing%20image"},
        {Help::DrillTool, "https://support.example.org?s=drill%20tool"},
        {Help::PathOffset, "https://support.example.org/"},
        {22, "https://support.example.org"},
        {-1, "https://support.example.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Help::urlFor(c.topic, base).toString(QUrl::FullyEncoded), QString::fromLatin1(c.url))
            << c.topic;
    // Valid topics therefore run from 0 to 21, which makes 22 in the table the first number past
    // the end.
    EXPECT_EQ(Help::_topicList.size(), 22);
    EXPECT_EQ(Help::urlFor(Help::Keyhole, base).query(), "s=keyhole");
}

TEST(Help, BaseAddressIsTheSupportSiteSetting)
{
    TykSettings().remove(QStringLiteral("support/baseUrl"));
    EXPECT_EQ(Help::baseAddress(), QString::fromLatin1(Help::defaultBaseAddress));
    // The key the run profile writes for the local stand-in, and the crash
    // upload reads: one address for the whole support site.
    TykSettings().setValue(QStringLiteral("support/baseUrl"), QStringLiteral("http://127.0.0.1:8123"));
    EXPECT_EQ(Help::urlFor(Help::GettingStarted).toString(), QStringLiteral("http://127.0.0.1:8123/getting-started"));
    // The setting outlives this test, so it is removed again to leave later readers the default.
    TykSettings().remove(QStringLiteral("support/baseUrl"));
}
