/*
 * Exercises the bit library: lookup by id, name or archetype, adding, renaming and removing bits,
 * and writing and rereading the user's XML file. Three kinds of bit are told apart: stock bits,
 * which deleteBit() refuses; user bits, which save() writes; and project bits, which live as long
 * as some board holds them. A test typically adds bits with or without a board, changes them
 * through raw pointers, then asks the manager, the file and Bit::bits() what is left. A file put
 * in place with writeUser() takes effect only through revert().
 */
#include "bits/BitManager.h"

#include "LibraryFixture.h"
#include "support/LogCapture.h"
#include "TestBoard.h"

namespace bitmanagertest {

namespace {

using BitManagerTest = LibraryFixture;

// A carving bit of the user library with the given id and name.
QByteArray userBit(qint64 id, const char* name, double diameter = 0.125)
{
    // The id is written in decimal, and one Carve operation with a single velocity row is enough
    // for the bit to load.
    return QByteArray("<Bit ID=\"") + QByteArray::number(id) + "\"><Name>" + name + "</Name><Diameter>" +
           QByteArray::number(diameter) +
           "</Diameter><MaxDepth>1.5</MaxDepth><Operation type=\"Carve\"><VelTable quality=\"Draft\">"
           "<Velocity depth=\"0\">1</Velocity></VelTable></Operation></Bit>\n";
}

Bit* newUserBit(qint32 id, const QString& name)
{
    // The bit is handed to addBit() and the tests never delete it themselves. Despite the name it
    // also serves for project bits, by passing it to addBit() with a board.
    Bit* bit = new Bit();
    bit->description.id = id;
    bit->description.name = name;
    return bit;
}

QStringList namesOf(const QList<Bit*>& bits)
{
    QStringList names;
    for (const Bit* bit : bits)
        names << bit->description.name;
    return names;
}

} // namespace

TEST_F(BitManagerTest, WithoutUserFileOnlyStockBitsAndSaveCreatesIt)
{
    int held = 0;
    for (Bit* bit = manager()->nextBit(nullptr, nullptr); bit; bit = manager()->nextBit(bit, nullptr)) {
        EXPECT_TRUE(bit->isStockBit());
        ++held;
    }
    EXPECT_EQ(held, 25);
    // A missing user file is not an error.
    EXPECT_TRUE(manager()->lastError().isEmpty());
    ASSERT_TRUE(manager()->save());
    EXPECT_TRUE(QFile::exists(userPath()));
    // Stock bits are not written, so the saved list is empty.
    EXPECT_EQ(readUser(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BitList/>\n");
}

TEST_F(BitManagerTest, UserBitRepeatingAStockIdIsDropped)
{
    writeUser(userLibrary(userBit(9, "Impostor") + userBit(0x40000001, "Mine")));
    manager()->revert();
    // An unsigned argument looks up by id and a QString by name. Both are asked, as the dropped
    // bit must not turn up under its name either.
    ASSERT_NE(manager()->getBit(9u), nullptr);
    EXPECT_EQ(manager()->getBit(9u)->description.name, "90 Degree V");
    EXPECT_EQ(manager()->getBit(QString("Impostor")), nullptr);
    EXPECT_NE(manager()->getBit(QString("Mine")), nullptr);
}

TEST_F(BitManagerTest, FindsByNameCaseAndAlternativeEnding)
{
    struct Case {
        const char* asked;
        const char* found; // null: nothing
    };
    // Letter case is ignored, and some endings have a second form: straight finds Cutting,
    // ballnose finds Carving, long ballnose finds Deep Carve. The size still has to match: 3/16"
    // Roman Ogee finds 3/16" Ogee, while 1/2" Roman Ogee finds nothing.
    const Case cases[] = {
        {"90 Degree V", "90 Degree V"},
        {"90 degree v", "90 Degree V"},
        {"1/8\" straight", "1/8\" Cutting"},
        {"1/8\" STRAIGHT", "1/8\" Cutting"},
        {"1/16\" long ballnose", "1/16\" Deep Carve"},
        {"1/8\" ballnose", "1/8\" Carving"},
        {"90 V-Groove", "90 Degree V"},
        {"1/2\" Roman Ogee", nullptr},
        {"3/16\" Roman Ogee", "3/16\" Ogee"},
        {"3/8\" Keyhole", "Keyhole"},
        {"Hammer", nullptr},
    };
    for (const Case& c : cases) {
        Bit* bit = manager()->getBit(QString::fromUtf8(c.asked));
        // A miss becomes a text of its own, so one comparison serves hits and misses and no null
        // is dereferenced.
        const QString name = bit ? bit->description.name : QString("(none)");
        EXPECT_EQ(name, c.found ? QString::fromUtf8(c.found) : QString("(none)")) << c.asked;
    }
}

TEST_F(BitManagerTest, EqualNamesFindTheLatest)
{
    Bit* first = manager()->addBit(newUserBit(0x40000011, "Twin"));
    Bit* second = manager()->addBit(newUserBit(0x40000012, "Twin"));
    EXPECT_EQ(manager()->getBit(QString("Twin")), second);
    EXPECT_EQ(manager()->getBit(QString("twin")), second);
    // Removal goes by the bit itself: the older twin goes, the newer stays.
    EXPECT_TRUE(manager()->removeUserBit(first));
    EXPECT_EQ(manager()->getBit(QString("Twin")), second);
    EXPECT_EQ(manager()->getBit(0x40000011u), nullptr);
    // No save() is called here: removeUserBit() rewrites the file itself. The check accepts the id
    // in hex or in decimal.
    EXPECT_TRUE(readUser().contains("0x40000012") || readUser().contains(QByteArray::number(0x40000012)));
    EXPECT_FALSE(readUser().contains(QByteArray::number(0x40000011)));

    // Among three of one name, deleting and renaming by name act on the latest.
    Bit* third = manager()->addBit(newUserBit(0x40000013, "Twin"));
    Bit* fourth = manager()->addBit(newUserBit(0x40000014, "Twin"));
    EXPECT_EQ(manager()->getBit(QString("Twin")), fourth);
    // The ids ending in 12, 13 and 14 share the name now. Deleting takes 14, renaming then takes
    // 13, and the name falls back to 12.
    EXPECT_TRUE(manager()->deleteBit(QString("Twin")));
    EXPECT_EQ(manager()->getBit(0x40000014u), nullptr);
    EXPECT_EQ(manager()->renameBit("Twin", "Single"), third);
    EXPECT_EQ(manager()->getBit(QString("Twin")), second);
}

TEST_F(BitManagerTest, FindsByIdWithALogLine)
{
    LogCapture log;
    Bit* bit = manager()->getBit(24u);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->description.name, "Keyhole");
    // 24 is 0x18, printed with eight digits.
    EXPECT_TRUE(log.contains("BitManager::getBit(): Found 0x00000018:Keyhole"));
    EXPECT_EQ(manager()->getBit(4242u), nullptr);
}

TEST_F(BitManagerTest, FindsByArchetypePreferringUsedBits)
{
    // The two diameters bound a range with both ends included, so equal values ask for one exact
    // size.
    Bit* bit = manager()->getBit(Bit::Carve, 0.0625f, 0.0625f, 0);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->description.name, "1/16\" Carving");
    Bit* vector = manager()->getBit(Bit::Vector, 0.125f, 0.125f, 1.25f);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->description.name, "1/8\" Cutting");

