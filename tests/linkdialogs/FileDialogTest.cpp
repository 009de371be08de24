/*
 * Drives the file dialog through browsing, writing, deleting, formatting and firmware checks
 * against simulated hardware. The CardDialog fixture installs fake mounts, a simulated card writer
 * and a firmware store as process-wide instances, then removes the writer and store in TearDown.
 * Tests advance the dialog by calling its timer tick themselves, then read its child widgets by
 * object name. When Accept is pressed, the dialog emits its compile signal, CompileRecorder fills
 * in the final program or an error, and the test reads the result back from the folder or the
 * card. Zero-interval timers answer message boxes and press Abort while a modal call is blocking
 * the test.
 */
#include "link/CardFileSources.h"
#include "link/CardFileSystem.h"
#include "link/FirmwareImage.h"
#include "link/FlashUtil.h"
#include "link/HidUtil.h"
#include "link/TransferProgress.h"
#include "link/dialogs/FileDialog.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include "../link/CardVolumeWorld.h"
#include "support/LogCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

// The main window's side of the write: records what the dialog asks for and
// answers with a final program or an error.
class CompileRecorder : public QWidget {
    Q_OBJECT

public:
    int calls = 0;
    unsigned version = 0;
    QByteArray program;
    // These fields keep the last request only. One recorder serves a whole test, so a test with
    // several cases resets the count, reply or error it depends on.
    QString name;
    QList<int> times;
    int quality = -1;
    QByteArray reply;
    QString error;

public slots:
    // The program and the error are in-out references. What the dialog sent is copied before the
    // reply replaces it, so a test can compare the sent program and the written file separately.
    void compile(uint v, QByteArray& p, const QString& n, QList<int> t, QualityEnum q, QString& e)
    {
        ++calls;
        version = v;
        program = p;
        name = n;
        times = t;
        quality = q;
        // With no reply set, the dialog gets its own bytes back unchanged.
        if (!reply.isEmpty())
            p = reply;
        // Assigned on success too, where an empty string tells the dialog that the compile went
        // through.
        e = error;
    }
};

namespace {

// A missing file and an empty one both give an empty array, so a test that must prove a file
// exists compares with non-empty bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders as needed and replaces old content. The assertion leaves only this
// helper when it fails; the calling test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A newer-line firmware image header with its version.
QByteArray firmwareHeader(int major, int minor, int build)
{
    // Each version part takes two bytes, low byte first, from offset 8. Build 300, which is
    // 0x012C, would put 0x2C at offset 12 and 0x01 at offset 13; the fourth part stays 0.
    QByteArray h(24, '\0');
    std::memcpy(h.data(), "HB2A", 4);
    const int v[4] = {major, minor, build, 0};
    for (int i = 0; i < 4; ++i) {
        h[8 + 2 * i] = char(v[i] & 0xFF);
        h[9 + 2 * i] = char(v[i] >> 8);
    }
    return h;
}

// An older-line ".mwm" firmware file: "TYKE" and an image of `size` bytes
// with version major.minor, the build byte given, and a correct checksum.
QByteArray mwmFile(int major, int minor, int build)
{
    const int size = 4096;
    QByteArray image(size, '\x5A');
    // This marker sits 1024 bytes into the image, with the version bytes 8 bytes after it. In the
    // finished file both lie 4 bytes further on, behind the "TYKE" tag.
    std::memcpy(image.data() + 1024, "\xBE\xEF\xBE\xEF", 4);
    image[1032] = char(major);
    image[1033] = char(minor);
    image[1034] = 0;
    image[1035] = char(build);
    // The size is stored high byte first, unlike the newer header: 4096 is 0x1000 and becomes 00
    // 00 10 00.
    for (int i = 0; i < 4; ++i)
        image[1036 + i] = char(quint32(size) >> (24 - 8 * i));
    // Taken once the version and size are in place and before the sum itself is stored, so any
    // further change to the image belongs above this line.
    const quint32 sum = FirmwareImage::checksum(image, quint32(size));
    for (int i = 0; i < 4; ++i)
        image[1040 + i] = char(sum >> (24 - 8 * i));
    return QByteArray("TYKE") + image;
}

// Answers every message box that opens with the button of the given text
// (the first button when empty) and keeps its title and text.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QString answer = QString())
        : answer(std::move(answer))
    {
        // A zero interval fires on each pass of the event loop, including the nested loop that a
        // modal box runs. That is how a box gets answered while the code that opened it is still
        // blocked.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }

    QStringList seen;

private:
    void poll()
    {
        // Only the active modal widget is looked at, and anything other than a message box is left
        // alone, so the file dialog's own exec loop is not disturbed.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stored as "title: text", the form the tests compare with, as in "Cannot Compile: The
        // board has no cuts."
        seen << box->windowTitle() + QStringLiteral(": ") + box->text();
        QAbstractButton* chosen = nullptr;
        // The first button becomes the fallback and a button whose text equals the answer replaces
        // it. With buttons A and B and the answer "B", A is taken first and then B; with an answer
        // that fits neither, A stays. The comparison is exact, so a mnemonic ampersand in a
        // button's text counts.
        for (QAbstractButton* b : box->buttons()) {
            if (!chosen || b->text() == answer)
                chosen = b->text() == answer || !chosen ? b : chosen;
        }
        if (chosen)
            chosen->click();
        else
            box->reject();
    }

    QString answer;
    QTimer timer;
};

// A firmware store over a folder that counts the requests for the newest.
class CountingStore : public FolderFirmwareStore {
public:
    using FolderFirmwareStore::FolderFirmwareStore;
    // Counts the request and passes it on, so the dialog gets the folder store's real answer.
    bool ensureLatestFirmware(int item, Kind kind, QWidget* parent) override
    {
        ++asked;
        lastItem = item;
        return FolderFirmwareStore::ensureLatestFirmware(item, kind, parent);
    }
    // Runs over the whole test and is not reset between dialogs, which lets a test show that a
    // second dialog or selection asked again or did not.
    int asked = 0;
    int lastItem = 0;
};

// Two card volumes (media/A, media/B on USB disks), the simulated card
// writer with a formatted card, and a firmware store in a temporary folder.
class CardDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog class keeps state that outlives its instances, such as its last position.
        // Without this call a test would depend on those run before it in the same process.
        FileDialog::clearProcessState();
        world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
        world.addDisk(QStringLiteral("sdc"), CardVolumeWorld::Usb, false);
        volumeA = world.folder(QStringLiteral("media/A"));
        volumeB = world.folder(QStringLiteral("media/B"));
        // Needs both volume paths, so it comes after the folders are created.
        mountBoth();
        writer = std::make_unique<SimulatedCardWriter>(1024 * 1024, 16 * 1024);
        // The transport has to be installed before the format below, which works on the card
        // behind it.
        CardWriterTransport::setInstance(writer.get());
        ASSERT_EQ(flash_format(0), 0);
        store = std::make_unique<CountingStore>(firmwareRoot.path());
        FirmwareStore::setInstance(store.get());
    }

    // The instances are raw pointers to objects owned by the fixture. They are cleared here
    // because the fixture's members are destroyed right after TearDown, and the read-back hook is
    // dropped so a test that stopped early cannot pass it on.
    void TearDown() override
    {
        FirmwareStore::setInstance(nullptr);
        FlashUtil::setBeforeReadBack(nullptr);
        CardWriterTransport::setInstance(nullptr);
    }

    void mountBoth()
    {
        // Each entry holds the device, the mount path and the file system type. The partitions
        // sdb1 and sdc1 belong to the disks sdb and sdc added in SetUp.
        world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(volumeA),
                         QStringLiteral("/dev/sdc1 %1 vfat").arg(volumeB)});
    }

    // Built on the canonical path, because the dialog shows and returns paths with symbolic links
    // resolved and a temporary folder may be reached through one. The volume folder must exist,
    // since a canonical path is empty otherwise.
    QString cardA() const { return QFileInfo(volumeA).canonicalFilePath() + QStringLiteral("/TARVISH"); }

    static QStringList items(QComboBox* combo)
    {
        QStringList l;
        for (int i = 0; i < combo->count(); ++i)
            l << combo->itemText(i);
        return l;
    }

    // A fatal assertion cannot be used in a function that returns a value, so a name that is not
    // found is recorded as a failure and null is returned.
    template <class T>
    static T* child(QDialog& d, const char* name)
    {
        T* found = d.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Past the first tick, then one poll.
    static void poll(FileDialog& d)
    {
        // A dialog that already polls is not shown again, so the helper can be called at any time.
        if (d.currentTimerMode() != FileDialog::Poll)
            d.show();
        // The ticks are called directly instead of waiting for the timer, so the device list is up
        // to date as soon as this helper returns.
        d.tick();
        d.tick();
    }

    // Gives one string per top-level item: name, bar, size, then ">" and the name of each child. A
    // folder SCANS without a size and with the child s1 reads "SCANS|>s1". Deeper levels and the
    // children's sizes are left out.
    static QStringList topItems(QTreeWidget* tree)
    {
        QStringList l;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            QString text = item->text(0) + QLatin1Char('|') + item->text(1);
            for (int c = 0; c < item->childCount(); ++c)
                text += QLatin1Char('>') + item->child(c)->text(0);
            l << text;
        }
        return l;
    }

    // A mode-0 dialog for the programs at the compile version.
    std::unique_ptr<FileDialog> writeDialog(QList<QList<int>> lists, QList<QByteArray> programs, int version)
    {
        // The recorder is the dialog's parent as well as its partner. The unique pointer destroys
        // the dialog at the end of the test's scope, before the recorder, and a destroyed child
        // leaves its parent's list, so it is deleted once.
        auto d = std::make_unique<FileDialog>(&recorder, "Write", true);
        // The slot must run inside the emit, because the dialog reads the program and the error
        // through the references as soon as the signal returns.
        QObject::connect(d.get(), &FileDialog::myCompile, &recorder, &CompileRecorder::compile, Qt::DirectConnection);
        // The dialog takes an array of exactly four lists. Those a test leaves out stay empty, and
        // any past the fourth are ignored.
        QList<int> times[4];
        for (int i = 0; i < 4 && i < lists.size(); ++i)
            times[i] = lists.at(i);
        d->setQuality(times);
        d->setFile(QStringLiteral("proj"), programs, version);
        return d;
    }

    CardVolumeWorld world;
    QString volumeA, volumeB;
    std::unique_ptr<SimulatedCardWriter> writer;
    // Declared before the store that is built on its path, so the folder is removed only after the
    // store is gone.
    QTemporaryDir firmwareRoot;
    std::unique_ptr<CountingStore> store;
    CompileRecorder recorder;
};

