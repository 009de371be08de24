// Laser materials and settings: the stock table, defaults, the settings-store
// form with photos, both record forms byte for byte, tool names and colours.
#include "carving/LaserMaterial.h"
#include "carving/LaserMaterialLib.h"
#include "carving/LaserSettings.h"

#include "core/Fio.h"
#include "core/TykSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs body against a write-mode Fio over a memory buffer and hands back what it wrote. The stream
// is closed before the bytes are returned, so they are taken only once writing is finished. A body
// that returns false is recorded as a test failure here, yet the helper still returns the partial
// bytes, so a comparison in the caller may fail as well.
QByteArray write(const std::function<bool(Fio*)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(body(&fio));
    fio.close();
    return bytes;
}

// Counterpart of write for reading. The bytes come by value because QBuffer needs a modifiable
// array. The body's result is returned rather than asserted, so callers can expect a failure, and
// the error text is copied out while the stream still exists. Bytes left unread are not reported;
// a body that stops early still counts as success.
bool read(QByteArray bytes, const std::function<bool(Fio*)>& body, QString* error = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    const bool ok = body(&fio);
    if (error)
        *error = fio.errorText;
    return ok;
}

// A real as the record holds it: a 16-bit count and the text.
QByteArray real(const char* text)
{
    // The length is turned into hex, padded to four digits and decoded to two big-endian bytes.
    // "1" gives 00 01 31, and the twelve characters of "0.3000000119" give 00 0C followed by the
    // text. Without the padding a short count would decode to one byte and shift everything after
    // it.
    const QByteArray t(text);
    return QByteArray::fromHex(QByteArray::number(t.size(), 16).rightJustified(4, '0')) + t;
}

TEST(LaserMaterials, StockTableInOrderWithSinglePrecisionPassCounts)
{
    const QList<LaserMaterial> stock = LaserMaterialLib::defaults();
    ASSERT_EQ(stock.size(), 17);
    EXPECT_EQ(stock.first().name, QStringLiteral("Basswood 3mm (1/8\")"));
    EXPECT_EQ(stock.last().name, QStringLiteral("White cardboard 260g"));
    const struct {
        const char* name;
        int passes;
    } cases[] = {{"Basswood 6mm (1/4\")", 3}, {"Pine 5mm (3/16\")", 3}, {"Poplar 3mm (1/8\")", 2}, {"MDF 3mm (1/8\")", 4},
                 {"Cow leather", 2},          {"PU artificial leather", 1}, {"Kraft paper 150g", 1}};
    for (const auto& k : cases) {
        // Entries are looked up by name, so the order of this table does not matter. The flag
        // turns a renamed or dropped stock material into a failure; without it the inner checks
        // would simply not run for that name.
        bool found = false;
        for (const LaserMaterial& m : stock) {
            if (m.name == QString::fromUtf8(k.name)) {
                found = true;
                EXPECT_EQ(m.cutPasses, k.passes) << k.name;
                EXPECT_EQ(m.rasterPasses, 1) << k.name;
                EXPECT_FLOAT_EQ(m.overscan, 0.15f) << k.name;
            }
        }
        EXPECT_TRUE(found) << k.name;
    }
}

TEST(LaserMaterials, FreshValuesCarryTheDefaults)
{
    const LaserMaterial m;
    EXPECT_FLOAT_EQ(m.thickness, 0.125f);
    EXPECT_FLOAT_EQ(m.kerf, 0.008f);
    EXPECT_EQ(m.etch.power, 50);
    EXPECT_EQ(m.cut.power, 100);
    EXPECT_EQ(m.cutPasses, 3);
    EXPECT_EQ(m.raster.power, 60);
    EXPECT_FLOAT_EQ(m.stepOver, 0.005f);
    EXPECT_EQ(m.minPower, 0);
    const LaserSettings s;
    EXPECT_EQ(s.op, LaserSettings::None);
    EXPECT_FALSE(s.fullPowerRaster);
    // Both classes hold their own defaults for the same values. Settings taken from a fresh
    // material should differ from fresh settings in the operation alone, so putting that back to
    // None must make them identical. Changing a default in one class and not in the other breaks
    // this check.
    LaserSettings from = LaserSettings::fromMaterial(m, LaserSettings::Etch);
    EXPECT_EQ(from.op, LaserSettings::Etch);
    from.op = LaserSettings::None;
    EXPECT_TRUE(from.identicalTo(s));
}

