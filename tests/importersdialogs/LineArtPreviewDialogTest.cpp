// The line-art dialog: spacing controls, the dragged area, locked-in steps
// with undo, the red preview of dropped lines, the thinned file it places,
// and the re-trace of an area against the stand-in of the AI service with
// the demo account signed in.
#include "LogCapture.h"
#include "../webservice/SignedInService.h"

#include "core/AccountService.h"
#include "core/Version.h"
#include "importers/dialogs/LineArtPreviewDialog.h"
#include "importers/dialogs/LineArtView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One straight line as an SVG path of its own, so each call gives the drawing one stroke. The
// coordinates are in the units of the viewBox that svgOf writes.
QString stroke(double x0, double y0, double x1, double y1)
{
    return QStringLiteral("<path d=\"M %1 %2 L %3 %4\" fill=\"none\" stroke=\"black\" stroke-width=\"6\"/>")
        .arg(x0)
        .arg(y0)
        .arg(x1)
        .arg(y1);
}

// Joins the strokes into a whole SVG file. The order of the list is the order of the strokes,
// which the tests rely on when they name lines by index. With the default box on a 12 in board,
// 1024 / 12 gives 85.3 units to the inch, so 0.058 in is 4.9 units.
QByteArray svgOf(const QStringList& strokes, const QString& box = QStringLiteral("0 0 1024 1024"))
{
    return (QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">\n").arg(box) +
            strokes.join(u'\n') + QStringLiteral("\n</svg>\n"))
        .toUtf8();
}

// Three pairs of crowded lines, each pair 2 units apart within one row of
// cells at 0.058 in and at 0.2 in: the upper left pair, the lower right pair
// and one pair across the middle. The second of each pair is the shorter and
// starts before the first, so that part of it shows on its own.
const QStringList Crowded{stroke(100, 36, 450, 36),  stroke(50, 38, 380, 38),   stroke(650, 891, 1000, 891),
                          stroke(600, 893, 930, 893), stroke(50, 500, 1000, 500), stroke(50, 502, 990, 502)};

// Runs the event loop until the condition holds and returns as soon as it does, or returns false
// after timeoutMs. A plain sleep would hold up the very replies and timers being waited for.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Drags with the left button in the view's own pixels, not in units of the drawing. From and to
// may be given in either order, as a user may drag in any direction.
void drag(LineArtView* view, QPoint from, QPoint to)
{
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

// The drawing, the picture it was traced from and the thinned file, in a
// private folder.
class ArtFiles {
protected:
    // Replaces the file if it exists and returns its full path. The QFile closes as the function
    // returns, so the bytes are on disk before the caller opens the file.
    QString write(const QByteArray& bytes, const QString& name)
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return file;
    }

    // Opens the dialog on a fresh art.svg for a 12 in board. The picture is written each time, but
    // its path is handed over only together with a service address; without one the dialog gets
    // neither.
    std::unique_ptr<LineArtPreviewDialog> open(const QByteArray& svg, double bit = 0.058, const QString& url = {})
    {
        const QString file = write(svg, QStringLiteral("art.svg"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        picture.save(dir.filePath(QStringLiteral("source.png")));
        return std::make_unique<LineArtPreviewDialog>(file, 12, bit, nullptr,
                                                      url.isEmpty() ? QString() : dir.filePath(QStringLiteral("source.png")),
                                                      url);
    }

    // Removed with its contents when the fixture goes, so no test sees a file another one left
    // behind.
    QTemporaryDir dir;
};

// For the tests that need no tracing service: open is called without an address.
class LineArtDialog : public ::testing::Test, public ArtFiles {};

TEST_F(LineArtDialog, SpacingZeroKeepsEverythingAndPlacesTheGivenFile)
{
    auto d = open(svgOf(Crowded), 0.058);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Line Art"));
    // The lines of each pair are 2 units apart, less than the 4.9 units of 0.058 in, so the second
    // line of each of the three pairs would go.
    EXPECT_EQ(d->summary->text(), QStringLiteral("6 lines. 3 more would be removed, across the whole drawing."));
    EXPECT_TRUE(d->applyButton->isEnabled());
    d->spacing->setValue(0);
    EXPECT_EQ(d->summary->text(), QStringLiteral("6 lines. Nothing is crowded at this spacing."));
    EXPECT_FALSE(d->applyButton->isEnabled());
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // With nothing dropped there is nothing to write: the result is the path that was given, and
    // no thinned file appears.
    EXPECT_EQ(d->resultPath, d->path);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("art-thinned.svg"))));
}