// Sizes are rounded up to whole kilobytes, so 1025 bytes count as 2 KB, and zero gives an empty
// text instead of "0 KB".
TEST(FileDialogNames, SizeTextsAndSafeNames)
{
    EXPECT_EQ(FileDialog::toK(0), QString());
    EXPECT_EQ(FileDialog::toK(1), QStringLiteral("1 KB"));
    EXPECT_EQ(FileDialog::toK(1024), QStringLiteral("1 KB"));
    EXPECT_EQ(FileDialog::toK(1025), QStringLiteral("2 KB"));
    // Path separators, reserved characters, control characters and the empty name are refused. Two
    // dots in a row are refused anywhere, even in "a..b", where they are no path step.
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "a..b", "x<y", "x>y", "c:d", "q\"", "p|q", "w?", "s*",
                            "tab\there"})
        EXPECT_FALSE(FileDialog::nameIsSafe(QString::fromUtf8(bad))) << bad;
    // Spaces, single dots and letters outside ASCII remain allowed.
    for (const char* good : {"proj", "my project.tvp", "a.b", "Ärger"})
        EXPECT_TRUE(FileDialog::nameIsSafe(QString::fromUtf8(good))) << good;
}

// Version 4 stands for the newer line here and version 3 for the older one in the next test.
TEST_F(CardDialog, ANewerLineProgramNeverListsTheWriterAndPicksTheFirstVolume)
{
    auto d = writeDialog({{10}}, {QByteArray("P")}, 4);
    poll(*d);
    QComboBox* devices = child<QComboBox>(*d, "deviceComboBox");
    EXPECT_EQ(items(devices), (QStringList{QStringLiteral("--- Select a device ---"), volumeA, volumeB}));
    // Index 0 is the prompt, so the first volume has index 1.
    EXPECT_EQ(devices->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>(*d, "drivePathLabel")->text(), cardA());
}