TEST(LaserMaterials, LostTone)
{
    // The result is minPower divided by power, held between 0 and 1: 20 at 50 gives 0.4, while 60
    // at 50 would be 1.2 and gives 1. A power of zero or less gives 0, so the division never meets
    // a zero or negative divisor.
    const struct {
        int minPower, power;
        double expected;
    } cases[] = {{0, 50, 0}, {20, 50, 0.4}, {60, 50, 1}, {50, 50, 1}, {20, 0, 0}, {20, -5, 0}};
    for (const auto& k : cases) {
        LaserMaterial m;
        m.minPower = k.minPower;
        EXPECT_DOUBLE_EQ(m.lostTone(k.power), k.expected) << k.minPower << " at " << k.power;
    }
}

class MaterialStore : public ::testing::Test {
protected:
    // Materials live in two places, the settings store and a folder of photo files, and both are
    // emptied so that each test starts from nothing whatever ran before it. Clearing only the
    // settings would leave old photos to be counted or loaded by a later test.
    void SetUp() override
    {
        TykSettings settings;
        settings.remove(QStringLiteral("/laser"));
        QDir(LaserMaterial::photoDir()).removeRecursively();
    }
    // Lists the material keys as the store holds them, not the display names. Each saved material
    // is one child group, so the size of the list is the number of stored user materials, stock
    // ones not included.
    static QStringList groups()
    {
        TykSettings settings;
        settings.beginGroup(QStringLiteral("/laser/materials/"));
        return settings.childGroups();
    }
    // The alpha choice decides both the pixel format and the fill: a half-transparent colour in
    // ARGB32, or an opaque one in RGB32. Tests use it to pick which way the photo is encoded.
    static QImage picture(int w, int h, bool alpha)
    {
        QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(alpha ? QColor(200, 40, 40, 120) : QColor(200, 40, 40));
        return image;
    }
};

TEST_F(MaterialStore, NamesGoUnderKeysOfUnderscores)
{
    LaserMaterial m;
    m.name = QStringLiteral("Oak 3mm (1/8\") #2");
    m.setPhotoFromImage(picture(40, 30, false), QStringLiteral("oak.png"));
    LaserMaterialLib::save(m);
    // Letters and digits stay, and each other character becomes one underscore, with runs not
    // merged. The quote, bracket, space and hash after the 8 therefore give four in a row. The
    // slash has to go too, since in a settings path it would open a deeper group.
    EXPECT_EQ(groups(), QStringList{QStringLiteral("Oak_3mm__1_8____2")});
    EXPECT_EQ(LaserMaterialLib::lastUsedName(), m.name);
    EXPECT_TRUE(QFile::exists(LaserMaterial::photoDir() + QStringLiteral("/Oak_3mm__1_8____2.jpg")));

    LaserMaterial other = m;
    // This name has an underscore where the first has a space, so both lead to the same key. The
    // second save then overwrites the first, leaving one group and one photo file. Names that
    // differ only in replaced characters cannot be stored side by side.
    other.name = QStringLiteral("Oak 3mm (1/8\")_#2");
    LaserMaterialLib::save(other);
    EXPECT_EQ(groups().size(), 1);
    EXPECT_EQ(QDir(LaserMaterial::photoDir()).entryList(QDir::Files).size(), 1);
}

TEST_F(MaterialStore, AUserMaterialReplacesTheStockOneInPlace)
{
    LaserMaterial m;
    m.name = QStringLiteral("cork");
    m.cut.power = 33;
    LaserMaterialLib::save(m);
    const QList<LaserMaterial> all = LaserMaterialLib::all();
    // The total stays at 17 because the saved material takes over a stock entry instead of being
    // appended. It also keeps that entry's position, index 14, but shows the saved name and cut
    // power. A name with no stock counterpart, such as Slate below, raises the total to 18.
    ASSERT_EQ(all.size(), 17);
    EXPECT_EQ(all[14].name, QStringLiteral("cork"));
    EXPECT_EQ(all[14].cut.power, 33);

    LaserMaterial mine;
    mine.name = QStringLiteral("Slate");
    LaserMaterialLib::save(mine);
    EXPECT_EQ(LaserMaterialLib::all().size(), 18);
}