    Bit* deep = manager()->getBit(QString("1/8\" Deep Carve"));
    ASSERT_NE(deep, nullptr);
    // The pointer leads to the library's own bit, so setting the flag changes the next search: the
    // same query gave 1/8" Cutting just above.
    deep->used = true;
    EXPECT_EQ(manager()->getBit(Bit::Vector, 0.125f, 0.125f, 1.25f), deep);
    EXPECT_EQ(manager()->getBit(Bit::Archetype(5), 0, 10, 0), nullptr);
    EXPECT_EQ(manager()->getBit(Bit::Carve, 2, 3, 0), nullptr);

    Bit* carving = manager()->getBit(QString("1/8\" Carving"));
    carving->used = true;
    // Used bits first, in reverse name order, then the others in name order.
    EXPECT_EQ(namesOf(manager()->getBitList(Bit::Carve, 0.125f, 0.125f, 0)),
              (QStringList{"1/8\" Deep Carve", "1/8\" Carving"}));
    // Deep Carve and Carving are used and come first, in reverse order; Cutting is not used and
    // follows them.
    EXPECT_EQ(namesOf(manager()->getBitList(Bit::Vector, 0.125f, 0.125f, 0)),
              (QStringList{"1/8\" Deep Carve", "1/8\" Carving", "1/8\" Cutting"}));
    EXPECT_EQ(namesOf(manager()->getBitList(Bit::Laser)), (QStringList{"Cutting", "Etching", "Rastering"}));
}

