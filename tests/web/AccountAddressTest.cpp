// Where credentials may go: https anywhere, plain http only to a loopback
// address; a refusal is logged by host only.
#include "LogCapture.h"

#include "web/AccountAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountAddress, CredentialsGoOnlyToSecureAddresses)
{
    struct Case {
        const char* address;
        bool allowed;
    };
    // The refused rows each isolate one cause. The ftp row has a loopback host, so the scheme
    // alone refuses it, and the row with "user@" differs from the allowed one below it just by
    // that user name.
    const Case cases[] = {
        {"http://accounts.example.test", false},
        {"ftp://127.0.0.1:21", false},
        {"http://user@127.0.0.1:9", false},
        {"http://127.0.0.1:9", true},
        {"http://127.1.2.3:9", true}, // all of 127.0.0.0/8 is loopback
        {"http://[::1]:9", true},
        {"https://accounts.example.test", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountAddress::mayCarryCredentials(QUrl(QLatin1String(c.address))), c.allowed) << c.address;
}

TEST(AccountAddress, RefusalNamesTheHostOnly)
{
    LogCapture log;
    EXPECT_FALSE(AccountAddress::checkCredentials(
        QUrl(QStringLiteral("http://ai.example.test/genpattern_stl.php?token=secret-token")), "AiPatternJob"));
    EXPECT_TRUE(log.contains(QStringLiteral("AiPatternJob: refusing to send credentials to host ai.example.test")));
    // Path and query are looked for separately, so a log line that dropped the query but kept the
    // path would still fail.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QLatin1String("secret-token"))) << qPrintable(line);
        EXPECT_FALSE(line.contains(QLatin1String("genpattern"))) << qPrintable(line);
    }
    EXPECT_TRUE(AccountAddress::checkCredentials(QUrl(QStringLiteral("https://ai.example.test/x")), "AiPatternJob"));
    // The origin drops the path and spells out the port even when the address has none: https
    // without a port gives 443.
    EXPECT_EQ(AccountAddress::origin(QUrl(QStringLiteral("https://ai.example.test/x"))),
              QStringLiteral("https://ai.example.test:443"));
}

} // namespace
