// Entity records and the entity list: bytes worked out by hand, round trips, versions,
// shared tags, numbering and the move into the workspace's frame.
#include "core/Fio.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFEntityLoader.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFSpline.h"

#include <QBuffer>

#include "FioBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A number as the records hold it: a two-byte length with the high byte first, then its text. '2'
// becomes the bytes 00 01 32, so any one-digit value takes three bytes.
QByteArray digit(char c)
{
    return QByteArray::fromHex("0001") + c;
}

TEST(DXFRecords, LineBytesByHand)
{
    DXFLine line(DxfLineData{0, 0, 0, 1, 2, 0});
    line.setName(QStringLiteral("Line1"));
    // The same line is saved twice through one Fio, which remembers it, so the second save only
    // refers back to the first.
    const QByteArray bytes = written([&](Fio* f) { return line.save(f) && line.save(f); });
    // In order: the line's head and tag, the shared entity part with its own head, the type 1, the
    // name with its length and two integers, then the line's head again before its six
    // coordinates.
    QByteArray expected = QByteArray::fromHex("4C490001" "00000000" "454E0001" "00000001" "0005") + "Line1" +
                          QByteArray::fromHex("00000000" "00000001" "4C490001");
    for (char c : {'0', '0', '0', '1', '2', '0'})
        expected += digit(c);
    // Written again: the head and the tag only.
    expected += QByteArray::fromHex("4C490001" "00000000");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    Reader r(bytes);
    bool fresh = false;
    std::unique_ptr<DXFEntity> first(DXFEntityLoader::load(&r.fio, &fresh));
    ASSERT_TRUE(first);
    EXPECT_TRUE(fresh);
    // The second record yields the object already loaded and reports it as not fresh. It stays a
    // plain pointer because the first one owns it; a second owner would delete it twice.
    DXFEntity* second = DXFEntityLoader::load(&r.fio, &fresh);
    EXPECT_EQ(second, first.get());
    EXPECT_FALSE(fresh);
    auto* l = static_cast<DXFLine*>(first.get());
    EXPECT_EQ(l->name(), QStringLiteral("Line1"));
    EXPECT_EQ(l->_endPoint.y, 2);
}

TEST(DXFRecords, RoundTripEveryKind)
{
    DxfArcData a{1, 2, 0, 3, 10, 200, false, {}};
    DXFCircularArc arc(a);
    arc._reversed = true;
    DxfEllipseData e{0, 0, 0, 2, 1, 0, 0.25, 0.5, 2.5, false, {}};
    DXFEllipse ellipse(e);
    DXFBezierSpline bezier(DoublePoint(0, 0), DoublePoint(1, 2), DoublePoint(3, 4), DoublePoint(5, 0.125));
    // Degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots. With the middle weight at the
    // square root of one half, these points describe a quarter circle, so a lost weight would
    // change the curve.
    DXFSpline spline(DxfSplineData{2, 6, 3, 12});
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        spline.addKnot(k);
    spline.addControlPoint({1, 0, 0, 1});
    spline.addControlPoint({1, 1, 0, std::sqrt(0.5)});
    spline.addControlPoint({0, 1, 0, 1});
    const QByteArray bytes = written(
        [&](Fio* f) { return arc.save(f) && ellipse.save(f) && bezier.save(f) && spline.save(f); });
    ASSERT_FALSE(bytes.isEmpty());
    Reader r(bytes);
    // The declarators are initialised one after another, so the records are read in the order they
    // were saved.
    std::unique_ptr<DXFEntity> a2(DXFEntityLoader::load(&r.fio)), e2(DXFEntityLoader::load(&r.fio)),
        b2(DXFEntityLoader::load(&r.fio)), s2(DXFEntityLoader::load(&r.fio));
    ASSERT_TRUE(a2 && e2 && b2 && s2) << qPrintable(r.fio.errorText);
    const auto& ra = static_cast<DXFCircularArc&>(*a2);
    // Compared with the source arc's own angles, not with the 10 and 200 passed in, since the arc
    // holds radians. The tolerance allows for conversion and for numbers stored as text.
    EXPECT_NEAR(ra._angles.start(), arc._angles.start(), 1e-9);
    EXPECT_NEAR(ra._angles.end(), arc._angles.end(), 1e-9);
    EXPECT_TRUE(ra._reversed);
    // 0.25 and 0.125 are exact both in binary and as short decimals, so they must come back
    // unchanged. The square root of one half is neither, so it is compared with a tolerance.
    EXPECT_EQ(static_cast<DXFEllipse&>(*e2)._ratio, 0.25);
    EXPECT_EQ(static_cast<DXFBezierSpline&>(*b2)._cpts[3].y, 0.125);
    const auto& rs = static_cast<DXFSpline&>(*s2);
    EXPECT_EQ(rs._degree, 2u);
    EXPECT_EQ(rs._flags, 12);
    EXPECT_EQ(rs._knotValueList, spline._knotValueList);
    ASSERT_EQ(rs._controlPointList.size(), 3);
    EXPECT_NEAR(rs._controlPointList[1].w, std::sqrt(0.5), 1e-9); // the weight survives
    EXPECT_EQ(rs._controlPointList[0].w, 1.0);
}