TEST_F(BitManagerTest, ProjectBitsLiveAsLongAsTheirBoards)
{
    Board first, second;
    Bit* project = newUserBit(0x00012345, "Project Only");
    ASSERT_EQ(manager()->addBit(project, &first), project);
    // Adding a bit that is already held returns the same object and records one more board for it.
    EXPECT_EQ(manager()->addBit(project, &second), project);
    EXPECT_TRUE(project->inBoard(&first));
    EXPECT_TRUE(project->inBoard(&second));

    Bit* stock = manager()->getBit(9u);
    manager()->addBit(stock, &first);
    Bit* user = manager()->addBit(newUserBit(0x40000021, "Library Bit"));
    manager()->addBit(user, &first);

    // Ends the first board's hold on its bits. The project bit is still on the second board, and
    // the stock and user bits belong to the library whatever boards use them.
    manager()->deleteBits(&first);
    EXPECT_TRUE(Bit::bits().contains(project));
    EXPECT_EQ(manager()->getBit(QString("Project Only")), project);
    manager()->deleteBits(&second);
    // From here on project must not be dereferenced; this check compares the address only.
    EXPECT_FALSE(Bit::bits().contains(project));
    EXPECT_EQ(manager()->getBit(QString("Project Only")), nullptr);
    EXPECT_EQ(manager()->getBit(0x00012345u), nullptr);
    EXPECT_EQ(manager()->getBit(9u), stock);
    EXPECT_EQ(manager()->getBit(0x40000021u), user);
    manager()->deleteBits(&second); // nothing left: nothing happens
}

TEST_F(BitManagerTest, UserNumberedBitOfAProjectIsNotSaved)
{
    Board board;
    Bit* bit = newUserBit(0x40000031, "Came With A Project");
    ASSERT_EQ(manager()->addBit(bit, &board), bit);
    // The id lies in the user range, but arriving with a board makes this a project bit, and such
    // bits are left out of the file.
    EXPECT_TRUE(bit->projectBit);
    // B is added before A, so the order in the file can only come from sorting.
    manager()->addBit(newUserBit(0x40000032, "B Mine"));
    manager()->addBit(newUserBit(0x40000033, "A Mine"));
    ASSERT_TRUE(manager()->save());
    const QByteArray text = readUser();
    EXPECT_FALSE(text.contains("Came With A Project"));
    EXPECT_FALSE(text.contains("90 Degree V"));
    EXPECT_LT(text.indexOf("A Mine"), text.indexOf("B Mine")) << "user bits in name order";
    manager()->deleteBits(&board);
    EXPECT_FALSE(Bit::bits().contains(bit));
}

TEST_F(BitManagerTest, StepsThroughTheLibraryByIdSkippingOtherBoardsBits)
{
    Board mine, theirs;
    Bit* ownProject = manager()->addBit(newUserBit(2000, "Own"), &mine);
    Bit* otherProject = manager()->addBit(newUserBit(3000, "Other"), &theirs);
    Bit* user = manager()->addBit(newUserBit(0x40000041, "User"));
    QList<Bit*> seen;
    // Passing a board lets its own project bits through, while those held only by other boards are
    // skipped. A null result ends the walk.
    for (Bit* bit = manager()->nextBit(nullptr, &mine); bit; bit = manager()->nextBit(bit, &mine))
        seen << bit;
    // The 25 stock bits plus Own and User.
    EXPECT_EQ(seen.size(), 25 + 2);
    EXPECT_TRUE(seen.contains(ownProject));
    EXPECT_FALSE(seen.contains(otherProject));
    EXPECT_EQ(seen.last(), user);
    EXPECT_EQ(seen.first()->description.id, 0);
    EXPECT_EQ(manager()->nextBit(user, nullptr), nullptr);
    // A bit that the library does not hold has no successor, even though its id would fit between
    // two others.
    Bit stranger;
    stranger.description.id = 77777;
    EXPECT_EQ(manager()->nextBit(&stranger, nullptr), nullptr);
    // Releases the project bits while their boards still exist.
    manager()->deleteBits(&mine);
    manager()->deleteBits(&theirs);
}

