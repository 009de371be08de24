// The glyph generator thread and the parser of glyph outline text.
#include "curves/FontGenerator.h"

#include "curves/FontGlyph.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/Fatal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextStream>

#include <mutex>

namespace {

// Null until the first getAndLockInstance(). The other static functions test it, so calling them
// earlier does nothing and reports no running thread.
FontGenerator* instance = nullptr;
std::once_flag instanceOnce;

} // namespace

FontGenerator* FontGenerator::getAndLockInstance()
{
    // The instance lives until the process ends.
    std::call_once(instanceOnce, [] { instance = new FontGenerator(); });
    // The lock is still held on return, so each call needs its own unlockInstance() on the same
    // thread. Nested calls need as many unlocks as locks.
    instance->instanceLock.lock();
    return instance;
}

void FontGenerator::unlockInstance()
{
    if (instance)
        instance->instanceLock.unlock();
}

bool FontGenerator::generatorRunning()
{
    return instance && instance->isRunning();
}

bool FontGenerator::shutdown(int timeoutMs)
{
    // Nothing is cancelled here: run() returns only when it finds no pending request, so the
    // timeout has to cover the current generation and one stored behind it.
    return !instance || instance->wait(QDeadlineTimer(timeoutMs));
}

FontGenerator::~FontGenerator()
{
    // The thread must be gone first, since run() still uses current and results.
    wait();
    delete current;
    for (const Result& r : results)
        delete r.data;
}

void FontGenerator::fatalError(const QString& text)
{
    tykFatal(text.toUtf8().constData());
}

void FontGenerator::makeSpline(SplineData* data, const TykMath::Point3d* p, int n)
{
    switch (n) {
    case 2: data->splines->append(new VLinearSpline(p[0], p[1])); return;
    case 3: data->splines->append(new VQuadraticSpline(p[0], p[1], p[2])); return;
    case 4: data->splines->append(new VCubicSpline(p[0], p[1], p[2], p[3])); return;
    default:
        if (n > 4)
            fatalError(QStringLiteral(" MainForm::genFontGlyphs - Too many Control Points!"));
        fatalError(QStringLiteral("Missing point(s)"));
    }
}

quint64 FontGenerator::request(QObject* receiver, const QString& text, const QList<QPoint>& offsets,
                               const QString& family, int pointSize, int weight, const QString& style,
                               bool underline, bool strikeOut, int alignment, int arcDegrees)
{
    // Ids start at 1, so 0 can stand for "nothing was requested".
    if (text.isEmpty())
        return 0;
    bool start = false;
    quint64 id;
    {
        std::lock_guard lock(resultLock);
        // pending keeps its values between requests, so an unchanged font needs no copy. Families
        // that differ only in outer spaces count as equal, and the earlier spelling stays in use.
        if (family.trimmed() != lastFamily.trimmed() || style != lastStyle) {
            pending.family = family;
            pending.style = style;
            lastFamily = family;
            lastStyle = style;
        }
        pending.receiver = receiver;
        pending.text = text;
        pending.offsets = offsets;
        pending.pointSize = pointSize;
        pending.weight = weight;
        pending.underline = underline;
        pending.strikeOut = strikeOut;
        pending.alignment = alignment;
        pending.arcDegrees = arcDegrees;
        // There is a single slot: a request that run() has not taken yet is overwritten here, and
        // its id never gets a result.
        pending.id = id = ++lastId;
        hasPending = true;
        // A running generation picks the request up when it ends.
        if (!running) {
            // Set under the same lock under which run() finds the slot empty and clears the flag.
            // A request is therefore either seen by the running loop or starts a new run, and
            // never falls between the two.
            running = true;
            start = true;
        }
    }
    if (start) {
        // The previous run may still be on its way out.
        wait();
        QThread::start(QThread::InheritPriority);
    }
    return id;
}

void FontGenerator::genFontGlyphs(QObject* receiver, const QString& text, const QList<QPoint>& offsets,
                                  const QString& family, int pointSize, int weight, const QString& style,
                                  bool underline, bool strikeOut, int alignment, int arcDegrees)
{
    request(receiver, text, offsets, family, pointSize, weight, style, underline, strikeOut, alignment,
            arcDegrees);
}

SplineData* FontGenerator::genFontGlyphs(const QString& text, const QList<QPoint>& offsets,
                                         const QString& family, int pointSize, int weight,
                                         const QString& style, bool underline, bool strikeOut, int alignment,
                                         int arcDegrees)
{
    const quint64 id = request(nullptr, text, offsets, family, pointSize, weight, style, underline, strikeOut,
                               alignment, arcDegrees);
    if (id == 0)
        return fontSplines();
    bool idle = false;
    SplineData* own = nullptr;
    {
        std::unique_lock lock(resultLock);
        // Waiting releases resultLock so that run() can store its result. The test is >= because a
        // newer request may replace this one: if 5 overwrites 4, doneId goes from 3 to 5, and the
        // caller of 4 wakes with null.
        finished.wait(lock, [&] { return doneId >= id; });
        // Only this request's own outline answers it.
        for (const Result& r : results) {
            if (r.id == id)
                own = r.data;
            else
                delete r.data;
        }
        results.clear();
        // Read under the lock but acted on after its release. run() needs resultLock once more to
        // find the slot empty and return, so waiting for the thread inside this block would
        // deadlock.
        idle = !hasPending;
    }
    // Nothing else to run: the thread is on its way out; see it gone, so that
    // it never outlives a caller that ends the process next.
    if (idle)
        wait();
    return own;
}

