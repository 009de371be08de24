#include "machine/firmware/ConsoleUI.h"
#include "machine/firmware/Keypad.h"
#include "machine/firmware/UIKeypadCallback.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleUI, errorsGoToTheSink)
{
    QStringList lines;
    ConsoleUI ui([&](const QString& line) { lines << line; });
    EXPECT_EQ(ui.uiError("Bit", "Missing"), 1);
    // A null title or message still returns 1 but adds no line, so the sink holds just the line of
    // the first call.
    EXPECT_EQ(ui.uiError(nullptr, "Missing"), 1);
    EXPECT_EQ(ui.uiError("Bit", nullptr), 1);
    EXPECT_EQ(lines, QStringList{"Error: Bit : Missing"});
}

TEST(ConsoleUI, defaultSinkIsTheLog)
{
    LogCapture log;
    ConsoleUI ui;
    ui.uiError("Board", "Too long");
    EXPECT_TRUE(log.contains("Error: Board : Too long"));
}

TEST(ConsoleUI, answersAtOnce)
{
    ConsoleUI ui([](const QString&) {});
    AbstractUI& base = ui;
    EXPECT_EQ(ui.uiYesNo("t", "x"), 1);
    EXPECT_EQ(base.uiYesNoCancel("t", "x"), 1);
    EXPECT_EQ(base.uiAbortRetry("t", "x"), 0);
    EXPECT_EQ(base.uiOK("t", "x"), 1);
    EXPECT_EQ(base.uiSelect("t", "x", 3, "a", "b", "c"), 1);
    EXPECT_EQ(base.uiProgressStart("t", nullptr, 100), 0);
    EXPECT_EQ(base.uiPromptRun(), 1);
    float f = 2.5f;
    int i = 7;
    unsigned serial = 42;
    AbstractUI::NumberType type = AbstractUI::NUMBER_DISTANCE;
    // Entry prompts report acceptance and leave the caller's variable as it was, so the value
    // passed in acts as the answer.
    EXPECT_EQ(base.uiNumberEntry("t", "x", f, type), 1);
    EXPECT_EQ(base.uiNumberEntry("t", "x", i, type), 1);
    EXPECT_EQ(base.uiSerialEntry("t", "x", serial), 1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(serial, 42u);
}

TEST(ConsoleUI, injectedAnswersReachTheCaller)
{
    ConsoleUI::Answers answers;
    answers.abortRetry = 2;
    answers.yesNo = 0;
    answers.select = 3;
    ConsoleUI ui([](const QString&) {}, answers);
    AbstractUI& base = ui;
    EXPECT_EQ(base.uiAbortRetry("Bit", "Retry?"), 2);
    EXPECT_EQ(ui.uiYesNo("Board", "Ok?"), 0);
    EXPECT_EQ(base.uiSelect("Quality", "Pick", 3, "a", "b", "c"), 3);
}

TEST(Keypad, claimsAndReleasesKeys)
{
    UIKeypadCallback callback;
    EXPECT_EQ(callback.unHookKey(KEY_UP), 0u); // empty stays empty
    callback.hookKey(KeyMaskEnum(KEY_UP | KEY_DOWN));
    // unHookKey returns the keys still held after the release: up and down minus up leaves down.
    EXPECT_EQ(callback.unHookKey(KEY_UP), uint32_t(KEY_DOWN));
    EXPECT_EQ(callback._getAcquiredKeyMask(), uint32_t(KEY_DOWN));
    callback.hookKey(KEY_HELP);
    EXPECT_EQ(callback._getAcquiredKeyMask(), uint32_t(KEY_DOWN | KEY_HELP));
    Keypad keypad;
    EXPECT_EQ(keypad.waitForKey(KEY_OK, 100000), 0);
}

} // namespace