// A point of weight 1 is written as version 1 with its three coordinates and no weight. Other
// weights need a different form, because version 1 has no place for them.
TEST(DXFRecords, WeightOneWritesTheFirstControlPointVersion)
{
    DXFSpline::DXFControlPoint p(1, 2, 3);
    const QByteArray bytes = written([&](Fio* f) { return p.save(f); });
    EXPECT_EQ(bytes.toHex(), (QByteArray::fromHex("43500001") + digit('1') + digit('2') + digit('3')).toHex());
}

TEST(DXFRecords, EmptySplineRoundTrips)
{
    DXFSpline s;
    const QByteArray bytes = written([&](Fio* f) { return s.save(f); });
    Reader r(bytes);
    std::unique_ptr<DXFEntity> back(DXFEntityLoader::load(&r.fio));
    ASSERT_TRUE(back);
    const auto& b = static_cast<DXFSpline&>(*back);
    EXPECT_TRUE(b._knotValueList.isEmpty());
    EXPECT_TRUE(b._controlPointList.isEmpty());
    // Nothing may be left over: a count or field that was written but not read back would show up
    // here.
    EXPECT_TRUE(r.fio.assertEOF());
}

// An arc record of the given version with angles 90 and 180 as written there.
QByteArray arcRecord(unsigned short version)
{
    // The fields are joined with && so that they are written strictly from left to right, stopping
    // at the first failure. The version goes into both arc heads, while the entity part between
    // them stays at version 1.
    return written([&](Fio* f) {
        return f->writeMagic(0x4341, version) && f->writeInt(0) && f->writeMagic(0x454E, 1) && f->writeInt(2) &&
               f->writeString(QStringLiteral("CircularArc1")) && f->writeInt(0) && f->writeInt(1) &&
               f->writeMagic(0x4341, version) && f->writeFloat(0) && f->writeFloat(0) && f->writeFloat(0) &&
               f->writeFloat(1) && f->writeFloat(90) && f->writeFloat(180) && f->writeInt(0);
    });
}

TEST(DXFRecords, ArcVersions)
{
    Reader v1(arcRecord(1));
    std::unique_ptr<DXFEntity> a(DXFEntityLoader::load(&v1.fio));
    ASSERT_TRUE(a);
    // Version 1 holds degrees, so 90 and 180 have to arrive as pi / 2 and pi.
    EXPECT_NEAR(static_cast<DXFCircularArc&>(*a)._angles.start(), M_PI / 2, 1e-12);
    EXPECT_NEAR(static_cast<DXFCircularArc&>(*a)._angles.end(), M_PI, 1e-12);
    // Version 3 is newer than the reader knows. The load gives null and leaves a message, of which
    // only the beginning is compared.
    Reader v3(arcRecord(3));
    EXPECT_EQ(DXFEntityLoader::load(&v3.fio), nullptr);
    EXPECT_TRUE(v3.fio.errorText.startsWith(QStringLiteral("File was written by a newer version")));
}

