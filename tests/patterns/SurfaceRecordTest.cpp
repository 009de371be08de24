// The surface record and surface files: bytes by hand, round trips of every
// kind built so far, shared surfaces, the library blobs, refused profile kinds
// and damaged records.
#include "RecordBytes.h"
#include "RenderCacheScope.h"

#include "core/Fio.h"
#include "core/FioHeader.h"
#include "patterns/Material.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "patterns/SurfaceKinds.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace surfacerecordtest {

namespace {

// Saves surfaces into memory, compares the bytes with records laid out by hand, and loads them
// back. write() and read() carry most of the round trips, head() lays out the common part of the
// expected or damaged records, and ExtrudeKind registers a profile kind for the length of one
// test. A surface goes either into one stream, detail after header, or into two separate blobs.
// Later tests feed in damaged records, text files and a surface that another thread is rendering.
QByteArray write(const Surface& s, bool separateDetail = false, QByteArray* detailOut = nullptr)
{
    QByteArray out;
    QByteArray detail;
    QBuffer buffer(&out);
    QBuffer detailBuffer(&detail);
    Fio fio(buffer, Fio::Write);
    Fio detailFio(detailBuffer, Fio::Write);
    EXPECT_TRUE(s.save(&fio, separateDetail ? &detailFio : &fio)) << qPrintable(fio.errorText);
    fio.close();
    detailFio.close();
    if (detailOut)
        *detailOut = detail;
    return out;
}

// The outcome of one load: a null surface means the load was refused, and the error text then says
// why.
struct Read {
    TykPtrToConst<Surface> surface;
    QString error;
};

// Takes the bytes by value because QBuffer needs an array it may modify; the caller's copy stays
// as it was for further reads.
Read read(QByteArray bytes, bool detail = true)
{
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    Read r;
    r.surface = Surface::load(&fio, detail);
    r.error = fio.errorText;
    return r;
}

// The arguments stand in the order in which the material's fields appear in the record, so
// MaterialBytesByHand can be checked against this line from left to right.
Material* oak()
{
    return new Material(0.015625, 0.03125, 4, true, 0.25, 0, 20, 1, false);
}

// The common part up to the interval, as a writer of version 5 lays it out.
RecordBytes head(int version, unsigned flags, int type, int style, const QImage& thumb,
                 const QString& interval)
{
    RecordBytes r;
    // The fields are the magic, the version, the id within the stream, flags, type, style, picture
    // and interval. The id is 0 because the surface is the first object written. The interval
    // travels as text, so 0.5 is the string "0.5".
    r.u16(0x8823).u16(version).u32(0).u32(flags).u8(type).u16(style).image(thumb).str(interval);
    return r;
}

QImage tiny()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    // A QImage made from a size and format starts with undefined pixels, so it is filled to give
    // the same picture each time.
    image.fill(Qt::white);
    return image;
}

// Surfaces of a kind the reader can be taught: extrudes stand in for the
// profile kinds while a test registers them.
class ExtrudeKind {
public:
    // Registration is shared by the whole program, not tied to one surface. The object must
    // therefore live until the last load of the test that needs the kind.
    ExtrudeKind()
    {
        SurfaceKinds::add(Surface::TypeExtrude,
                          [](int type) { return new Surface(static_cast<Surface::Type>(type)); });
    }
    // A null factory takes the kind away again; otherwise ProfileKindsAreRefusedUntilRegistered
    // could find extrudes available, depending on the order of the tests.
    ~ExtrudeKind() { SurfaceKinds::add(Surface::TypeExtrude, nullptr); }
};

} // namespace

TEST(SurfaceRecord, TextureBytesByHand)
{
    Surface s(Surface::TypeTexture);
    s.style = 6;
    s.interval = 0.5f;
    QByteArray detail;
    const QByteArray bytes = write(s, true, &detail);
    // No thumbnail was set, so the record carries the one thumb() makes, which reads back as 32 x
    // 32 below.
    EXPECT_EQ(bytes.toHex(' '), head(5, 1, 2, 6, s.thumb(false), "0.5").bytes.toHex(' '));
    EXPECT_TRUE(detail.isEmpty()) << "a texture has no detail part";

    const Read r = read(bytes);
    ASSERT_TRUE(r.surface) << qPrintable(r.error);
    EXPECT_EQ(r.surface->type, Surface::TypeTexture);
    EXPECT_EQ(r.surface->style, 6);
    EXPECT_FLOAT_EQ(r.surface->interval, 0.5f);
    EXPECT_EQ(r.surface->recordVersion, 5);
    EXPECT_EQ(r.surface->thumbnail.size(), QSize(32, 32));
    EXPECT_TRUE(*r.surface == s);
}