TEST_F(LineArtDialog, ExplanationReadsTheBoardTheSpacingAndTheBit)
{
    auto d = open(svgOf(Crowded));
    // 0.058 in on a 12 in board of 1024 units is 0.058 / 12 x 1024 = 4.95, shown as 4.9.
    EXPECT_EQ(d->explanation->text(),
              QStringLiteral("At 12.00 in tall, that is 4.9 pixels of the drawing. Two lines closer together than the "
                             "bit's own cut (0.058 in) do not carve as two lines.  Drag a rectangle on the preview to "
                             "reduce just one area."));
    // Nothing given: a 12 inch board and the 0.058 inch bit.
    LineArtPreviewDialog defaults(d->path, 0, 0);
    EXPECT_EQ(defaults.boardInches, 12);
    EXPECT_EQ(defaults.bitInches, 0.058);
    // The dialog is not shown, so isVisibleTo asks whether the button would be visible if it were.
    // With no service address it stays hidden.
    EXPECT_FALSE(defaults.moreDetailButton->isVisibleTo(&defaults));
}

TEST_F(LineArtDialog, SliderAndSpinBoxFollowEachOther)
{
    auto d = open(svgOf(Crowded));
    // The slider counts thousandths of an inch, so 0.058 in stands at 58.
    EXPECT_EQ(d->slider->value(), 58);
    const int before = d->refreshes;
    d->slider->setValue(123);
    EXPECT_DOUBLE_EQ(d->spacing->value(), 0.123);
    // Each control sets the other, but a single change must refresh the preview once and not once
    // for each control.
    EXPECT_EQ(d->refreshes, before + 1);
    d->spacing->setValue(0.1234);
    // 0.1234 in lies between two slider steps and lands on 123.
    EXPECT_EQ(d->slider->value(), 123);
    d->spacing->setValue(0.2);
    EXPECT_EQ(d->slider->value(), 200);
}

TEST_F(LineArtDialog, DraggedAreaIsCutToTheDrawingAndSmallDragsAreClicks)
{
    // 1024 x 512 fills the view's width: 620 x 310 from y 75.
    auto d = open(svgOf(Crowded, QStringLiteral("0 0 1024 512")));
    // The scale is 620 / 1024, so 512 units become 310 pixels. The view is 460 high, which leaves
    // (460 - 310) / 2 = 75 above and below.
    ASSERT_EQ(d->viewTarget(), QRectF(0, 75, 620, 310));
    // Only 4 pixels wide though 190 high: too narrow in one direction is enough to make it a
    // click, and no band remains. The empty region then stands for the whole drawing.
    drag(d->view, QPoint(10, 10), QPoint(14, 200));
    EXPECT_TRUE(d->view->band.isNull());
    EXPECT_EQ(d->regionInDrawing(), QRectF(0, 0, 0, 0));
    // Dragged from the lower right to the upper left; the band comes out with its corners in
    // order. A QRect includes its last pixel, so X 10 to 109 is 100 pixels wide and the lower edge
    // lies at 201.
    drag(d->view, QPoint(109, 200), QPoint(10, 10));
    ASSERT_EQ(d->view->band, QRect(QPoint(10, 10), QPoint(109, 200)));
    const QRectF r = d->regionInDrawing();
    const double f = 1024.0 / 620;
    EXPECT_NEAR(r.x(), 10 * f, 1e-9);
    // The band starts at pixel 10, above the drawing's top at 75, so the region is cut to 0 and
    // its height counts from 75: 126 pixels.
    EXPECT_NEAR(r.y(), 0, 1e-9);
    EXPECT_NEAR(r.width(), 100 * f, 1e-9);
    EXPECT_NEAR(r.height(), (201 - 75) * f, 1e-9);
    EXPECT_TRUE(d->wholeButton->isEnabled());
    d->wholeButton->click();
    EXPECT_TRUE(d->view->band.isNull());
    EXPECT_FALSE(d->wholeButton->isEnabled());
}