TEST_F(BitManagerTest, DeletingAndRenaming)
{
    EXPECT_FALSE(manager()->deleteBit(QString("90 Degree V")));
    EXPECT_NE(manager()->getBit(QString("90 Degree V")), nullptr);
    EXPECT_FALSE(manager()->deleteBit(QString("Nothing Of That Name")));

    Bit* fixed = manager()->addBit(newUserBit(0x40000051, "Fixed"));
    fixed->editable = false;
    // A non-null result means that the bit was found, not that it was renamed: a bit that is not
    // editable comes back with its old name.
    EXPECT_EQ(manager()->renameBit("Fixed", "Moved"), fixed);
    EXPECT_EQ(fixed->description.name, "Fixed");
    fixed->editable = true;
    EXPECT_EQ(manager()->renameBit("Fixed", "Moved"), fixed);
    EXPECT_EQ(fixed->description.name, "Moved");
    EXPECT_EQ(manager()->getBit(QString("Moved")), fixed);
    EXPECT_EQ(manager()->getBit(QString("Fixed")), nullptr);
    EXPECT_EQ(manager()->renameBit("Fixed", "Again"), nullptr);
    EXPECT_TRUE(manager()->deleteBit(QString("Moved")));
    EXPECT_FALSE(Bit::bits().contains(fixed));
}

TEST_F(BitManagerTest, RemovingAUserBitThatABoardUsesKeepsItForTheBoard)
{
    Board board;
    Bit* bit = manager()->addBit(newUserBit(0x40000061, "Busy"));
    manager()->addBit(bit, &board);
    EXPECT_FALSE(bit->projectBit) << "a library bit stays a library bit when a board uses it";
    // True means gone from the library and its file. The object stays and turns into a project
    // bit, because the board still uses it.
    ASSERT_TRUE(manager()->removeUserBit(bit));
    EXPECT_TRUE(Bit::bits().contains(bit));
    EXPECT_TRUE(bit->projectBit);
    EXPECT_FALSE(readUser().contains("Busy"));
    EXPECT_FALSE(manager()->deleteBit(bit)) << "a project bit in use is not removed";
    manager()->deleteBits(&board);
    EXPECT_FALSE(Bit::bits().contains(bit));
}

