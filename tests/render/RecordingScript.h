// A program builder that records every call the board makes with its
// arguments, and for each raster pass the state of the face it was handed
// over in (whether the face was upscaled to full resolution).
#pragma once

#include "board/Board.h"
#include "board/BoardScript.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Stands in for a real program builder: it produces no toolpath, but logs the board's calls in
// order as strings and answers with fixed data. Raster passes are also kept as Raster records, so
// a test can check their arguments and the board's resolution at that moment. Tests set program,
// error and onWrite beforehand to steer what the board gets back. Because the log dies with the
// builder, destroyed and keepCalls let a test see the deletion and the calls afterwards.
class RecordingScript : public BoardScript {
public:
    // carveRaster fills this by position, so the order of the fields must match its push_back. The
    // bit is a borrowed pointer, and the two buffers are reduced to whether they were passed.
    struct Raster {
        int face, x, y, w, h;
        Bit* bit;
        int surfaceZ;
        bool fullDepth;
        unsigned short passKind;
        bool roughed;
        bool laserField;
        // The face was a full-resolution stand-in (or the board at factor 1).
        bool fullResolution;
    };

    // Both pointers are written here, so what they point to must outlive the builder.
    ~RecordingScript() override
    {
        if (destroyed)
            ++*destroyed;
        if (keepCalls)
            *keepCalls = calls;
    }

    void vectorBegin(Bit*, unsigned short flags, double) override { calls << QStringLiteral("vectorBegin %1").arg(flags); }
    void vectorOptimal(double, double, double, double) override { calls << QStringLiteral("vectorOptimal"); }
    void vectorPoint(int, int, int) override { calls << QStringLiteral("vectorPoint"); }
    void vectorFlush() override { calls << QStringLiteral("vectorFlush"); }
    void vectorEnd() override { calls << QStringLiteral("vectorEnd"); }
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short, unsigned short,
                  unsigned short, Bit*, Path*, unsigned short) override
    {
        calls << QStringLiteral("cutBegin");
    }
    void cutSetTabList(QList<TykMath::Point2d>*) override { calls << QStringLiteral("cutSetTabList"); }
    void cutEnd() override { calls << QStringLiteral("cutEnd"); }
    // Both drill overloads log the same word, so the log does not tell them apart.
    void drill(int, Bit*, double, double, double, unsigned short) override { calls << QStringLiteral("drill"); }
    void drill(int, Bit*, double, double, double, double, unsigned short) override { calls << QStringLiteral("drill"); }
    void keyhole(int, int, Bit*, int, int, int) override { calls << QStringLiteral("keyhole"); }
    void edgeRout(Bit*, int, int, unsigned short, bool) override { calls << QStringLiteral("edgeRout"); }
    void addBoard(Board*, unsigned short kind) override { calls << QStringLiteral("addBoard %1").arg(kind); }
    void addFace(int face) override { calls << QStringLiteral("addFace %1").arg(face); }
    // The factor is read during the call, because the board may have returned to its working
    // resolution by the time a test looks.
    void carveRaster(Board* board, int face, int x, int y, int w, int h, Bit* bit, int surfaceZ, bool fullDepth,
                     unsigned short passKind, float* roughed, const float* laserField) override
    {
        calls << QStringLiteral("carveRaster %1 %2 %3 %4 %5 kind %6").arg(face).arg(x).arg(y).arg(w).arg(h).arg(passKind);
        rasters.push_back({face, x, y, w, h, bit, surfaceZ, fullDepth, passKind, roughed != nullptr,
                           laserField != nullptr, board->subsampleFactor == 1});
    }
    void vectorMarkPocket() override { calls << QStringLiteral("vectorMarkPocket"); }
    void updateBackDepth(int depth) override { calls << QStringLiteral("updateBackDepth %1").arg(depth); }
    // The call is logged before onWrite runs, so the hook already finds it in calls.
    QByteArray data() override
    {
        calls << QStringLiteral("data");
        if (onWrite)
            onWrite();
        return program;
    }
    // Two copies of program let a test tell this path from data, which returns one.
    QList<QByteArray> multiData() override
    {
        calls << QStringLiteral("multiData");
        if (onWrite)
            onWrite();
        return {program, program};
    }
    QString errorText() const override { return error; }
    // The two limits are fixed and different, so a mix-up of them shows.
    int xMin() const override { return 11; }
    int xMax() const override { return 22; }

    QStringList calls;
    std::vector<Raster> rasters;
    QByteArray program = QByteArrayLiteral("program");
    QString error;
    // Counted up and filled when the builder is deleted.
    int* destroyed = nullptr;
    QStringList* keepCalls = nullptr;
    // Called as the program is written.
    std::function<void()> onWrite;
};