TEST(SurfaceRecord, MaterialBytesByHand)
{
    Surface s(Surface::TypeMaterial);
    s.setMaterial(oak());
    s.itemName = "Oak";
    s.readOnly = false;
    s.thumbnail = QImage(2, 2, QImage::Format_ARGB32);
    s.thumbnail.fill(Qt::blue);
    const QByteArray bytes = write(s);

    // The flags are 9 here, with a material in the record, and 1 in
    // MaterialSurfaceWithoutMaterial, where nothing follows the common part.
    RecordBytes expected = head(5, 9, 9, 0, s.thumbnail, "1");
    // Tag ids run in one sequence per stream: the surface took 0.
    expected.u16(0x6D61).u16(1).u32(1);
    // Fractions travel as text, whole numbers and booleans as four bytes each: 4 octaves become 00
    // 00 00 04 and true becomes 00 00 00 01.
    expected.str("0.015625").str("0.03125").u32(4).u32(1).str("0.25").str("0").u32(20).u32(1).u32(0);
    expected.u32(0).str("Oak");
    EXPECT_EQ(bytes.toHex(' '), expected.bytes.toHex(' '));

    const Read r = read(bytes);
    ASSERT_TRUE(r.surface) << qPrintable(r.error);
    ASSERT_TRUE(r.surface->material);
    EXPECT_TRUE(*r.surface->material == *s.material);
    EXPECT_EQ(r.surface->itemName, "Oak");
    EXPECT_FALSE(r.surface->readOnly);
    EXPECT_TRUE(*r.surface == s);
}

TEST(SurfaceRecord, MaterialSurfaceWithoutMaterial)
{
    Surface s(Surface::TypeMaterial);
    s.thumbnail = QImage(1, 1, QImage::Format_ARGB32);
    const QByteArray bytes = write(s);
    // The record ends after the interval. The picture's pixels were not set, but both sides encode
    // the same image, so the comparison holds.
    EXPECT_EQ(bytes, head(5, 1, 9, 0, s.thumbnail, "1").bytes);
    const Read r = read(bytes);
    ASSERT_TRUE(r.surface);
    EXPECT_EQ(r.surface->type, Surface::TypeMaterial);
    EXPECT_EQ(r.surface->material, nullptr);
}

TEST(SurfaceRecord, SharedSurfaceIsWrittenOnce)
{
    Surface s(Surface::TypeContour);
    s.style = 3;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(s.save(&fio, &fio));
        // Marks where the second save starts. Both saves must go through the same Fio, because ids
        // are counted per stream.
        const qsizetype first = bytes.size();
        ASSERT_TRUE(s.save(&fio, &fio));
        fio.close();
        // The repeat is just magic, version 5 and id 0, eight bytes with no content.
        EXPECT_EQ(bytes.mid(first).toHex(' '), "88 23 00 05 00 00 00 00");
    }
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    const TykPtrToConst<Surface> a = Surface::load(&fio, true);
    const TykPtrToConst<Surface> b = Surface::load(&fio, true);
    ASSERT_TRUE(a);
    // The reader resolves the repeated id to the object it already built, so both loads give the
    // same pointer and not merely equal surfaces.
    EXPECT_EQ(a.get(), b.get());
}