// Both volumes are mounted here as well, so their absence from the list comes from the program's
// version alone.
TEST_F(CardDialog, AnOlderLineProgramListsOnlyTheWriterAndPicksIt)
{
    auto d = writeDialog({{10}, {20}, {30}, {40}}, {QByteArray("P")}, 3);
    poll(*d);
    QComboBox* devices = child<QComboBox>(*d, "deviceComboBox");
    EXPECT_EQ(items(devices), (QStringList{QStringLiteral("--- Select a device ---"), FlashUtil::getFlashDevice()}));
    EXPECT_EQ(devices->currentText(), FlashUtil::getFlashDevice());
    EXPECT_TRUE(child<QPushButton>(*d, "formatPushButton")->isEnabled());
}

TEST_F(CardDialog, VanishedVolumesGoTogetherAndNewOnesAreAppended)
{
    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    QComboBox* devices = child<QComboBox>(d, "deviceComboBox");
    // Browsing takes both kinds of device: the prompt, the writer and two volumes make four.
    ASSERT_EQ(devices->count(), 4);
    world.setMounts({});
    // The dialog already polls, so a single tick is enough to notice the change.
    d.tick();
    EXPECT_EQ(items(devices), (QStringList{QStringLiteral("--- Select a device ---"), FlashUtil::getFlashDevice()}));
    // A volume that sorts first still goes to the end.
    world.addDisk(QStringLiteral("sdd"), CardVolumeWorld::Usb, false);
    const QString early = world.folder(QStringLiteral("media/0"));
    world.setMounts({QStringLiteral("/dev/sdc1 %1 vfat").arg(volumeB), QStringLiteral("/dev/sdd1 %1 vfat").arg(early)});
    d.tick();
    // Both volumes are new to this tick. Between themselves they come in sorted order, with
    // media/0 ahead of media/B although the mounts name B first, while the writer keeps the place
    // it had.
    EXPECT_EQ(items(devices), (QStringList{QStringLiteral("--- Select a device ---"), FlashUtil::getFlashDevice(),
                                           early, volumeB}));
}

TEST_F(CardDialog, TheFirstItemDisablesEveryCardButton)
{
    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    QComboBox* devices = child<QComboBox>(d, "deviceComboBox");
    // A real device is chosen first and Accept is checked, so the disabled buttons below are the
    // effect of going back to the prompt.
    devices->setCurrentText(FlashUtil::getFlashDevice());
    EXPECT_TRUE(child<QPushButton>(d, "acceptPushButton")->isEnabled());
    devices->setCurrentIndex(0);
    for (const char* name : {"acceptPushButton", "formatPushButton", "deletePushButton", "ejectPushButton",
                             "fwUpdateButton"})
        EXPECT_FALSE(child<QPushButton>(d, name)->isEnabled()) << name;
}

TEST_F(CardDialog, AWriterThatMayNotBeOpenedIsNamedNotMissing)
{
    // A writer that is attached but refused, as a hidraw node without access.
    struct Refused final : CardWriterTransport {
        // The open fails with a nonzero code and isOpen stays false. The only thing that sets this
        // writer apart from an absent one is the text from problem().
        int open(int, int) override { return 13; }
        void close() override {}
        bool isOpen() const override { return false; }
        int send(const unsigned char*) override { return -1; }
        int receive(unsigned char*, int) override { return -1; }
        qint64 clockMs() const override { return 0; }
        QString problem() const override { return QStringLiteral("The card writer is attached but may not be opened."); }
    } refused;
    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    // Swapped in after the poll, when the writer is already listed, so that selecting it is what
    // meets the refusal.
    CardWriterTransport::setInstance(&refused);
    child<QComboBox>(d, "deviceComboBox")->setCurrentText(FlashUtil::getFlashDevice());
    QStringList shown;
    // Hidden labels may still hold a text, so only what the user can see is collected.
    for (QLabel* label : d.findChildren<QLabel*>())
        if (label->isVisible())
            shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("The card writer is attached but may not be opened."))) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("No Devices Found\nPlease insert a memory card")));
    // The refusing transport is a local object, so the global pointer has to leave it before the
    // test returns.
    CardWriterTransport::setInstance(writer.get());
}

TEST_F(CardDialog, TheFileTreeByMode)
{
    // The sizes 0, 1, 1024 and 1025 cover the edges of the rounding. The other files check that
    // the extension is matched in either case and that hidden files, foreign types and the system
    // folder are skipped.
    writeFile(cardA() + QStringLiteral("/empty.tvp"), QByteArray());
    writeFile(cardA() + QStringLiteral("/one.TVP"), QByteArray(1, 'x'));
    writeFile(cardA() + QStringLiteral("/kilo.tbp"), QByteArray(1024, 'x'));
    writeFile(cardA() + QStringLiteral("/more.tvp"), QByteArray(1025, 'x'));
    writeFile(cardA() + QStringLiteral("/.hidden.tvp"), "h");
    writeFile(cardA() + QStringLiteral("/notes.txt"), "n");
    writeFile(cardA() + QStringLiteral("/System Volume Information/x.tvp"), "x");
    writeFile(cardA() + QStringLiteral("/SCANS/s1.tvs"), "s");
    struct Case {
        FileDialog::Mode mode;
        QStringList top;
    };
    // Folders come first and names lose their extension. Browsing opens SCANS and lists its scans
    // beneath it, writing shows the folder without children, and loading a scan puts the scans
    // themselves at the top level with their sizes.
    const Case cases[] = {
        {FileDialog::Browse,
         {QStringLiteral("SCANS|>s1"), QStringLiteral("empty|"), QStringLiteral("kilo|1 KB"),
          QStringLiteral("more|2 KB"), QStringLiteral("one|1 KB")}},
        {FileDialog::WriteProject,
         {QStringLiteral("SCANS|"), QStringLiteral("empty|"), QStringLiteral("kilo|1 KB"),
          QStringLiteral("more|2 KB"), QStringLiteral("one|1 KB")}},
        {FileDialog::LoadScan, {QStringLiteral("s1|1 KB")}},
    };
    for (const Case& c : cases) {
        FileDialog::clearProcessState();
        std::unique_ptr<FileDialog> d;
        // The write mode is reached through setFile inside writeDialog, not through setMode.
        if (c.mode == FileDialog::WriteProject) {
            d = writeDialog({{10}}, {QByteArray("P")}, 4);
        } else {
            d = std::make_unique<FileDialog>(nullptr, "Browse", false);
            d->setMode(c.mode);
        }
        poll(*d);
        child<QComboBox>(*d, "deviceComboBox")->setCurrentText(volumeA);
        EXPECT_EQ(topItems(child<QTreeWidget>(*d, "fileTreeWidget")), c.top) << int(c.mode);
    }
}