// A step covers the area chosen at that moment, and steps add up. The drag's 230 pixels are half
// of the 460 the drawing takes, so the area is units 0 to 512 each way. Only the first pair lies
// wholly inside it; the middle pair runs through and out on the right.
TEST_F(LineArtDialog, AreaStepsLockInOnceAndUndo)
{
    auto d = open(svgOf(Crowded));
    // The upper left quarter: the view shows 1024 as 460 from x 80.
    drag(d->view, QPoint(80, 0), QPoint(309, 229));
    EXPECT_EQ(d->summary->text(), QStringLiteral("6 lines. 1 of the 2 lines in the area would be removed. The rest of "
                                                 "the drawing is untouched."));
    d->applyButton->click();
    // Lines are kept by index: 1 is the second line of the first pair.
    EXPECT_EQ(d->removed, QSet<int>{1});
    EXPECT_EQ(d->steps.size(), 1);
    EXPECT_EQ(d->summary->text(),
              QStringLiteral("5 lines, 1 removed in 1 step(s). Nothing in the area is crowded at this spacing."));
    EXPECT_FALSE(d->applyButton->isEnabled());
    // Nothing is left to drop here, so no step may be recorded; an empty one would make a later
    // undo appear to do nothing.
    d->applyStep();
    EXPECT_EQ(d->steps.size(), 1);
    // The whole drawing next: the two other pairs.
    d->clearRegion();
    d->applyStep();
    EXPECT_EQ(d->removed, (QSet<int>{1, 3, 5}));
    d->undoButton->click();
    EXPECT_EQ(d->removed, QSet<int>{1});
    d->undoButton->click();
    EXPECT_TRUE(d->removed.isEmpty());
    EXPECT_FALSE(d->undoButton->isEnabled());
}

TEST_F(LineArtDialog, DroppedLinesShowRedUnderTheKeptOnesAndRemovedOnesNotAtAll)
{
    auto d = open(svgOf(Crowded), 0.2);
    // At 0.2 in each pair's second line goes; lock in the lower right one.
    drag(d->view, QPoint(300, 300), QPoint(539, 459));
    d->applyStep();
    ASSERT_EQ(d->removed, QSet<int>{3});
    d->clearRegion();
    d->showRemoved->setChecked(true);
    const QImage shown = d->view->pixmap().toImage();
    const QRectF T = d->viewTarget();
    // Turns a point of the drawing into a pixel of the preview. The drawing fills 460 pixels from
    // X 80, so unit 70, 38 is pixel 80 + 70 x 460 / 1024 = 111 across and 17 down.
    auto at = [&](double x, double y) {
        return shown.pixelColor(int(T.x() + x * T.width() / 1024), int(T.y() + y * T.height() / 1024));
    };
    // Line 1 (dropped) where it runs alone: red; line 0 black; line 3
    // (removed) where it would run alone: nothing.
    const QColor dropped = at(70, 38);
    EXPECT_GT(dropped.red(), 150);
    EXPECT_LT(dropped.green(), 120);
    const QColor kept = at(300, 36);
    EXPECT_LT(kept.red(), 90);
    const QColor removedLine = at(620, 893);
    EXPECT_EQ(removedLine, QColor(Qt::white));
    d->showRemoved->setChecked(false);
    EXPECT_EQ(d->view->pixmap().toImage().pixelColor(int(T.x() + 70 * T.width() / 1024),
                                                     int(T.y() + 38 * T.height() / 1024)),
              QColor(Qt::white));
}

TEST_F(LineArtDialog, EscapeLeavesTheDialogOpen)
{
    auto d = open(svgOf(Crowded));
    d->show();
    // A QDialog rejects on Escape by default; here the key must leave it open, while a call to
    // reject still closes it.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    d->reject();
    EXPECT_FALSE(d->isVisible());
}

