// The one background thread that turns a text in a font into spline data: it
// has the glyph outline text written and parses it into one outline whose
// items are the glyphs' lines and Beziers, a separator after each glyph and
// markers at the start and end of every line. A user locks the single
// instance while it uses it.
#pragma once

#include "geometry/Point3d.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <mutex>

class SplineData;

class FontGenerator : public QThread {
public:
    // Posted to the receiver when a result is waiting.
    static constexpr QEvent::Type CompletionEvent = QEvent::User;

    // Creates the instance on first use and waits for its lock.
    static FontGenerator* getAndLockInstance();
    static void unlockInstance();
    // Whether the generator thread exists and still runs (shutdown reports it).
    static bool generatorRunning();
    // Waits up to timeoutMs for the generator thread to finish what it was
    // asked and end; true when no thread is left. The program calls it before
    // the process ends: a thread still tearing down its font cache while the
    // process destroys the font library's globals crashes the exit.
    static bool shutdown(int timeoutMs);

    // Returns at once; the receiver gets the completion event when the result
    // waits. A request made while a generation runs is run after it: the
    // newest text is always generated.
    void genFontGlyphs(QObject* receiver, const QString& text, const QList<QPoint>& offsets,
                       const QString& family, int pointSize, int weight, const QString& style, bool underline,
                       bool strikeOut, int alignment, int arcDegrees);
    // Waits for this text's own outline; the caller owns it. Null when the
    // text yields nothing; an empty text answers any result still waiting.
    // When no other request waits, the thread has ended on return, so a
    // program that only asks synchronously can end at any time after.
    SplineData* genFontGlyphs(const QString& text, const QList<QPoint>& offsets, const QString& family,
                              int pointSize, int weight, const QString& style, bool underline, bool strikeOut,
                              int alignment, int arcDegrees);
    // The newest waiting result (the caller owns it); older ones are destroyed.
    SplineData* fontSplines();

    // Parses glyph outline text into the data's item list.
    static void parseGlyphText(const QString& text, SplineData* data);
    // Appends a line (2 points), a quadratic (3) or a cubic (4).
    static void makeSpline(SplineData* data, const TykMath::Point3d* points, int n);
    [[noreturn]] static void fatalError(const QString& text);

    ~FontGenerator() override;

protected:
    void run() override;

private:
    struct Request {
        QPointer<QObject> receiver;
        QString text;
        QList<QPoint> offsets;
        QString family;
        int pointSize = 0;
        int weight = 400;
        QString style;
        bool underline = false;
        bool strikeOut = false;
        int alignment = 48;
        int arcDegrees = 0;
        quint64 id = 0;
    };
    struct Result {
        SplineData* data;
        quint64 id;
    };

    FontGenerator() = default;
    // Stores the request and starts the thread when idle; answers its id, 0
    // for an empty text.
    quint64 request(QObject* receiver, const QString& text, const QList<QPoint>& offsets,
                    const QString& family, int pointSize, int weight, const QString& style, bool underline,
                    bool strikeOut, int alignment, int arcDegrees);
    SplineData* generate(const Request& r);

    // Recursive: a pattern loaded while the text tool holds the generator
    // locks it again on the same thread. Standard locks: Qt's recursive lock
    // and wait condition do their locking inside Qt, out of the thread
    // sanitizer's sight.
    std::recursive_mutex instanceLock;
    std::mutex resultLock;
    std::condition_variable finished;
    SplineData* current = nullptr;
    QList<Result> results;
    Request pending;
    bool hasPending = false;
    bool running = false;
    quint64 lastId = 0;
    quint64 doneId = 0;
    QString lastFamily;
    QString lastStyle;
};