SplineData* FontGenerator::fontSplines()
{
    std::lock_guard lock(resultLock);
    if (results.isEmpty())
        return nullptr;
    // Several completion events can be queued for results that one call collects here, so a later
    // event may find the list empty and get null.
    SplineData* newest = results.last().data;
    for (qsizetype i = 0; i + 1 < results.size(); ++i)
        delete results[i].data;
    results.clear();
    return newest;
}

SplineData* FontGenerator::generate(const Request& r)
{
    // Left over only when the previous generation produced no items; a successful one hands its
    // data over and clears the pointer.
    delete current;
    current = new SplineData();
    FontGlyph glyph(r.offsets, r.family, r.pointSize, r.weight, r.style, r.underline, r.strikeOut,
                    r.alignment, r.arcDegrees);
    parseGlyphText(glyph.glyphs(r.text.split(QLatin1Char('\n'))), current);
    if (current->splines->items.isEmpty())
        return nullptr;
    SplineData* made = current;
    current = nullptr;
    return made;
}

void FontGenerator::run()
{
    for (;;) {
        Request r;
        {
            std::lock_guard lock(resultLock);
            if (!hasPending) {
                running = false;
                return;
            }
            // The request is copied out so that the slow generation runs without the lock and new
            // requests can be stored meanwhile.
            r = pending;
            hasPending = false;
        }
        SplineData* made = generate(r);
        QObject* receiver = nullptr;
        {
            std::lock_guard lock(resultLock);
            if (made)
                results.append({made, r.id});
            // Set even when nothing was made; otherwise a synchronous caller would wait forever
            // for a text that yields nothing.
            doneId = r.id;
            receiver = r.receiver.data();
            finished.notify_all();
        }
        // Synchronous requests have no receiver and are woken by the condition variable instead.
        // The event is posted because this is the generator thread, and the receiver handles it in
        // its own.
        if (made && receiver)
            QCoreApplication::postEvent(receiver, new QEvent(CompletionEvent));
    }
}

void FontGenerator::parseGlyphText(const QString& text, SplineData* data)
{
    QString source = text;
    QTextStream in(&source, QIODevice::ReadOnly);
    // p holds the segment being collected, with its start in p[0], and n counts its points.
    // pending means the segment is not yet in the list: it is appended only when a later record or
    // the end of the text shows that no more curve data follows.
    TykMath::Point3d p[4];
    int n = 0;
    bool pending = false;
    bool open = false;
    TykMath::Point3d start;
    TykMath::Point3d last;
    bool needSpacer = false;
    QList<VSplineBase*>& items = data->splines->items;

    auto spacerStep = [&]() {
        if (!needSpacer)
            return;
        needSpacer = false;
        // Looks back past markers to the last real item, so that two separators never follow each
        // other with only markers between them.
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (items[i]->type() == VSplineBase::Marker)
                continue;
            if (items[i]->type() == VSplineBase::Spacer)
                return;
            break;
        }
        data->splines->append(new VSpacerSpline());
    };
    auto closeContour = [&]() {
        if (last != start) {
            const TykMath::Point3d closing[2] = {last, start};
            makeSpline(data, closing, 2);
        }
    };

    for (;;) {
        int code = 0;
        in >> code;
        // Running out of text ends the loop this way. A malformed number does too, and what was
        // parsed before it is kept.
        if (in.status() != QTextStream::Ok)
            break;
        if (code == FontGlyph::LineText) {
            QString word;
            in >> word;
            continue;
        }
        double x = 0, y = 0;
        in >> x >> y;
        if (in.status() != QTextStream::Ok)
            break;
        const TykMath::Point3d at(x, y, 0);
        switch (code) {
        case FontGlyph::LineStart:
        case FontGlyph::LineEnd: data->splines->append(new VMarkerSpline(at, at)); break;
        case FontGlyph::MoveTo: {
            // The closing line belongs to the glyph it closes, so it comes
            // before the separator that ends that glyph.
            if (pending) {
                makeSpline(data, p, n);
                last = p[n - 1];
                n = 0;
                if (open)
                    closeContour();
            }
            spacerStep();
            p[0] = at;
            n = 1;
            open = true;
            start = at;
            pending = false;
            break;
        }
        case FontGlyph::LineTo:
        case FontGlyph::CurveTo:
            if (pending) {
                makeSpline(data, p, n);
                spacerStep();
                // The end of the finished segment is the start of the next, so it must be copied
                // before n is reset.
                p[0] = p[n - 1];
                n = 1;
            }
            if (n > 3)
                fatalError(QStringLiteral(" MainForm::genFontGlyphs - Too many Control Points!"));
            p[n++] = at;
            pending = true;
            break;
        case FontGlyph::CurveData:
            // A move-to, a curve-to and two curve data records bring n to 4, a cubic. A fifth
            // point is counted but not stored, so the array is not overrun and makeSpline() raises
            // the fatal error.
            if (n <= 3)
                p[n] = at;
            ++n;
            break;
        case FontGlyph::CharEnd: {
            // Only a flag is set, because the glyph's last segment is usually still pending and
            // the separator must follow it. Blank characters before the first drawn item raise no
            // flag.
            needSpacer = false;
            for (const VSplineBase* item : items) {
                if (item->type() != VSplineBase::Marker && item->type() != VSplineBase::Spacer) {
                    needSpacer = true;
                    break;
                }
            }
            break;
        }
        // The record's two numbers are already consumed, so parsing goes on with the next record.
        default: qWarning("Undefined Glyph Type! (0x%x)", code); break;
        }
    }
    // No further move-to comes to finish the last contour, so its segment, closing line and
    // separator are added here.
    if (pending) {
        makeSpline(data, p, n);
        last = p[n - 1];
        if (open)
            closeContour();
        spacerStep();
    }
}