TEST(DXFRecords, EllipseAngleNormalisedOnReading)
{
    const QByteArray bytes = written([&](Fio* f) {
        return f->writeMagic(0x454C, 1) && f->writeInt(0) && f->writeMagic(0x454E, 1) && f->writeInt(3) &&
               f->writeString(QStringLiteral("Ellipse1")) && f->writeInt(0) && f->writeInt(1) &&
               f->writeMagic(0x454C, 1) && f->writeFloat(0) && f->writeFloat(0) && f->writeFloat(0) &&
               f->writeFloat(2) && f->writeFloat(0) && f->writeFloat(0) && f->writeFloat(0.5) &&
               f->writeFloat(-M_PI / 2) && f->writeFloat(0);
    });
    Reader r(bytes);
    std::unique_ptr<DXFEntity> back(DXFEntityLoader::load(&r.fio));
    ASSERT_TRUE(back);
    // Both angles move up by one full turn, from -pi / 2 to 3 pi / 2 and from 0 to 2 pi. The end
    // stays above the start and the sweep of pi / 2 is kept.
    EXPECT_NEAR(static_cast<DXFEllipse&>(*back)._angles.start(), 3 * M_PI / 2, 1e-9);
    EXPECT_NEAR(static_cast<DXFEllipse&>(*back)._angles.end(), 2 * M_PI, 1e-9);
}

TEST(DXFRecords, UnknownAndPolylineMagicsFail)
{
    // 0x504C is the polyline's magic: polylines exist as entities but cannot be loaded from a
    // record, so it fails just like a magic that belongs to nothing.
    for (unsigned short magic : {0x504C, 0x5A5A}) {
        Reader r(written([&](Fio* f) { return f->writeMagic(magic, 1) && f->writeInt(0); }));
        EXPECT_EQ(DXFEntityLoader::load(&r.fio), nullptr) << magic;
    }
}

TEST(DXFRecords, AnEntityRecordCannotNameTheListItIsIn)
{
    // A list of one entity whose record claims the list's own magic and tag.
    Reader r(written([](Fio* f) {
        return f->writeMagic(0x4554, 1) && f->writeInt(0) && f->writeInt(1) && f->writeMagic(0x4554, 1) &&
               f->writeInt(0);
    }));
    // The tag already stands for the list being read. Resolving it would put the list into itself
    // as if it were an entity, so the whole load has to fail.
    EXPECT_EQ(DXFEntityList::load(&r.fio), nullptr);
}

TEST(DXFRecords, MismatchedTypeFails)
{
    QByteArray bytes = arcRecord(2);
    // Head, tag and entity head take 4 bytes each, so the type fills bytes 12 to 15 with the high
    // byte first. Byte 15 changes it from 2 to 1, and an arc's magic with a line's type must be
    // refused.
    bytes[15] = 1; // the type field says line
    Reader r(bytes);
    EXPECT_EQ(DXFEntityLoader::load(&r.fio), nullptr);
}

TEST(DXFEntityList, RecordWithASharedEntity)
{
    DXFEntityList list;
    auto* line = new DXFLine(DxfLineData{0, 0, 0, 1, 1, 0});
    // Appending does not filter duplicates: the list holds the same pointer twice, and the count
    // is 2.
    list.append(line);
    list.append(line);
    const QByteArray bytes = written([&](Fio* f) { return list.save(f) && list.save(f); });
    Reader r(bytes);
    std::unique_ptr<DXFEntityList> back(DXFEntityList::load(&r.fio));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->count(), 2);
    EXPECT_EQ(back->at(0), back->at(1));
    // The list is remembered by the Fio like its entities, so the second record returns the same
    // list, which back already owns.
    EXPECT_EQ(DXFEntityList::load(&r.fio), back.get());
    back->deleteEntities(); // the shared one once
    list.deleteEntities();
}