// No step is locked in first: accepting applies what the current spacing would drop, so 3 of the 6
// lines reach the file. The file is read back with the dialog's own loader to count them.
TEST_F(LineArtDialog, PlaceWritesTheThinnedDrawingBesideTheFile)
{
    auto d = open(svgOf(Crowded));
    d->accept();
    const QString thinned = dir.filePath(QStringLiteral("art-thinned.svg"));
    EXPECT_EQ(d->resultPath, thinned);
    LineArtDrawing placed;
    ASSERT_TRUE(placed.load(thinned));
    EXPECT_EQ(placed.strokes.size(), 3);
}

TEST_F(LineArtDialog, AFileThatCannotBeWrittenPlacesTheUnthinnedDrawing)
{
    auto d = open(svgOf(Crowded));
    // A folder in the way of the thinned file: the commit fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("art-thinned.svg")));
    LogCapture log;
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The failure is logged, and the dialog still accepts with the original path, so the caller
    // gets a drawing it can place.
    EXPECT_EQ(d->resultPath, d->path);
    EXPECT_TRUE(log.contains(QStringLiteral("line art: could not write"))) << qPrintable(log.lines().join(u'\n'));
}

TEST_F(LineArtDialog, AnUnreadableDrawingHasNoLines)
{
    // A file that is not there must still give a working dialog, one with zero lines.
    LineArtPreviewDialog d(dir.filePath(QStringLiteral("missing.svg")), 12, 0.058);
    EXPECT_EQ(d.summary->text(), QStringLiteral("0 lines. Nothing is crowded at this spacing."));
    EXPECT_FALSE(LineArtPreviewDialog::canPreview(dir.filePath(QStringLiteral("missing.svg"))));
    // Only the start of the file is searched for the tag. After 4000 blanks the whole tag ends at
    // byte 4005 and is found; after 4095 blanks it runs past byte 4096 and is not.
    EXPECT_TRUE(LineArtPreviewDialog::canPreview(write(QByteArray(4000, ' ') + "<svg>", QStringLiteral("a.svg"))));
    EXPECT_FALSE(LineArtPreviewDialog::canPreview(write(QByteArray(4095, ' ') + "<svg>", QStringLiteral("b.svg"))));
}

// The signed-in account as the dialog sees it: the stand-in's token.
class StandInAccount : public AccountService {
public:
    bool isSignedIn() const override { return true; }
    QString assistantToken() override { return token; }
    QString customerId() const override { return cid; }

    QString token;
    QString cid;
};

// The re-trace against the stand-in, with the demo account signed in.
class LineArtRetrace : public SignedInService, public ArtFiles {
protected:
    void SetUp() override
    {
        // The base has to run first, since token and cid are copied from it just below.
        SignedInService::SetUp();
        account.token = token;
        account.cid = cid;
        AccountService::setInstance(&account);
    }
    // The account is a member of the fixture, so the shared pointer has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { AccountService::setInstance(nullptr); }

    QString endpoint() const { return service.url(QStringLiteral("/genpattern_stl.php")).toString(); }
    int requests() { return service.count(QStringLiteral("/genpattern_stl.php")); }
    StandInAccount account;
    // Sets the service's answer, always with status 200 and held back by delayMs milliseconds. It
    // must be called before the request that is meant to receive it.
    bool scriptReply(const QJsonObject& body, int delayMs = 0)
    {
        return service.script(QStringLiteral("/genpattern_stl.php"),
                              {{{QStringLiteral("status"), 200}, {QStringLiteral("body"), body},
                                {QStringLiteral("delay"), delayMs}}});
    }
    // Asks for the upper left quarter and waits for the answer.
    void retraceQuarter(LineArtPreviewDialog* d)
    {
        drag(d->view, QPoint(80, 0), QPoint(309, 229));
        ASSERT_TRUE(d->moreDetailButton->isEnabled());
        d->moreDetailButton->click();
        // A failed ASSERT returns from this helper only; the calling test carries on and its own
        // checks then fail too.
        ASSERT_TRUE(waitFor([&] { return !d->retracing; }, 20000));
    }

};

