/*
 * Checks that message titles and texts are found by numeric id and that numbered placeholders are
 * filled from one string of values separated by colons. The table is indexed by id, so an entry
 * left out shifts those after it; the first test guards against that. The others pin how
 * buildMessage splits and inserts values, how joinArgs prepares them, and what an unknown id
 * gives.
 */
#include "support/LogCapture.h"

#include "core/MessageCatalogue.h"

#include <gtest/gtest.h>

TEST(MessageCatalogue, TableIsInStepWithTheIds)
{
    EXPECT_EQ(MessageCatalogue::title(0), "Install Error");
    EXPECT_EQ(MessageCatalogue::title(96), "This will take a very long time to carve");
    EXPECT_EQ(MessageCatalogue::text(91),
              "No machine definitions (.pp files) were found in the Hobbelstane library's "
              "machines folder or with the application");
    // Ids not in use are empty entries.
    EXPECT_TRUE(MessageCatalogue::title(9).isEmpty());
    // Id 9 lies inside the table and 97 is one past 96, the highest id looked up here. Both give
    // empty text, so the result alone does not tell them apart.
    EXPECT_TRUE(MessageCatalogue::text(9).isEmpty());
    EXPECT_TRUE(MessageCatalogue::text(97).isEmpty());

    int used = 0;
    for (int id = 0; id < MessageCatalogue::Count; ++id)
        used += MessageCatalogue::text(id).isEmpty() ? 0 : 1;
    // Entries are counted by their text, so adding or removing a message changes this number.
    EXPECT_EQ(used, 79);

    // The start-up check names the first entry that is out of step.
    const MessageCatalogue::Entry shifted[] = {{0, "A", "a"}, {2, "C", "c"}, {3, "D", "d"}};
    LogCapture log;
    // Id 1 is left out: index 0 matches, but index 1 holds id 2 and index 2 holds id 3. The log
    // must name index 1, where the shift begins.
    EXPECT_EQ(MessageCatalogue::checkTable(shifted, 3), 2);
    EXPECT_TRUE(log.contains("tykmessagebox: messages[1] holds id 2 (\"C\") -- the table is out of step with "
                             "MessageID from here down"));
}

TEST(MessageCatalogue, Placeholders)
{
    // Values fill %1, %2 and so on by position. With "60:152.4" the placeholders from %3 on stay
    // as they are; with "a:b" the text of 40 uses the first value and drops the second.
    const struct {
        MessageID id;
        QString args;
        QString expected;
    } cases[] = {
        {8, "two words",
         "The carvings in this project are arranged outside of the required board margins.  It will require "
         "scaling "
         "or use of a jig.\nSpecifically:\n\ntwo words"},
        {73, "60:152.4:14.5:36.8:5:12.7",
         "Your requested dimensions are outside machine limits.  The maximum size is 60\" (152.4 cm) long by "
         "14.5\" "
         "(36.8 cm) wide by 5\" (12.7 cm) thick."},
        {73, "60:152.4",
         "Your requested dimensions are outside machine limits.  The maximum size is 60\" (152.4 cm) long by "
         "%3\" "
         "(%4 cm) wide by %5\" (%6 cm) thick."},
        {2, "", "The font \"%1\" is missing.\nA similar substitution was made from the available fonts."},
        {40, "a:b", "a already exists.  Do you want to replace it?"},
        {40, "", "%1 already exists.  Do you want to replace it?"},
        // Empty parts are kept.
        {10, ":7",
         "The board diameter required to fit this shape ( inches) is larger than is supported by the rotary "
         "jig (7 inches).\n\nIf you choose to ignore this warning the pattern will be clipped.\n\nDo you "
         "wish "
         "to continue?"},
        // A value that holds a placeholder is shown as written, not filled again.
        {11, "100%2:9",
         "The board length required to fit this shape (100%2 inches) is larger than is supported by "
         "the rotary jig (9 inches).  Can't continue."},
        // An escaped colon stays inside its value.
        {37, "C\\:/work/a.tvn\\: disk full", "Save Error: C:/work/a.tvn: disk full"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageCatalogue::buildMessage(c.id, c.args), c.expected)
            << c.id << " " << c.args.toStdString();
}

TEST(MessageCatalogue, JoinArgsKeepsColonsInValues)
{
    // The colon in the path must be escaped: otherwise buildMessage would split there and %1 would
    // be just "/tmp/x".
    const QString args = MessageCatalogue::joinArgs({"/tmp/x:y.tvn", "Permission denied: 13"});
    EXPECT_EQ(MessageCatalogue::buildMessage(41, args),
              "/tmp/x:y.tvn: File is corrupted and cannot be read.");
    EXPECT_EQ(MessageCatalogue::buildMessage(10, MessageCatalogue::joinArgs({"1:2", "%1"})),
              "The board diameter required to fit this shape (1:2 inches) is larger than is supported by the "
              "rotary "
              "jig (%1 inches).\n\nIf you choose to ignore this warning the pattern will be clipped.\n\nDo "
              "you wish to "
              "continue?");
}

TEST(MessageCatalogue, InvalidIdsAreRefused)
{
    for (MessageID id : {-1, 97, 1000}) {
        // A capture of its own for each id keeps lines logged for an earlier one out of the check.
        LogCapture log;
        EXPECT_TRUE(MessageCatalogue::buildMessage(id, "x").isEmpty());
        EXPECT_TRUE(log.contains(QString("TykMessageBox: Invalid MessageID = %1").arg(id)));
    }
}