TEST(DXFEntityList, TruncatedListLeavesNothing)
{
    DXFEntityList list;
    list.append(new DXFLine(DxfLineData{0, 0, 0, 1, 1, 0}));
    list.append(new DXFLine(DxfLineData{0, 0, 0, 2, 1, 0}));
    QByteArray bytes = written([&](Fio* f) { return list.save(f); });
    // The originals are freed before loading, so anything left over at the end can only come from
    // the failed load.
    list.deleteEntities();
    // The last number of the second line is a one-digit 0, three bytes long, so exactly that one
    // is missing. By then the first line has been read in full and must be released when the load
    // fails.
    bytes.chop(3);
    Reader r(bytes);
    EXPECT_EQ(DXFEntityList::load(&r.fio), nullptr); // and nothing leaks (the sanitizer run checks)
}

TEST(DXFEntityList, NumberingFlipAndRemoval)
{
    DXFEntityList list;
    list.append(new DXFLine(DxfLineData{1, 2, 0, 3, 5, 0}));
    list.append(new DXFLine(DxfLineData{1, 2, 0, 3, 5, 0}));
    list.append(new DXFCircularArc(DxfArcData{0, 0, 0, 1, 0, 90, false, {}}));
    // Each kind has its own count starting at 1, so the arc after two lines is CircularArc1 and
    // not CircularArc3.
    list.numberEntities();
    EXPECT_EQ(list.at(0)->name(), QStringLiteral("Line1"));
    EXPECT_EQ(list.at(1)->name(), QStringLiteral("Line2"));
    EXPECT_EQ(list.at(2)->name(), QStringLiteral("CircularArc1"));
    list.deleteEntities();

    DXFEntityList one;
    one.append(new DXFLine(DxfLineData{1, 2, 0, 3, 5, 0}));
    // The box runs from (1, 2) to (3, 5). x loses the minimum 1 and y is taken from the maximum 5,
    // so (1, 2) becomes (0, 3) and (3, 5) becomes (2, 0): the drawing is upside down with its
    // corner at the origin.
    one.flipAndTranslate();
    const auto& l = static_cast<DXFLine&>(*one.at(0));
    EXPECT_EQ(l._startPoint.x, 0);
    EXPECT_EQ(l._startPoint.y, 3);
    EXPECT_EQ(l._endPoint.x, 2);
    EXPECT_EQ(l._endPoint.y, 0);
    one.deleteEntities();

    DXFEntityList bad;
    // A line whose ends coincide is invalid. The same line also goes into the polyline below, to
    // compare the two cases.
    bad.append(new DXFLine(DxfLineData{1, 1, 0, 1, 1, 0}));
    auto* polyline = new DXFPolyline;
    polyline->append(new DXFLine(DxfLineData{1, 1, 0, 1, 1, 0}));
    polyline->append(new DXFLine(DxfLineData{1, 1, 0, 2, 1, 0}));
    bad.append(polyline);
    // Validation has to come first, because it sets the errors by which removeInvalidEntities
    // picks what to drop.
    for (DXFEntity* e : bad)
        e->validateEntityData();
    bad.removeInvalidEntities();
    ASSERT_EQ(bad.count(), 1); // the polyline stays, its member carries the error
    EXPECT_EQ(bad.at(0), polyline);
    // Removal looks only at the list's own entries and does not reach into the polyline, so both
    // of its members remain.
    EXPECT_EQ(polyline->_entityList.count(), 2);
    bad.deleteEntities();
}

} // namespace