TEST(SurfaceRecord, VersionOneRecords)
{
    RecordBytes r;
    // Version 1 has no type field: after the id comes only a two-byte style, and the result is a
    // texture with the name "Unknown".
    r.u16(0x8823).u16(1).u32(0).u16(7);
    const Read fromStream = read(r.bytes);
    ASSERT_TRUE(fromStream.surface) << qPrintable(fromStream.error);
    EXPECT_EQ(fromStream.surface->type, Surface::TypeTexture);
    EXPECT_EQ(fromStream.surface->style, 7);
    EXPECT_EQ(fromStream.surface->itemName, "Unknown");

    // The library blob of that version carries the style again and a thumbnail.
    QImage thumb(3, 3, QImage::Format_ARGB32);
    thumb.fill(Qt::green);
    // Extends the same record, so the blob holds style 7 and then style 9. The assertions below
    // show that the later value wins.
    r.u16(9).image(thumb);
    QBuffer buffer(&r.bytes);
    Fio fio(buffer, Fio::Read);
    // Starts as another type with another name, so that the checks prove loadHeader() replaced
    // both.
    Surface item(Surface::TypeContour);
    item.itemName = "kept until read";
    ASSERT_TRUE(item.loadHeader(&fio)) << qPrintable(fio.errorText);
    EXPECT_EQ(item.type, Surface::TypeTexture);
    EXPECT_EQ(item.style, 9);
    EXPECT_EQ(item.itemName, "Unknown");
    EXPECT_EQ(item.thumbnail.size(), QSize(3, 3));
    EXPECT_EQ(item.recordVersion, 1);
}

TEST(SurfaceRecord, LibraryBlobsOfAMaterial)
{
    Surface s(Surface::TypeMaterial);
    s.setMaterial(oak());
    s.itemName = "Cherry";
    QByteArray detail;
    const QByteArray header = write(s, true, &detail);
    // A material travels whole in the header blob; the detail stream stays empty, and
    // unloadDetail() has nothing to drop and returns false.
    EXPECT_TRUE(detail.isEmpty());

    QByteArray copy = header;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    Surface item;
    ASSERT_TRUE(item.loadHeader(&fio)) << qPrintable(fio.errorText);
    EXPECT_TRUE(item == s);
    EXPECT_EQ(item.itemName, "Cherry");
    EXPECT_FALSE(item.unloadDetail());
}

TEST(SurfaceRecord, ProfileKindsAreRefusedUntilRegistered)
{
    struct Case {
        int type;
        QString error;
    };
    // Types 3 to 8 and 10 are known by name but have no factory, so the message names the kind. 0,
    // 11 and 255 are no kind and get the general message.
    const Case cases[] = {
        {3, "Extrude surfaces cannot be read by this version of the program."},
        {4, "Revolve surfaces cannot be read by this version of the program."},
        {5, "SweepCorner surfaces cannot be read by this version of the program."},
        {6, "SweepRound surfaces cannot be read by this version of the program."},
        {7, "Puff surfaces cannot be read by this version of the program."},
        {8, "SweepRail surfaces cannot be read by this version of the program."},
        {10, "EdgeProfile surfaces cannot be read by this version of the program."},
        {0, "Unrecognized surface or texture!"},
        {11, "Unrecognized surface or texture!"},
        {255, "Unrecognized surface or texture!"},
    };
    for (const Case& c : cases) {
        // Type 10 is tried with version 7, still below the 8 that DamagedRecords sees refused as
        // too new, so the refusal is about the kind and not the version.
        RecordBytes r = head(c.type == 10 ? 7 : 5, 1, c.type, 0, tiny(), "1");
        const Read got = read(r.bytes);
        EXPECT_FALSE(got.surface) << c.type;
        EXPECT_EQ(got.error, c.error) << c.type;
        EXPECT_EQ(SurfaceKinds::isAvailable(c.type), false) << c.type;
    }
    // Contour, texture and material need no registration.
    for (int type : {1, 2, 9})
        EXPECT_TRUE(SurfaceKinds::isAvailable(type));
}

TEST(SurfaceRecord, LibraryBlobsOfAnUnknownKindAreRefused)
{
    for (int type : {11, 12, 255}) {
        RecordBytes r = head(5, 1, type, 0, tiny(), "1");
        QBuffer buffer(&r.bytes);
        Fio fio(buffer, Fio::Read);
        Surface item(Surface::TypeContour);
        EXPECT_FALSE(item.loadHeader(&fio)) << type;
        // loadHeader() reports an unknown type as corruption, whereas Surface::load() says
        // "Unrecognized surface or texture!" for the same types. The item must also keep its old
        // type.
        EXPECT_EQ(fio.errorText, QStringLiteral("Corrupted or not a recognized format.")) << type;
        EXPECT_EQ(item.type, Surface::TypeContour) << type;
    }
}