TEST_F(CardDialog, ProgramAndScanInformation)
{
    writeFile(cardA() + QStringLiteral("/empty.tvp"), QByteArray());
    writeFile(cardA() + QStringLiteral("/prog.tvp"), "not a program");
    // A scan header: "NSBH", version 1, name, length 12, width 6, zUpi, rows 512, cols 3.
    QByteArray scan(32, '\0');
    std::memcpy(scan.data(), "NSBH", 4);
    scan[4] = 1;
    const float length = 12.0f, width = 6.0f;
    // The floats are copied in the host's byte order and lie at offsets 18 and 22, which are not
    // multiples of four, so they are copied bytewise instead of assigned through a pointer.
    std::memcpy(scan.data() + 18, &length, 4);
    std::memcpy(scan.data() + 22, &width, 4);
    scan[26] = 100;
    // The row count is stored low byte first: 0x00 and 0x02 make 0x0200, or 512.
    scan[28] = 0x00;
    scan[29] = 0x02;
    scan[30] = 3;
    // 512 rows times 3 columns times 2 gives 3072 bytes, so the length of the body agrees with the
    // counts in the header.
    scan.append(QByteArray(512 * 3 * 2, '\0'));
    writeFile(cardA() + QStringLiteral("/SCANS/s1.tvs"), scan);
    writeFile(cardA() + QStringLiteral("/SCANS/bad.tvs"), "garbage");

    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    child<QComboBox>(d, "deviceComboBox")->setCurrentText(volumeA);
    QTreeWidget* tree = child<QTreeWidget>(d, "fileTreeWidget");
    QTextEdit* info = child<QTextEdit>(d, "infoTextEdit");
    // Searches below the top level too, because the scans are children of SCANS. The assertion
    // leaves only the lambda when the name is missing or found twice, and the selection then stays
    // as it was.
    const auto select = [tree](const QString& name) {
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        tree->setCurrentItem(found.first());
    };
    select(QStringLiteral("empty"));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("** Empty File **"));
    select(QStringLiteral("prog"));
    // No reader is installed yet, so a program with content has nothing to describe it.
    EXPECT_EQ(info->toPlainText(), QStringLiteral("** No information **"));
    select(QStringLiteral("bad"));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("** Not a readable scan **"));
    struct StubReader : ProgramInfoReader {
        bool readable = true;
        QString text;
        bool read(const QString&, QString& out) override
        {
            out = text;
            return readable;
        }
    } reader;
    ProgramInfoReader::setInstance(&reader);
    reader.text = QStringLiteral("  Board: 12 x 6\n");
    select(QStringLiteral("empty"));
    select(QStringLiteral("prog"));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("  Board: 12 x 6\n"));
    reader.text = QStringLiteral(" \n");
    reader.readable = false;
    // The item "prog" is still current, and setting the same item again signals no change. Going
    // through "empty" first makes the dialog read the information anew.
    select(QStringLiteral("empty"));
    select(QStringLiteral("prog"));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("** Not a readable project **"));
    // The reader is local to this test, so the global pointer is cleared before it goes away.
    ProgramInfoReader::setInstance(nullptr);

    // Deleting removes the file and its item.
    QTest::mouseClick(child<QPushButton>(d, "deletePushButton"), Qt::LeftButton);
    // No box answerer is running here, so the delete has to complete without a modal question; one
    // would block the click for good.
    EXPECT_FALSE(QFileInfo::exists(cardA() + QStringLiteral("/prog.tvp")));
    EXPECT_TRUE(tree->findItems(QStringLiteral("prog"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(d.currentTimerMode(), FileDialog::Poll);

    select(QStringLiteral("s1"));
    // The stepover fits the header's numbers: 12 inches over 512 rows is the same as 6/256 inch.
    EXPECT_EQ(info->toPlainText(), QStringLiteral("Hobbelstane Scan:\n\t12\" x 6\"\n\tStepover: 6/256\""));
    EXPECT_TRUE(child<QPushButton>(d, "deletePushButton")->isEnabled());
}

TEST_F(CardDialog, ATypedNameReselectsOnlyOnAnExactBaseName)
{
    writeFile(cardA() + QStringLiteral("/board.tvp"), "x");
    writeFile(cardA() + QStringLiteral("/boardwalk.tvp"), "y");
    writeFile(cardA() + QStringLiteral("/sign.tvp"), "z");
    // Typing matters where the name is a new file's: when writing.
    auto written = writeDialog({{10}}, {QByteArray("P")}, 4);
    FileDialog& d = *written;
    poll(d);
    QTreeWidget* tree = child<QTreeWidget>(d, "fileTreeWidget");
    QLineEdit* name = child<QLineEdit>(d, "nameLineEdit");
    struct Case {
        const char* typed;
        const char* selected;
    };
    // "sign" is a full base name and the only one that begins so, and it is selected again. "sig"
    // and "boardw" are mere beginnings. "board" is a full name but also the beginning of
    // "boardwalk", and it selects nothing.
    const Case cases[] = {{"sign", "sign"}, {"sig", nullptr}, {"board", nullptr}, {"boardw", nullptr}};
    for (const Case& c : cases) {
        // Each case starts with an item selected, so the check after typing shows that the typing
        // itself dropped the selection.
        tree->setCurrentItem(tree->topLevelItem(0));
        name->clear();
        QTest::keyClicks(name, QLatin1String(c.typed));
        EXPECT_EQ(tree->currentItem(), nullptr) << c.typed;
        // Sent by hand because the test neither presses Enter nor moves the focus away.
        emit name->editingFinished();
        // A null expected name makes an empty string, which equals the null string used when no
        // item is current.
        EXPECT_EQ(tree->currentItem() ? tree->currentItem()->text(0) : QString(), QLatin1String(c.selected))
            << c.typed;
    }
}

TEST_F(CardDialog, QualityListsAndWhatTheWriteSends)
{
    struct Case {
        QList<QList<int>> lists;
        QStringList items;
        int selected;
        int pick;
        QList<int> sentTimes;
        int sentQuality;
        QByteArray sentProgram;
    };
    const QByteArray p0("first"), p1("second");
    // The labels show seconds as hours, minutes and seconds, so 3725 becomes 01:02:05. With four
    // lists the names start at Draft and the second item is preselected; with one or two they
    // start at Good and the first is. The quality sent is the picked index plus one, and the
    // program is the one at that index.
    const Case cases[] = {
        {{{100}, {200}, {300}, {3725}},
         {QStringLiteral("Draft - 00:01:40"), QStringLiteral("Good (Softwood) - 00:03:20"),
          QStringLiteral("Best (Hardwood) - 00:05:00"), QStringLiteral("Optimal - 01:02:05")},
         1, 1, {300}, 2, p1},
        {{{100}, {200}},
         {QStringLiteral("Good (Softwood) - 00:01:40"), QStringLiteral("Best (Hardwood) - 00:03:20")}, 0, 1, {200}, 2,
         p1},
        {{{100}}, {QStringLiteral("Good (Softwood) - 00:01:40")}, 0, 0, {100}, 1, p0},
    };
    for (const Case& c : cases) {
        FileDialog::clearProcessState();
        auto d = writeDialog(c.lists, {p0, p1}, 4);
        QComboBox* quality = child<QComboBox>(*d, "qualityComboBox");
        EXPECT_EQ(items(quality), c.items);
        EXPECT_EQ(quality->currentIndex(), c.selected);
        poll(*d);
        quality->setCurrentIndex(c.pick);
        // Differs from both programs handed to the dialog, so finding it in the file proves that
        // the compiled answer was written and not the bytes sent out.
        recorder.reply = QByteArray("final program ") + QByteArray::number(c.pick);
        recorder.calls = 0;
        // From the second case on, proj.tvp is already on the card. Any box that opens is
        // answered, so exec can return.
        BoxAnswerer boxes;
        // exec blocks until the dialog closes, so the click is queued beforehand and runs inside
        // the dialog's own event loop.
        QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
        EXPECT_EQ(d->exec(), int(QDialog::Accepted));
        EXPECT_EQ(recorder.calls, 1);
        EXPECT_EQ(recorder.version, 4u);
        EXPECT_EQ(recorder.name, QStringLiteral("proj"));
        EXPECT_EQ(recorder.times, c.sentTimes);
        EXPECT_EQ(recorder.quality, c.sentQuality);
        EXPECT_EQ(recorder.program, c.sentProgram);
        EXPECT_EQ(readFile(cardA() + QStringLiteral("/proj.tvp")), recorder.reply);
        EXPECT_EQ(d->file(), cardA() + QStringLiteral("/proj.tvp"));
    }
}

TEST_F(CardDialog, TheExtensionOnAVolume)
{
    struct Case {
        int version;
        const char* typed;
        const char* file;
    };
    // Version 5 takes .tbp and version 4 takes .tvp. A name that already ends in the right
    // extension, in either case, is kept, while the other line's extension counts as part of the
    // name: "x.tbp" at version 4 becomes "x.tbp.tvp".
    const Case cases[] = {{5, "proj", "proj.tbp"}, {5, "Proj.TBP", "Proj.TBP"}, {4, "x.tvp", "x.tvp"},
                          {4, "x.tbp", "x.tbp.tvp"}};
    for (const Case& c : cases) {
        auto d = writeDialog({{10}}, {QByteArray("P")}, c.version);
        poll(*d);
        child<QLineEdit>(*d, "nameLineEdit")->setText(QLatin1String(c.typed));
        // With no item current, the file name comes from the typed text and not from a file
        // selected in the tree.
        child<QTreeWidget>(*d, "fileTreeWidget")->setCurrentItem(nullptr);
        recorder.reply = QByteArray("bytes of ") + c.typed;
        BoxAnswerer boxes;
        QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
        d->exec();
        EXPECT_EQ(readFile(cardA() + QLatin1Char('/') + QLatin1String(c.file)), recorder.reply) << c.typed;
    }
}

TEST_F(CardDialog, WritingThroughTheCardWriter)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // On the writer a program is stored without the extension, but only the lower-case ".tvp" is
    // taken off; "PROJ.TVP" is stored as typed.
    const Case cases[] = {{"proj.tvp", "proj"}, {"PROJ.TVP", "PROJ.TVP"}};
    for (const Case& c : cases) {
        auto d = writeDialog({{}, {20}, {30}, {40}}, {QByteArray("\xE3\x3E older", 8)}, 3);
        poll(*d);
        child<QLineEdit>(*d, "nameLineEdit")->setText(QLatin1String(c.typed));
        // The lengths are given explicitly: two leading bytes plus " final " make 9. With the
        // filler the program is 3009 bytes long.
        recorder.reply = QByteArray("\xE3\x3E final ", 9) + QByteArray(3000, 'k');
        BoxAnswerer boxes;
        QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
        EXPECT_EQ(d->exec(), int(QDialog::Accepted));
        EXPECT_EQ(recorder.version, 3u) << boxes.seen.join(QLatin1Char(';')).toStdString();
        // For the writer the times of all four qualities go out together, and the empty first list
        // is filled from the second, giving 20 twice.
        EXPECT_EQ(recorder.times, (QList<int>{20, 20, 30, 40}));
        EXPECT_EQ(recorder.quality, 1);
        FlashUtil flash;
        // Read through a FlashUtil of the test's own, so the comparison is with what the card
        // holds.
        EXPECT_EQ(flash.read(FlashUtil::getFlashDevice(), QLatin1String(c.stored), 0),
                  recorder.reply);
    }
}

TEST_F(CardDialog, ReplacingAFileOnTheWriterKeepsTheOldOneUntilTheNewOneIsWritten)
{
    FlashUtil flash;
    ASSERT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/proj"), QByteArray("\xE3\x3E old", 6)), 6);
    auto d = writeDialog({{10}, {20}, {30}, {40}}, {QByteArray("\xE3\x3E", 2)}, 3);
    poll(*d);
    // The dialog has found the stored program by its proposed name and selected it, which leads to
    // the overwrite question below.
    ASSERT_NE(child<QTreeWidget>(*d, "fileTreeWidget")->currentItem(), nullptr);
    recorder.reply = QByteArray("\xE3\x3E new", 6);
    BoxAnswerer boxes(QStringLiteral("OK"));
    QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
    EXPECT_EQ(d->exec(), int(QDialog::Accepted));
    ASSERT_FALSE(boxes.seen.isEmpty());
    EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("Overwrite file?")));
    const QList<DirEntry> entries = flash.dir(QStringLiteral("HB:"));
    // One entry means that the replacement neither doubled the name nor left a helper file behind.
    // Old and new are both 6 bytes long, so the content is compared as well.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(flash.read(FlashUtil::getFlashDevice(), QStringLiteral("proj"), 0), recorder.reply);
}