TEST_F(MaterialStore, PhotosAreDeletedBySavingWithoutOneButKeptByRemove)
{
    LaserMaterial m;
    m.name = QStringLiteral("Walnut");
    ASSERT_TRUE(m.setPhotoFromImage(picture(20, 20, false), QStringLiteral("w.jpg")));
    LaserMaterialLib::save(m);
    const QString path = m.photoFilePath();
    ASSERT_TRUE(QFile::exists(path));
    LaserMaterial loaded;
    TykSettings settings;
    loaded.loadFromSettings(settings, QStringLiteral("/laser/materials/Walnut"));
    // Equal bytes, not just an equal picture, show that the photo is stored as encoded and is not
    // compressed again on its way through the file.
    EXPECT_EQ(loaded.photo, m.photo);
    EXPECT_EQ(loaded.photoName, QStringLiteral("w.jpg"));

    // Only the photo bytes are cleared and photoName keeps its text, so it is the empty photo that
    // makes save delete the file.
    m.photo.clear();
    LaserMaterialLib::save(m);
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(m.setPhotoFromImage(picture(20, 20, false), QStringLiteral("w.jpg")));
    LaserMaterialLib::save(m);
    // Removing the material drops its settings group but leaves the photo file on disk. A later
    // save under the same key without a photo would delete that file.
    LaserMaterialLib::remove(m.name);
    EXPECT_TRUE(groups().isEmpty());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(MaterialStore, PhotosAreScaledAndKeepTheirAlpha)
{
    LaserMaterial m;
    ASSERT_TRUE(m.setPhotoFromImage(picture(4000, 1000, false), QStringLiteral("wide.jpg")));
    // The longer side is brought down to 1600 and the shape is kept: 4000 by 1000 is scaled by 0.4
    // to 1600 by 400.
    EXPECT_EQ(m.photoImage().size(), QSize(1600, 400));
    ASSERT_TRUE(m.setPhotoFromImage(picture(30, 20, true), QStringLiteral("clear.png")));
    EXPECT_TRUE(m.photo.startsWith("\x89PNG"));
    m.name = QStringLiteral("Clear");
    LaserMaterialLib::save(m);
    // The path ends in .jpg even though the bytes are a PNG, so the extension says nothing about
    // the format. The load below has to go by the content of the file to get the 30 by 20 picture
    // back.
    EXPECT_TRUE(m.photoFilePath().endsWith(QStringLiteral(".jpg")));
    LaserMaterial loaded;
    TykSettings settings;
    loaded.loadFromSettings(settings, QStringLiteral("/laser/materials/Clear"));
    EXPECT_EQ(loaded.photoImage().size(), QSize(30, 20));
    EXPECT_FALSE(m.setPhotoFromImage(QImage(), QStringLiteral("none")));

    QString error;
    EXPECT_FALSE(m.setPhotoFromFile(QStringLiteral("/nonexistent/dir/x.png"), &error));
    EXPECT_EQ(error, QStringLiteral("\"x.png\" is not an image this build can read."));
}

TEST_F(MaterialStore, AnOversizedPhotoFileIsLeftOut)
{
    LaserMaterial m;
    m.name = QStringLiteral("Huge");
    // The material is saved before the file is planted, because saving without a photo deletes the
    // file at that path. The folder is then made by hand, since SetUp removed it.
    LaserMaterialLib::save(m);
    QDir().mkpath(LaserMaterial::photoDir());
    QFile file(m.photoFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing the file by resize gives it a length one byte past the limit without building that
    // much data in memory.
    ASSERT_TRUE(file.resize(LaserMaterial::MaxPhotoBytes + 1));
    file.close();
    LaserMaterial loaded;
    TykSettings settings;
    loaded.loadFromSettings(settings, QStringLiteral("/laser/materials/Huge"));
    EXPECT_TRUE(loaded.photo.isEmpty());
    QFile::remove(m.photoFilePath());
}

TEST(LaserRecords, SettingsWithoutAnOperationAreOneByte)
{
    EXPECT_EQ(write([](Fio* f) { return LaserSettings().saveTo(f); }), QByteArray(1, '\0'));
}

TEST(LaserRecords, ADefaultEtchIsSeventySevenBytes)
{
    LaserSettings s;
    s.op = LaserSettings::Etch;
    const QByteArray bytes = write([&](Fio* f) { return s.saveTo(f); });
    // Field by field: operation 2, etch power 50 and speed 1, cut power 100 and speed 0.3, 3 cut
    // passes, raster power 60 and speed 1.3, the step of 0.005, 1 raster pass, a zero, and the
    // overscan of 0.15. Reals are the single-precision values as text with up to ten significant
    // digits, which is why 0.3 appears as 0.3000000119.
    const QByteArray expected = QByteArray::fromHex("020032") + real("1") + QByteArray::fromHex("0064") +
                                real("0.3000000119") + QByteArray::fromHex("00000003003C") + real("1.299999952") +
                                real("0.004999999888") + QByteArray::fromHex("00000001") + real("0") +
                                real("0.150000006");
    EXPECT_EQ(bytes.size(), 77);
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    LaserSettings back;
    ASSERT_TRUE(read(bytes, [&](Fio* f) { return back.loadFrom(f); }));
    EXPECT_TRUE(back.identicalTo(s));
}

TEST(LaserRecords, OperationBytes)
{
    const LaserSettings base;
    // One body serves all the cases below. It is a full record with its leading operation byte cut
    // off, so each case can put its own byte in front.
    const QByteArray body = write([&](Fio* f) {
        LaserSettings s;
        s.op = LaserSettings::Raster;
        return s.saveTo(f);
    }).mid(1);
    // The high bit asks for full power but counts only with operation 1: 0x81 sets it, 0x82 does
    // not. An unknown operation such as 5 reads as none, and no body is expected after it.
    const struct {
        unsigned char head;
        int op;
        bool fullPower;
        bool body;
    } cases[] = {{0x81, 1, true, true}, {0x82, 2, false, true}, {0x05, 0, false, false}, {0x01, 1, false, true}};
    for (const auto& k : cases) {
        QByteArray bytes(1, char(k.head));
        if (k.body)
            bytes += body;
        LaserSettings s;
        ASSERT_TRUE(read(bytes, [&](Fio* f) { return s.loadFrom(f); })) << int(k.head);
        EXPECT_EQ(s.op, k.op) << int(k.head);
        EXPECT_EQ(s.fullPowerRaster, k.fullPower) << int(k.head);
    }
    LaserSettings s;
    // The record ends in the middle of the 16-bit etch power, so the read must fail.
    EXPECT_FALSE(read(QByteArray::fromHex("0200"), [&](Fio* f) { return s.loadFrom(f); }));
}

TEST(LaserRecords, MaterialRecordRoundTripAndLegacyFields)
{
    LaserMaterial m;
    m.name = QStringLiteral("M");
    const QByteArray bytes = write([&](Fio* f) { return m.saveTo(f); });
    // name, description, etch power and speed, cut power and speed, then the
    // legacy pass depth; the kerf follows the reserved real, focus and thickness.
    EXPECT_TRUE(bytes.contains(real("0.04166666791")));
    EXPECT_TRUE(bytes.contains(real("0.00800000038")));
    LaserMaterial back;
    ASSERT_TRUE(read(bytes, [&](Fio* f) { return back.loadFrom(f, 28); }));
    EXPECT_EQ(back.name, m.name);
    EXPECT_EQ(back.cutPasses, 3);
    EXPECT_FLOAT_EQ(back.kerf, m.kerf);
}

// Builds a material record of an older board version by hand.
QByteArray materialRecord(int version, float legacyDepth, int cutPasses, int minPower, const QByteArray& photo)
{
    return write([&](Fio* f) {
        bool ok = f->writeString(QStringLiteral("Old")) && f->writeString(QString()) && f->writeShort(40) &&
                  f->writeFloat(1.5f) && f->writeShort(90) && f->writeFloat(0.25f) && f->writeFloat(legacyDepth) &&
                  f->writeShort(55) && f->writeFloat(2.0f) && f->writeFloat(0.004f) && f->writeFloat(0) &&
                  f->writeFloat(0.01f);
        if (version >= 25)
            ok = ok && f->writeFloat(0.2f) && f->writeFloat(0.009f);
        if (version >= 26)
            ok = ok && f->writeInt(cutPasses) && f->writeInt(2) && f->writeFloat(0.2f);
        if (version >= 27)
            ok = ok && f->writeString(QStringLiteral("p.jpg")) && f->writeInt(int(photo.size())) &&
                 (photo.isEmpty() || f->writeData(photo.constData(), int(photo.size())));
        if (version >= 28)
            ok = ok && f->writeShort(short(minPower));
        return ok;
    });
}

TEST(LaserRecords, MaterialRecordsOfEveryBoardVersion)
{
    const struct {
        int version;
        float thickness;
        int cutPasses;
        int rasterPasses;
        bool photo;
        int minPower;
    } cases[] = {
        {24, 0.125f, 3, 1, false, 0}, // ceil(0.125 / 0.05)
        {25, 0.2f, 4, 1, false, 0},   // ceil(0.2 / 0.05)
        {26, 0.2f, 7, 2, false, 0},   {27, 0.2f, 7, 2, true, 0}, {28, 0.2f, 7, 2, true, 70},
    };
    // Every case passes the same 7 passes, minimum power 70 and photo, so a difference in the
    // result comes from the version alone. Before version 26 the passes are worked out from
    // thickness and legacy depth. In single precision 0.2 is exactly four times 0.05, so rounding
    // up gives 4 and not 5.
    for (const auto& k : cases) {
        LaserMaterial m;
        const QByteArray bytes = materialRecord(k.version, 0.05f, 7, 70, "PHOTO");
        ASSERT_TRUE(read(bytes, [&](Fio* f) { return m.loadFrom(f, k.version); })) << k.version;
        EXPECT_FLOAT_EQ(m.thickness, k.thickness) << k.version;
        EXPECT_EQ(m.cutPasses, k.cutPasses) << k.version;
        EXPECT_EQ(m.rasterPasses, k.rasterPasses) << k.version;
        EXPECT_EQ(!m.photo.isEmpty(), k.photo) << k.version;
        EXPECT_EQ(m.minPower, k.minPower) << k.version;
        EXPECT_EQ(m.etch.power, 40) << k.version;
    }
    LaserMaterial zero;
    // A stored pass count of zero is raised to 1 on reading.
    ASSERT_TRUE(read(materialRecord(28, 0.05f, 0, 0, {}), [&](Fio* f) { return zero.loadFrom(f, 28); }));
    EXPECT_EQ(zero.cutPasses, 1);
}

TEST(LaserRecords, MinPowerIsWrittenClampedAndOversizedPhotosRefused)
{
    LaserMaterial m;
    m.minPower = 150;
    LaserMaterial back;
    ASSERT_TRUE(read(write([&](Fio* f) { return m.saveTo(f); }), [&](Fio* f) { return back.loadFrom(f, 28); }));
    EXPECT_EQ(back.minPower, 100);

    // A count above 64 MiB with no bytes behind it: refused before reading.
    QByteArray bytes = materialRecord(26, 0.05f, 3, 0, {});
    bytes += write([](Fio* f) { return f->writeString(QStringLiteral("p")) && f->writeInt(64 * 1024 * 1024 + 1); });
    QString error;
    EXPECT_FALSE(read(bytes, [&](Fio* f) { return back.loadFrom(f, 27); }, &error));
    EXPECT_FALSE(error.isEmpty());
    // A truncated photo fails too.
    EXPECT_FALSE(read(materialRecord(27, 0.05f, 3, 0, "PHOTO").chopped(2),
                      [&](Fio* f) { return back.loadFrom(f, 27); }));
}

TEST(LaserNames, ToolNames)
{
    const LaserMaterial m;
    struct Case {
        const char* label;
        std::function<void(LaserSettings&)> change;
        int op;
        const char* expected;
    } const cases[] = {
        {"raster as material", [](LaserSettings&) {}, 1, "Rastering"},
        {"etch as material", [](LaserSettings&) {}, 2, "Etching"},
        {"cut as material", [](LaserSettings&) {}, 3, "Cutting"},
        {"no operation", [](LaserSettings&) {}, 0, ""},
        {"cut changed", [](LaserSettings& s) { s.cutPasses = 2; }, 3, "Cutting 100% 0.3ips 2x"},
        {"only overscan changed", [](LaserSettings& s) { s.overscan = 0.2f; }, 1, "Rastering 60% 1.3ips 200dpi 1x"},
        {"full power", [](LaserSettings& s) { s.fullPowerRaster = true; }, 1, "Rastering P 1.3ips 200dpi 1x"},
        {"etch changed", [](LaserSettings& s) { s.etch.speed = 2.5f; }, 2, "Etching 50% 2.5ips"},
    };
    for (const Case& k : cases) {
        LaserSettings s = LaserSettings::fromMaterial(m, LaserSettings::Op(k.op));
        k.change(s);
        EXPECT_EQ(s.bitName(m), QString::fromLatin1(k.expected)) << k.label;
    }
    LaserMaterial other;
    // Here the material changes and the settings stay at their defaults. The long name still
    // appears, because what counts is the difference between the two.
    other.cut.power = 80;
    LaserSettings cut;
    cut.op = LaserSettings::Cut;
    EXPECT_EQ(cut.bitName(other), QStringLiteral("Cutting 100% 0.3ips 3x"));
    EXPECT_EQ(cut.describe(), QStringLiteral("Cut 100%, 0.3 ips, 3 passes"));
}

TEST(LaserColours, DefaultsAreFixedAndChangesStayInRange)
{
    const LaserMaterial m;
    EXPECT_EQ(LaserSettings::fromMaterial(m, LaserSettings::Etch).color(m), QColor::fromHsv(225, 255, 210));
    EXPECT_EQ(LaserSettings::fromMaterial(m, LaserSettings::Raster).color(m), QColor::fromHsv(140, 255, 210));
    EXPECT_EQ(LaserSettings::fromMaterial(m, LaserSettings::Cut).color(m), QColor::fromHsv(0, 255, 200));
    EXPECT_EQ(LaserSettings().color(m), QColor(Qt::black));
    for (int power = 5; power <= 100; power += 5) {
        for (float speed : {0.5f, 1.1f, 2.7f, 4.0f}) {
            LaserSettings etch = LaserSettings::fromMaterial(m, LaserSettings::Etch);
            etch.etch = {power, speed};
            // Settings equal to the material's keep the fixed hue and are left out. Changed ones
            // must stay in the band of their operation, 200 to 279 for etching and 90 to 179 for
            // rastering, and more than 3 away from the default hue, so they can be told from
            // unchanged ones.
            if (!etch.sameAs(LaserSettings::fromMaterial(m, LaserSettings::Etch))) {
                const int hue = etch.color(m).hsvHue();
                EXPECT_TRUE(hue >= 200 && hue <= 279) << power << " " << speed;
                EXPECT_GT(std::abs(hue - 225), 3) << power << " " << speed;
            }
            LaserSettings raster = LaserSettings::fromMaterial(m, LaserSettings::Raster);
            raster.raster = {power, speed};
            raster.rasterPasses = power % 3 + 1;
            const int hue = raster.color(m).hsvHue();
            if (!raster.sameAs(LaserSettings::fromMaterial(m, LaserSettings::Raster))) {
                EXPECT_TRUE(hue >= 90 && hue <= 179) << power << " " << speed;
                EXPECT_GT(std::abs(hue - 140), 3) << power << " " << speed;
            }
        }
    }
}

} // namespace