TEST_F(BitManagerTest, RevertKeepsBitsThatBoardsUse)
{
    // These two bits are in the file. The ones added below exist only in memory, since nothing is
    // saved before the second revert().
    writeUser(userLibrary(userBit(0x40000071, "Edited Later", 0.25) + userBit(0x40000072, "Unused")));
    manager()->revert();
    Board board;
    Bit* edited = manager()->getBit(0x40000071u);
    Bit* unused = manager()->getBit(0x40000072u);
    Bit* stock = manager()->getBit(1u);
    ASSERT_NE(edited, nullptr);
    manager()->addBit(edited, &board);
    manager()->addBit(stock, &board);
    Bit* project = manager()->addBit(newUserBit(5000, "Project"), &board);
    Bit* fresh = manager()->addBit(newUserBit(0x40000073, "New, Unsaved"));
    manager()->addBit(fresh, &board);
    Bit* gone = manager()->addBit(newUserBit(0x40000074, "Gone"));
    Bit* neck = manager()->getBit(24u)->neck();
    // The edits go straight to the objects, past the manager, so only rereading can undo them.
    edited->description.diameter = 0.5f;
    stock->description.diameter = 3.0f;
    unused->description.name = "Renamed";

    manager()->revert();
    EXPECT_EQ(manager()->getBit(0x40000072u), unused) << "held bits keep their objects";
    EXPECT_EQ(unused->description.name, "Unused");
    EXPECT_EQ(manager()->getBit(QString("Unused")), unused);
    EXPECT_EQ(manager()->getBit(QString("Renamed")), nullptr);
    EXPECT_FALSE(Bit::bits().contains(gone)) << "no file holds it and no board uses it";
    EXPECT_EQ(manager()->getBit(24u)->neck(), neck) << "a project may point at the keyhole's neck";
    EXPECT_TRUE(neck->hidden);
    EXPECT_EQ(manager()->getBit(0x40000071u), edited);
    EXPECT_FLOAT_EQ(edited->description.diameter, 0.25f) << "the edit is reverted in place";
    EXPECT_TRUE(edited->inBoard(&board));
    EXPECT_EQ(manager()->getBit(1u), stock);
    // Stock bits are restored as well, here from 3.0 back to 0.0625.
    EXPECT_FLOAT_EQ(stock->description.diameter, 0.0625f);
    EXPECT_EQ(manager()->getBit(5000u), project);
    EXPECT_EQ(manager()->getBit(0x40000073u), fresh);
    EXPECT_TRUE(fresh->projectBit) << "no longer in the library, still on the board";
    EXPECT_EQ(manager()->getBit(QString("1/16\" Carving")), stock);

    // With the board's hold gone, the two bits that no library file contains disappear, while
    // edited and stock remain as library bits.
    manager()->deleteBits(&board);
    EXPECT_FALSE(Bit::bits().contains(project));
    EXPECT_FALSE(Bit::bits().contains(fresh));
    EXPECT_TRUE(Bit::bits().contains(edited));
    EXPECT_TRUE(Bit::bits().contains(stock));
}

TEST_F(BitManagerTest, PartlyReadUserLibraryIsNeverSavedOver)
{
    // text is the whole user file, and loaded is the number of user bits that are still taken from
    // it.
    struct Case {
        const char* what;
        QByteArray text;
        int loaded;
    };
    // Reading stops at the fault and keeps what came before, so Lost, which follows the bit
    // without an id, is missing. A bit in which the XML breaks off still counts, hence 2, but one
    // with four velocity rows does not, hence 0.
    const Case cases[] = {
        {"broken XML",
         userLibrary(userBit(0x40000081, "Good") + "<Bit ID=\"1073741954\"><Name>x</Nam></Bit>"), 2},
        {"bit without id", userLibrary(userBit(0x40000081, "Good") + "<Bit/>" + userBit(0x40000083, "Lost")),
         1},
        {"four velocity rows",
         userLibrary("<Bit ID=\"1073741953\"><Operation type=\"Carve\"><VelTable>"
                     "<Velocity depth=\"0\">1</Velocity><Velocity depth=\"0\">1</Velocity>"
                     "<Velocity depth=\"0\">1</Velocity><Velocity depth=\"0\">1</Velocity>"
                     "</VelTable></Operation></Bit>"),
         0},
        {"not a bit library", "<Tools/>", 0},
        {"truncated", userLibrary(userBit(0x40000081, "Good")).left(120), 1},
    };
    for (const Case& c : cases) {
        writeUser(c.text);
        manager()->revert();
        EXPECT_FALSE(manager()->lastError().isEmpty()) << c.what;
        int users = 0;
        for (Bit* bit = manager()->nextBit(nullptr, nullptr); bit; bit = manager()->nextBit(bit, nullptr))
            users += bit->isUserBit();
        EXPECT_EQ(users, c.loaded) << c.what;
        // In no file and on no board, this bit is dropped by the revert() of the next round, so
        // each count starts afresh.
        manager()->addBit(newUserBit(0x40000099, "Added"));
        EXPECT_FALSE(manager()->save()) << c.what;
        // The file must stay byte for byte the same: saving the shorter list over it would lose
        // whatever could not be read.
        EXPECT_EQ(readUser(), c.text) << c.what;
    }
    // A whole file is saved over again.
    writeUser(userLibrary(userBit(0x40000081, "Good")));
    // A read without errors makes saving possible again.
    manager()->revert();
    EXPECT_TRUE(manager()->lastError().isEmpty());
    EXPECT_TRUE(manager()->save());
}

} // namespace bitmanagertest