// Watches the card writer's "Working..." display while a transfer runs:
// keeps the highest value it showed and, when asked, presses Abort once the
// first packet has gone.
class ProgressWatcher : public QObject {
public:
    explicit ProgressWatcher(bool abortAfterFirstPacket)
        : abort(abortAfterFirstPacket)
    {
        // The transfer blocks its caller, so this timer fires only when the transfer lets events
        // through between its packets.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start();
    }
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* p = qobject_cast<QProgressDialog*>(w);
            // Other progress dialogs and hidden ones are passed over, since only the title tells
            // the transfer's display apart.
            if (!p || !p->isVisible() || p->windowTitle() != QLatin1String("Working..."))
                continue;
            shown = true;
            label = p->labelText();
            maximum = p->maximum();
            highest = std::max(highest, p->value());
            if (abort && !aborted && p->value() > 0) {
                // The value is kept and the flag is set before the click, because the click may
                // run events and enter this function again; the flag then prevents a second press.
                abortedAt = p->value();
                aborted = true;
                if (auto* button = p->findChild<QPushButton*>())
                    button->click();
            }
        }
    }
    QTimer timer;
    bool abort;
    bool shown = false, aborted = false;
    QString label;
    // The value -1 means nothing was seen, which keeps it apart from a display that stands at 0.
    int maximum = -1, highest = -1, abortedAt = -1;
};