// Checks first the request as retraceBody builds it, without sending, and then a full round trip
// through the button.
TEST_F(LineArtRetrace, SendsTheAreaAndMergesTheFinerTraceWithOneUndo)
{
    auto d = open(svgOf(Crowded), 0.058, endpoint());
    ASSERT_TRUE(d->moreDetailButton->isVisibleTo(d.get()));
    drag(d->view, QPoint(80, 0), QPoint(309, 229));
    const QMap<QString, QVariant> body = d->retraceBody(d->regionInDrawing(), "picture");
    EXPECT_EQ(body.value(QStringLiteral("op")).toString(), QStringLiteral("lineart_detail"));
    // The picture's bytes travel as base64: this is the text "picture" encoded.
    EXPECT_EQ(body.value(QStringLiteral("source")).toString(), QStringLiteral("cGljdHVyZQ=="));
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("cx")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("cy")).toDouble(), 0);
    // The area goes out as fractions of the drawing, 512 / 1024 = 0.5, while vw and vh carry the
    // drawing's full size in units.
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("cw")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("ch")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("vw")).toDouble(), 1024);
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("vh")).toDouble(), 1024);
    // The bit's width in drawing units, 0.058 / 12 x 1024 = 4.95.
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("minlen")).toDouble(), 0.058 / 12 * 1024);
    EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QString::fromLatin1(Version::s_fullVersion));
    EXPECT_EQ(body.value(QStringLiteral("token")).toString(), token);
    EXPECT_EQ(body.value(QStringLiteral("cid")).toString(), cid);
    // Without an account there is no token to send.
    AccountService::setInstance(nullptr);
    EXPECT_FALSE(d->retraceBody(d->regionInDrawing(), "picture").contains(QStringLiteral("token")));
    // Put back before the real request, which has to carry the token.
    AccountService::setInstance(&account);

    retraceQuarter(d.get());
    EXPECT_EQ(requests(), 1);
    // The stand-in answers the token and cid it knows with the outline of the
    // area it was asked for, in the drawing's units, and its diagonal.
    ASSERT_EQ(d->drawing.strokes.size(), 7) << qPrintable(d->status);
    const QList<QPointF> traced = d->drawing.strokes[6].points;
    ASSERT_GE(traced.size(), 4);
    EXPECT_EQ(traced[0], QPointF(0, 0));
    EXPECT_EQ(traced[2], QPointF(512, 512));
    EXPECT_EQ(d->status, QStringLiteral("Traced 1 lines in that area, replacing 2."));
    // The replaced lines stay in the list and are only marked as removed, so the indices of the
    // others do not shift.
    EXPECT_EQ(d->removed, (QSet<int>{0, 1}));
    EXPECT_TRUE(d->moreDetailButton->isEnabled());
    EXPECT_EQ(d->moreDetailButton->text(), QStringLiteral("More Detail Here"));
    // A single undo takes out the new stroke and brings the two old lines back.
    d->undoButton->click();
    EXPECT_EQ(d->drawing.strokes.size(), 6);
    EXPECT_TRUE(d->removed.isEmpty());
}

// One scripted answer and the status text it must lead to. The label becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct Reply {
    const char* label;
    QJsonObject body;
    const char* status;
};

// Gives each scripted reply the whole fixture afresh: service, account and files.
class LineArtReplies : public LineArtRetrace, public ::testing::WithParamInterface<Reply> {};

TEST_P(LineArtReplies, EndInTheirTextAndLeaveTheDrawing)
{
    auto d = open(svgOf(Crowded), 0.058, endpoint());
    ASSERT_TRUE(scriptReply(GetParam().body));
    retraceQuarter(d.get());
    EXPECT_EQ(d->status, QString::fromUtf8(GetParam().status));
    EXPECT_EQ(d->drawing.strokes.size(), 6);
    EXPECT_TRUE(d->removed.isEmpty());
    // The status is put at the end of the summary after three spaces, so the user reads it beside
    // the line count.
    EXPECT_TRUE(d->summary->text().endsWith(QStringLiteral("   ") + d->status));
}