TEST(SurfaceRecord, ProfileBytesOfARegisteredKind)
{
    ExtrudeKind registered;
    Surface s(Surface::TypeExtrude);
    s.profileData = TykPtrToConst<QByteArray>(new QByteArray("\x01\x02\x03", 3));

    // One stream: the detail follows the header.
    const QByteArray bytes = write(s);
    RecordBytes expected = head(5, 1, 3, 0, s.thumb(false), "1");
    // The detail is a four-byte length followed by that many bytes.
    expected.u32(3).raw(QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(bytes.toHex(' '), expected.bytes.toHex(' '));
    const Read r = read(bytes);
    ASSERT_TRUE(r.surface) << qPrintable(r.error);
    EXPECT_EQ(*r.surface->profileData, QByteArray("\x01\x02\x03", 3));
    EXPECT_TRUE(*r.surface == s);

    // Read without the detail the bytes are left in the stream.
    const Read headerOnly = read(bytes, false);
    ASSERT_TRUE(headerOnly.surface);
    EXPECT_FALSE(headerOnly.surface->profileData);

    // Two streams: header blob, then the detail blob on demand.
    QByteArray detail;
    QByteArray header = write(s, true, &detail);
    // The detail blob has no magic, version or id of its own, so it has to be loaded into an item
    // whose type is already known.
    EXPECT_EQ(detail.toHex(' '), "00 00 00 03 01 02 03");
    Surface item(Surface::TypeExtrude);
    {
        QBuffer buffer(&header);
        Fio fio(buffer, Fio::Read);
        ASSERT_TRUE(item.loadHeader(&fio));
        EXPECT_FALSE(item.profileData);
    }
    QBuffer buffer(&detail);
    Fio fio(buffer, Fio::Read);
    // The second step of the two-blob load: loadHeader() left profileData null, and loadDetail()
    // fills it in.
    ASSERT_TRUE(item.loadDetail(&fio)) << qPrintable(fio.errorText);
    EXPECT_EQ(*item.profileData, QByteArray("\x01\x02\x03", 3));
    // After the detail is in, recordVersion is -1, unlike the 5 that a load of the whole record
    // leaves in TextureBytesByHand.
    EXPECT_EQ(item.recordVersion, -1);

    // No profile bytes travel as a length of 0 and read back as none.
    Surface empty(Surface::TypeExtrude);
    const QByteArray emptyBytes = write(empty);
    EXPECT_EQ(emptyBytes.right(4).toHex(), "00000000");
    const Read e = read(emptyBytes);
    ASSERT_TRUE(e.surface);
    // A length of 0 gives a null pointer, not an empty array, so code that reads the profile has
    // to test the pointer first.
    EXPECT_FALSE(e.surface->profileData);
}

TEST(SurfaceRecord, DamagedProfileLengths)
{
    ExtrudeKind registered;
    struct Case {
        const char* what;
        unsigned length;
        QByteArray present;
        QString error;
    };
    // 0x80000000 is one more than a signed 32-bit number holds and is refused as corrupt, while
    // 0x40000000 fits and fails because just 10 bytes follow. An empty expected error means that
    // some text must be set, whatever its wording.
    const Case cases[] = {
        {"beyond what a buffer holds", 0x80000000u, QByteArray(16, 'x'),
         QString::fromLatin1(Fio::corruptedText())},
        {"largest length", 0xFFFFFFFFu, QByteArray(), QString::fromLatin1(Fio::corruptedText())},
        {"beyond the stream", 0x40000000u, QByteArray(10, 'x'), QString()},
        {"one byte short", 4, QByteArray(3, 'x'), QString()},
    };
    for (const Case& c : cases) {
        RecordBytes r = head(5, 1, 3, 0, tiny(), "1");
        r.u32(c.length).raw(c.present);
        const Read got = read(r.bytes);
        EXPECT_FALSE(got.surface) << c.what;
        if (c.error.isEmpty())
            EXPECT_FALSE(got.error.isEmpty()) << c.what; // the record layer's short-read text
        else
            EXPECT_EQ(got.error, c.error) << c.what;
    }
    // The common-part reader leaves the surface as it was.
    Surface item(Surface::TypeExtrude);
    item.profileData = TykPtrToConst<QByteArray>(new QByteArray("keep"));
    RecordBytes detail;
    // The length is the largest signed 32-bit number, but two bytes follow. The read has to fail
    // before the old profile is replaced, or "keep" would be lost.
    detail.u32(0x7FFFFFFF).raw("ab");
    QBuffer buffer(&detail.bytes);
    Fio fio(buffer, Fio::Read);
    EXPECT_FALSE(item.loadDetail(&fio));
    EXPECT_EQ(*item.profileData, QByteArray("keep"));
}

TEST(SurfaceRecord, DamagedRecords)
{
    Surface s(Surface::TypeMaterial);
    s.setMaterial(oak());
    const QByteArray good = write(s);
    QByteArray wrongMagic = good;
    // The record starts 88 23 00 05: index 1 is the low byte of the magic, and index 3 below is
    // the low byte of the version, which turns 5 into 8.
    wrongMagic[1] = 0x24;
    QByteArray newer = good;
    newer[3] = 8;

    // A material whose octave count no generator can use.
    RecordBytes badMaterial = head(5, 9, 9, 0, tiny(), "1");
    badMaterial.u16(0x6D61).u16(1).u32(1);
    // The 400 stands where oak() has 4. The layout is otherwise complete, so the record can be
    // read to its end and is refused for a value, not for missing bytes.
    badMaterial.str("0.015625").str("0.015625").u32(400).u32(1).str("0.25").str("0").u32(20).u32(0).u32(0);
    badMaterial.u32(1).str("Bad");

    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    // Six bytes cover the magic, the version and half of the four-byte id, so the last case stops
    // inside the head.
    const Case cases[] = {
        {"wrong magic", wrongMagic, QString::fromLatin1(Fio::corruptedText())},
        {"newer version", newer, QString::fromLatin1(Fio::newerVersionText())},
        {"material out of range", badMaterial.bytes, QString::fromLatin1(Fio::corruptedText())},
        {"cut in the material", good.left(good.size() - 12), QString()},
        {"cut in the head", good.left(6), QString()},
    };
    for (const Case& c : cases) {
        const Read r = read(c.bytes);
        EXPECT_FALSE(r.surface) << c.what;
        if (c.error.isEmpty())
            EXPECT_FALSE(r.error.isEmpty()) << c.what; // the record layer's short-read text
        else
            EXPECT_EQ(r.error, c.error) << c.what;
    }

    // A failed header read leaves a library item unchanged.
    Surface item(Surface::TypeContour);
    item.style = 4;
    item.itemName = "Ridges";
    QByteArray bytes = badMaterial.bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    // The common part of this blob is readable and says type 9; the failure comes later, in the
    // material. Type, style and name must therefore not reach the item until the whole header has
    // been read.
    EXPECT_FALSE(item.loadHeader(&fio));
    EXPECT_EQ(item.type, Surface::TypeContour);
    EXPECT_EQ(item.style, 4);
    EXPECT_EQ(item.itemName, "Ridges");
    EXPECT_EQ(item.material, nullptr);
}

TEST(SurfaceRecord, SurfaceFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, so the content is on disk before Surface::load()
    // opens the returned path.
    auto file = [&](const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };

    struct TextCase {
        QByteArray content;
        bool reads;
        Surface::Type type;
        int style;
        QString name;
    };
    // The number may follow the keyword directly or after spaces, and text behind it is ignored: "
    // 12 and more" gives 12. The second line, trimmed, is the name; it may lack a line end, but
    // without a name or a number the file is refused.
    const TextCase texts[] = {
        {"TYKCONTOUR7\n  Oak grain  \n", true, Surface::TypeContour, 7, "Oak grain"},
        {"TYKTEXTURE  12 and more\nBasket\n", true, Surface::TypeTexture, 12, "Basket"},
        {"TYKTEXTURE3\r\nWeave", true, Surface::TypeTexture, 3, "Weave"},
        {"TYKCONTOUR\nNo number\n", false, Surface::TypeNone, 0, ""},
        {"TYKCONTOUR5\n", false, Surface::TypeNone, 0, ""},
        {"CONTOUR5\nName\n", false, Surface::TypeNone, 0, ""},
        {"", false, Surface::TypeNone, 0, ""},
    };
    int n = 0;
    for (const TextCase& c : texts) {
        const TykPtrToConst<Surface> s =
            Surface::load(file(QStringLiteral("t%1.mps").arg(n++), c.content), false);
        ASSERT_EQ(bool(s), c.reads) << c.content.constData();
        if (!s)
            continue;
        EXPECT_EQ(s->type, c.type);
        EXPECT_EQ(s->style, c.style);
        EXPECT_EQ(s->itemName, c.name);
    }

    // The record form: the surface file header, then one record.
    Surface material(Surface::TypeMaterial);
    material.setMaterial(oak());
    material.itemName = "Birch";
    QByteArray recordFile;
    {
        QBuffer buffer(&recordFile);
        Fio fio(buffer, Fio::Write);
        // The file header has to be written before the record, through the same Fio. Its type is
        // what sets this file apart from the project file below, which holds the same material.
        Fio::Header header(Fio::FileTypeSurface, 1);
        ASSERT_TRUE(header.save(&fio));
        ASSERT_TRUE(material.save(&fio, &fio));
        fio.close();
    }
    const TykPtrToConst<Surface> s = Surface::load(file("record.mps", recordFile), true);
    ASSERT_TRUE(s);
    EXPECT_TRUE(*s == material);

    // Another kind of file is tried as text and refused.
    QByteArray projectFile;
    {
        QBuffer buffer(&projectFile);
        Fio fio(buffer, Fio::Write);
        Fio::Header header(Fio::FileTypeProject, 1);
        header.save(&fio);
        material.save(&fio, &fio);
        fio.close();
    }
    EXPECT_FALSE(Surface::load(file("project.mps", projectFile), true));
    EXPECT_FALSE(Surface::load(dir.filePath("missing.mps"), true));
}

// A render fills the surface's region on its own thread and leaves the
// region's picture in the surface; the window's thread saves the surface
// meanwhile. Each save holds a whole picture: the surface's own sample
// before the first fill, the region's after it (the thread checker sees
// the hand-over).
TEST(SurfaceRecord, ASaveWhileARenderFillsTheRegionHoldsAWholePicture)
{
    // Declared first and so destroyed last: the test's cache outlives the surface and the pattern
    // that are used with it.
    RenderCacheScope cache;
    auto* contour = new Surface(Surface::TypeContour);
    contour->style = 1;
    // Made anew by every fill, as after an edit of the region.
    contour->regionChanged = true;
    // From here on the test reaches the surface through a pointer to const, so the fields above
    // have to be set before this line.
    const TykPtrToConst<Surface> surface(contour);
    std::vector<float> cells(size_t(160) * 120, 0.0f);
    // Leaves a border one cell wide at height 0 around a plateau of 1000.
    for (int y = 1; y < 119; ++y)
        for (int x = 1; x < 159; ++x)
            cells[size_t(x + 160 * y)] = 1000;
    const Pattern shape(QStringLiteral("shape"), 160, 120, cells.data(), 0, 0, 0, 0, 0);

    // Both are used by two threads at once, so they are atomic; a plain bool or int would be a
    // data race.
    std::atomic<bool> stop{false};
    std::atomic<int> fills{0};
    std::thread render([&] {
        while (!stop) {
            int x = 0, y = 0;
            // Counts a render only if it returned a body, so `fills` stands for completed regions
            // and not for attempts.
            if (shape.region(surface, 128, x, y, 0.2f).body)
                ++fills;
        }
    });
    int saves = 0, regionPictures = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Runs until there are both 200 saves and 20 fills. The 20 second limit ends the loop if
    // renders stall, and the check on fills then fails instead of the test hanging.
    while ((saves < 200 || fills < 20) && std::chrono::steady_clock::now() < until) {
        const Read r = read(write(*surface));
        ASSERT_TRUE(r.surface) << qPrintable(r.error);
        const QImage picture = r.surface->thumbnail;
        // 32 x 32 is the surface's own sample and 128 x 128 the region's picture, the size passed
        // to region(). Another size would mean that the save caught something in between.
        ASSERT_TRUE(picture.size() == QSize(32, 32) || picture.size() == QSize(128, 128))
            << picture.width() << " x " << picture.height() << " after " << saves << " saves";
        regionPictures += picture.size() == QSize(128, 128);
        ++saves;
    }
    // Has to come before join(), since the render loop ends only when it sees this flag.
    stop = true;
    render.join();
    EXPECT_GE(fills, 20);
    EXPECT_GT(regionPictures, 0) << "no save came after a fill";
    // With the thread joined nothing fills the region any more, so one last save must carry the
    // region's picture.
    EXPECT_EQ(read(write(*surface)).surface->thumbnail.size(), QSize(128, 128));
}

} // namespace surfacerecordtest