TEST_F(CardDialog, WritesToTheCardWriterShowProgressAndAbortLeavesTheOldProgramsAlone)
{
    const QByteArray old = QByteArray("\xE3\x3E old ", 7) + QByteArray(20000, 'o');
    {
        auto d = writeDialog({{10}, {20}, {30}, {40}}, {QByteArray("\xE3\x3E", 2)}, 3);
        poll(*d);
        child<QLineEdit>(*d, "nameLineEdit")->setText(QStringLiteral("keep"));
        recorder.reply = old;
        BoxAnswerer boxes;
        ProgressWatcher watch(false);
        QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
        EXPECT_EQ(d->exec(), int(QDialog::Accepted)) << boxes.seen.join(QLatin1Char(';')).toStdString();
        EXPECT_TRUE(watch.shown);
        // Progress is counted in bytes: 7 leading bytes plus 20000 make a maximum of 20007, and
        // the display has to reach it.
        EXPECT_EQ(watch.maximum, int(old.size()));
        EXPECT_EQ(watch.highest, int(old.size()));
    }
    // No display is left behind once the dialog is gone.
    EXPECT_EQ(TransferProgress::instance(), nullptr);

    // Creating a dialog is enough to set up the progress display; it is not shown here, and the
    // write below goes straight through FlashUtil.
    FileDialog d(nullptr, "Browse", false);
    ASSERT_NE(TransferProgress::instance(), nullptr);
    FlashUtil flash;
    const QByteArray large = QByteArray("\xE3\x3E new ", 7) + QByteArray(200000, 'n');
    {
        ProgressWatcher watch(true);
        // At 200007 bytes the write is still under way when the first packet is reported, so Abort
        // falls in the middle of it, and the call returns -1 instead of a byte count.
        EXPECT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/large"), large), -1);
        EXPECT_TRUE(watch.aborted);
        EXPECT_EQ(watch.label, QStringLiteral("Writing file..."));
        EXPECT_GT(watch.abortedAt, 0);
        EXPECT_LT(watch.abortedAt, int(large.size()));
        // Stopped at the packet it was on: nothing further was shown.
        EXPECT_EQ(watch.highest, watch.abortedAt);
    }
    EXPECT_EQ(FlashUtil::hidUtil()->lastError(), QStringLiteral("HID Err 12: Unable to write to flash"));

    // The card mounts as before, with the old program whole and no trace of
    // the cut-short one.
    ASSERT_EQ(flash_mount(), 0);
    // The mount is only a probe of the card's state and is undone before the directory is read.
    ASSERT_EQ(flash_unmount(), 0);
    const QList<DirEntry> entries = flash.dir(QStringLiteral("HB:"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("keep"));
    EXPECT_EQ(flash.read(FlashUtil::getFlashDevice(), QStringLiteral("keep"), 0), old);
    // And takes the next write in full.
    EXPECT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/large"), large), int(large.size()));
    EXPECT_EQ(flash.read(FlashUtil::getFlashDevice(), QStringLiteral("large"), 0), large);
}

TEST_F(CardDialog, FailuresShownAndWhatStaysOpen)
{
    // A refused compile keeps the dialog open with Accept disabled.
    {
        auto d = writeDialog({{10}}, {QByteArray("P")}, 4);
        poll(*d);
        recorder.error = QStringLiteral("The board has no cuts.");
        BoxAnswerer boxes;
        QPushButton* accept = child<QPushButton>(*d, "acceptPushButton");
        // The dialog was shown by poll and is not inside exec, so the click returns here and its
        // state can be checked while it is still open.
        accept->click();
        QTest::qWait(50);
        EXPECT_TRUE(boxes.seen.contains(QStringLiteral("Cannot Compile: The board has no cuts.")));
        EXPECT_FALSE(accept->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(cardA() + QStringLiteral("/proj.tvp")));
        // The recorder is shared with the blocks below, whose compiles must succeed.
        recorder.error.clear();
    }
    // A name that would leave the card folder writes nothing and compiles nothing.
    {
        auto d = writeDialog({{10}}, {QByteArray("P")}, 4);
        poll(*d);
        // Joined to the card folder, this name would lead one level up, to escape.tvp in the
        // volume's root, which is where the check below looks.
        child<QLineEdit>(*d, "nameLineEdit")->setText(QStringLiteral("../escape"));
        recorder.calls = 0;
        BoxAnswerer boxes;
        child<QPushButton>(*d, "acceptPushButton")->click();
        QTest::qWait(50);
        // The name is checked before the compile signal goes out. Accept stays enabled, unlike
        // after a refused compile, so another name can be tried at once.
        EXPECT_EQ(recorder.calls, 0);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("Invalid Name")));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(volumeA).canonicalFilePath() + QStringLiteral("/escape.tvp")));
        EXPECT_TRUE(child<QPushButton>(*d, "acceptPushButton")->isEnabled());
    }
    // A write that fails (a folder holds the name) shows the file error and closes.
    {
        // The folder holds another folder, so it cannot simply be replaced by a file, and the
        // inner one shows afterwards that nothing was removed.
        QDir().mkpath(cardA() + QStringLiteral("/blocked.tvp/inner"));
        auto d = writeDialog({{10}}, {QByteArray("P")}, 4);
        poll(*d);
        child<QLineEdit>(*d, "nameLineEdit")->setText(QStringLiteral("blocked"));
        child<QTreeWidget>(*d, "fileTreeWidget")->setCurrentItem(nullptr);
        recorder.reply = QByteArray("bytes");
        BoxAnswerer boxes;
        QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
        // Accepted says that the dialog has closed, not that a file was written; the failure is
        // told only by the message box.
        EXPECT_EQ(d->exec(), int(QDialog::Accepted));
        EXPECT_TRUE(boxes.seen.contains(
            QStringLiteral("File Error: Error creating file: %1.").arg(cardA() + QStringLiteral("/blocked.tvp"))))
            << boxes.seen.join(QLatin1Char(';')).toStdString();
        EXPECT_TRUE(QFileInfo(cardA() + QStringLiteral("/blocked.tvp/inner")).isDir());
    }
    // A read-back mismatch shows the corrupt-drive error and closes.
    {
        // Runs on the temporary file between the write and its check. Opening for reading and
        // writing keeps the content, so "good bytes" becomes "Xood bytes" with its length
        // unchanged, and only a comparison of the bytes can notice it.
        FlashUtil::setBeforeReadBack([](const QString& temp) {
            QFile f(temp);
            if (f.open(QIODevice::ReadWrite))
                f.write("X");
        });
        auto d = writeDialog({{10}}, {QByteArray("P")}, 4);
        poll(*d);
        recorder.reply = QByteArray("good bytes");
        BoxAnswerer boxes;
        QTimer::singleShot(0, d.get(), [&d] { d->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click(); });
        EXPECT_EQ(d->exec(), int(QDialog::Accepted));
        EXPECT_TRUE(boxes.seen.contains(
            QStringLiteral("Write Error: USB thumb drive is corrupted. Please use a different drive.")));
        // The program reaches its final name only after the check has passed, so a mismatch leaves
        // no file there.
        EXPECT_FALSE(QFileInfo::exists(cardA() + QStringLiteral("/proj.tvp")));
        FlashUtil::setBeforeReadBack(nullptr);
    }
}