// A trace whose box is 1024.6 units wide instead of 1024 does not fit this drawing, and a trace
// with a fitting box but no strokes ends in the same text. An error passes the service's own words
// on, and an empty svg has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Scripted, LineArtReplies,
    ::testing::Values(
        Reply{"larger",
              {{QStringLiteral("svg"),
                QString::fromLatin1(svgOf({stroke(0, 0, 10, 10)}, QStringLiteral("0 0 1024.6 1024")).toBase64())}},
              "The finer trace did not match this drawing, so it was not merged."},
        Reply{"noStrokes",
              {{QStringLiteral("svg"), QString::fromLatin1(QByteArray("<svg viewBox=\"0 0 1024 1024\"></svg>").toBase64())}},
              "The finer trace did not match this drawing, so it was not merged."},
        Reply{"error", {{QStringLiteral("error"), QStringLiteral("The tracer is busy.")}},
              "That area could not be traced again: The tracer is busy."},
        Reply{"emptySvg", {{QStringLiteral("svg"), QString()}}, "Nothing more could be traced in that area."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LineArtRetrace, ASlowServiceTimesOut)
{
    auto d = open(svgOf(Crowded), 0.058, endpoint());
    d->retraceTimeout = 1;
    // The reply is held for 4 seconds, so the timeout has to end the request first.
    ASSERT_TRUE(scriptReply({{QStringLiteral("error"), QStringLiteral("late")}}, 4000));
    drag(d->view, QPoint(80, 0), QPoint(309, 229));
    d->moreDetail();
    // moreDetail returns while the request is still running, so the busy state can be read here
    // before the event loop turns.
    EXPECT_TRUE(d->retracing);
    EXPECT_TRUE(d->view->busy);
    EXPECT_EQ(d->moreDetailButton->text(), QStringLiteral("Tracing..."));
    EXPECT_FALSE(d->moreDetailButton->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !d->retracing; }, 10000));
    EXPECT_EQ(d->status, QStringLiteral("That area could not be traced again: request timed out"));
    // A timeout has to free the view again just as an answer does.
    EXPECT_FALSE(d->view->busy);
}

TEST_F(LineArtRetrace, OnlyASecureOrLoopbackAddressGetsTheRequest)
{
    auto d = open(svgOf(Crowded), 0.058, QStringLiteral("http://example.com/genpattern_stl.php"));
    drag(d->view, QPoint(80, 0), QPoint(309, 229));
    d->moreDetail();
    // Plain http to a host that is not this machine is refused inside the call itself, so the
    // result can be read without waiting.
    EXPECT_FALSE(d->retracing);
    EXPECT_EQ(d->status, QStringLiteral("That area could not be traced again: the service address is not secure"));
    EXPECT_EQ(requests(), 0);
}

TEST_F(LineArtRetrace, APictureGoneCannotBeTracedAgain)
{
    auto d = open(svgOf(Crowded), 0.058, endpoint());
    // Deleted after the dialog was opened, so the loss is noticed only when the picture is needed.
    ASSERT_TRUE(QFile::remove(d->sourceImagePath));
    drag(d->view, QPoint(80, 0), QPoint(309, 229));
    d->moreDetail();
    EXPECT_EQ(d->status, QStringLiteral("The picture this drawing was traced from is no longer available, so it "
                                        "cannot be traced again."));
    EXPECT_FALSE(d->moreDetailButton->isEnabled());
    // A new area would normally enable the button again; with the picture gone it has to stay off.
    drag(d->view, QPoint(100, 0), QPoint(309, 229));
    EXPECT_FALSE(d->moreDetailButton->isEnabled());
    EXPECT_EQ(requests(), 0);
}

TEST_F(LineArtRetrace, ADialogClosedDuringATraceHearsNothing)
{
    auto d = open(svgOf(Crowded), 0.058, endpoint());
    ASSERT_TRUE(scriptReply({{QStringLiteral("error"), QStringLiteral("late")}}, 500));
    drag(d->view, QPoint(80, 0), QPoint(309, 229));
    d->moreDetail();
    ASSERT_TRUE(d->retracing);
    // Destroyed while the reply is outstanding. The wait after it runs the event loop for three
    // times the 500 ms delay, long enough for a late answer to come in.
    d.reset();
    // Whatever the client had of the request is dropped; nothing may reach
    // the dialog that is gone (the address sanitizer watches).
    QTest::qWait(1500);
}