TEST_F(CardDialog, ASizeEqualToTheFreeSpaceFitsAndAnIndexPastTheLastProgramUsesIt)
{
    auto d = writeDialog({{10}, {20}, {30}, {40}}, {QByteArray(2048, 'p')}, 3);
    poll(*d);
    QComboBox* quality = child<QComboBox>(*d, "qualityComboBox");
    // There are four qualities but one program, so index 3 falls back to the last one there is,
    // whose 2048 bytes are shown as 2 KB.
    quality->setCurrentIndex(3);
    EXPECT_EQ(child<QLabel>(*d, "projectSizeLabel")->text(), QStringLiteral("2 KB"));
    QLabel* free = child<QLabel>(*d, "freeSpaceLabel");
    EXPECT_TRUE(free->styleSheet().isEmpty());
    EXPECT_TRUE(child<QPushButton>(*d, "acceptPushButton")->isEnabled());
}

TEST_F(CardDialog, FirmwareChecksAndButtonTexts)
{
    struct Case {
        int installed[3]; // 0,0,0: no image
        int available[3]; // 0,0,0: none stored
        const char* log;
        const char* label;
        const char* button;
    };
    // The check draws its line between builds 28 and 29 of 5.1, and major version 4 is skipped.
    // The minor version is padded to three digits and the build to five, and a zero build is left
    // out, as in "6.000". An equal stored version gives Reinstall, a newer one Update and an older
    // one Revert.
    const Case cases[] = {
        {{5, 1, 29}, {5, 1, 29}, "Firmware validates:", "5.001.00029", "Reinstall 5.001.00029"},
        {{5, 1, 28}, {5, 1, 29}, "Firmware version less than minimum:", "5.001.00028", "Update to 5.001.00029"},
        {{5, 0, 99}, {5, 1, 29}, "Firmware version less than minimum:", "5.000.00099", "Update to 5.001.00029"},
        {{4, 9, 99}, {5, 1, 29}, "Skipped firmware version check", "4.009.00099", "Update to 5.001.00029"},
        {{6, 0, 0}, {5, 1, 29}, "Firmware validates:", "6.000", "Revert to 5.001.00029"},
        {{5, 1, 31}, {5, 1, 29}, "Firmware validates:", "5.001.00031", "Revert to 5.001.00029"},
        {{0, 0, 0}, {5, 1, 29}, nullptr, "None Installed", "Install 5.001.00029"},
        {{5, 1, 29}, {0, 0, 0}, "Firmware validates:", "5.001.00029", "None Available"},
    };
    for (const Case& c : cases) {
        FileDialog::clearProcessState();
        QFile::remove(cardA() + QStringLiteral("/main.tvf"));
        // Removes the store's folder itself; writeFile creates it again for the cases that have a
        // stored image.
        QDir(firmwareRoot.path()).removeRecursively();
        if (c.installed[0])
            writeFile(cardA() + QStringLiteral("/main.tvf"),
                      firmwareHeader(c.installed[0], c.installed[1], c.installed[2]));
        if (c.available[0])
            writeFile(store->path(FirmwareStore::NewerLine, QStringLiteral("main.tvf")),
                      firmwareHeader(c.available[0], c.available[1], c.available[2]));
        FileDialog d(nullptr, "Browse", false);
        d.setMode(FileDialog::Browse);
        poll(d);
        // Capturing starts before the volume is selected, because selecting it is what runs the
        // version check.
        LogCapture log;
        child<QComboBox>(d, "deviceComboBox")->setCurrentText(volumeA);
        SCOPED_TRACE(c.label);
        if (c.log) {
            EXPECT_TRUE(log.contains(QLatin1String(c.log)));
        }
        EXPECT_EQ(child<QLabel>(d, "fwInstalledLabel")->text(), QLatin1String(c.label));
        EXPECT_EQ(child<QPushButton>(d, "fwUpdateButton")->text(), QLatin1String(c.button));
    }
}

TEST_F(CardDialog, TheWritersFirmwareIsShownWithoutBuild)
{
    const QString onCard = firmwareRoot.filePath(QStringLiteral("card.mwm"));
    writeFile(onCard, mwmFile(1, 45, 7));
    // The stored image differs from the one on the card in its build only, 9 against 7. The button
    // must still say Reinstall, since builds do not count for the writer.
    writeFile(store->path(FirmwareStore::OlderLine, QStringLiteral("firmware.mwm")), mwmFile(1, 45, 9));
    {
        FlashUtil flash;
        ASSERT_TRUE(flash.burnFirmware(QStringLiteral("HB:"), onCard));
    }
    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    child<QComboBox>(d, "deviceComboBox")->setCurrentText(FlashUtil::getFlashDevice());
    EXPECT_EQ(child<QLabel>(d, "fwInstalledLabel")->text(), QStringLiteral("1.045"));
    EXPECT_EQ(child<QPushButton>(d, "fwUpdateButton")->text(), QStringLiteral("Reinstall 1.045"));
}

TEST_F(CardDialog, NoStoredFirmwareLeavesTheCardUntouched)
{
    // The store's folder is left empty, so the update has an installed image on the card but
    // nothing to put in its place.
    writeFile(cardA() + QStringLiteral("/main.tvf"), firmwareHeader(5, 1, 29));
    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    child<QComboBox>(d, "deviceComboBox")->setCurrentText(volumeA);
    BoxAnswerer boxes;
    child<QPushButton>(d, "fwUpdateButton")->click();
    QTest::qWait(50);
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("No Firmware: ")));
    EXPECT_EQ(readFile(cardA() + QStringLiteral("/main.tvf")), firmwareHeader(5, 1, 29));
}

TEST_F(CardDialog, TheNewestFirmwareIsAskedOnceAndOnlyWhenWriting)
{
    {
        FileDialog d(nullptr, "Browse", false);
        d.setMode(FileDialog::Browse);
        poll(d);
        child<QComboBox>(d, "deviceComboBox")->setCurrentText(volumeA);
        // Selecting a volume while browsing checks its firmware without asking the store for a
        // newer one.
        EXPECT_EQ(store->asked, 0);
    }
    auto d = writeDialog({{10}}, {QByteArray("P")}, 4);
    poll(*d);
    QComboBox* devices = child<QComboBox>(*d, "deviceComboBox");
    devices->setCurrentText(volumeB);
    devices->setCurrentText(volumeA);
    // The poll selects volume A and asks once; going to B and back to A adds no further request.
    EXPECT_EQ(store->asked, 1);
    EXPECT_EQ(store->lastItem, 6);
}

TEST_F(CardDialog, TheWriterOnRevisionsAndFormat)
{
    FlashUtil flash;
    ASSERT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/keep"), QByteArray("\xE3\x3E", 2)), 2);
    FileDialog d(nullptr, "Browse", false);
    d.setMode(FileDialog::Browse);
    poll(d);
    child<QComboBox>(d, "deviceComboBox")->setCurrentText(FlashUtil::getFlashDevice());
    QPushButton* format = child<QPushButton>(d, "formatPushButton");
    ASSERT_TRUE(format->isEnabled());
    {
        BoxAnswerer cancel(QStringLiteral("Cancel"));
        format->click();
        QTest::qWait(50);
        ASSERT_EQ(cancel.seen.size(), 1);
        EXPECT_TRUE(cancel.seen.first().startsWith(QStringLiteral("Are You Sure?")));
    }
    EXPECT_EQ(flash.dir(QStringLiteral("HB:")).size(), 1);
    // Polling is back on after the cancelled question, so the dialog goes on noticing devices.
    EXPECT_EQ(d.currentTimerMode(), FileDialog::Poll);

    // A volume is never formatted, whatever the answer.
    writeFile(cardA() + QStringLiteral("/keep.tvp"), "k");
    child<QComboBox>(d, "deviceComboBox")->setCurrentText(volumeA);
    EXPECT_FALSE(format->isEnabled());
    BoxAnswerer confirm(QStringLiteral("Confirm"));
    // The slot is called directly because a disabled button ignores clicks. With "Confirm" ready
    // as the answer, the file survives only if the slot itself turns a volume down.
    d.on_formatPushButton_clicked();
    QTest::qWait(50);
    EXPECT_EQ(readFile(cardA() + QStringLiteral("/keep.tvp")), QByteArray("k"));
}

TEST_F(CardDialog, ReopeningPutsTheDialogWhereItWasUnlessThatIsOffScreen)
{
    QPoint centred;
    {
        FileDialog d(nullptr, "Write", true);
        // SetUp has cleared the remembered position, so this first dialog gives the default place
        // that the later ones are measured against.
        centred = d.pos();
        d.show();
        d.move(centred + QPoint(7, 9));
        // Lets the move event reach the dialog before it is destroyed, so the new position is the
        // one remembered.
        QApplication::processEvents();
    }
    {
        FileDialog d(nullptr, "Write", true);
        EXPECT_EQ(d.pos(), centred + QPoint(7, 9));
        d.show();
        d.move(-100000, -100000);
        QApplication::processEvents();
    }
    FileDialog d(nullptr, "Write", true);
    // The remembered position lies off every screen, so the default place is used instead of it.
    EXPECT_EQ(d.pos(), centred);
}

TEST_F(CardDialog, TheEmbeddedPageShowsEjectOnly)
{
    QWidget account;
    FileDialog page(&account);
    // The constructor with only a parent sets the browse mode itself; setMode is not called.
    EXPECT_EQ(page.currentMode(), FileDialog::Browse);
    ASSERT_NE(page.w(), nullptr);
    // isHidden tells whether a widget was hidden on its own account. The page is not shown here,
    // so isVisible would be false for its children whether or not they had been hidden.
    EXPECT_FALSE(child<QPushButton>(page, "ejectPushButton")->isHidden());
    for (const char* name : {"autoEjectCheckBox", "cancelPushButton", "acceptPushButton", "qualityComboBox",
                             "qualityLabel"})
        EXPECT_TRUE(page.findChild<QWidget*>(QLatin1String(name))->isHidden()) << name;
    FileDialog standAlone(nullptr, "Write", true);
    EXPECT_TRUE(child<QPushButton>(standAlone, "ejectPushButton")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(standAlone, "autoEjectCheckBox")->isHidden());
}

} // namespace

#include "FileDialogTest.moc"
