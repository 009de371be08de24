// The one builder of machine programs the board's compile walk talks to: it
// picks the builder of the target's machine line by compile version (3 the
// older line, 4 and 5 the newer line's command stream), forwards every call
// to it and hands back the finished program.
#pragma once

#include "board/BoardScript.h"
#include "machine/stream/StreamFormat.h"

#include <memory>

class Script3;
class Script4;

class Script : public BoardScript {
public:
    Script(unsigned version, const QString& name, unsigned id1, unsigned id2, QualityEnum quality,
           QList<int>* times);
    ~Script() override;

    // Registers the factory the board's compile entry makes builders with.
    static void install();

    void setQuality(QualityEnum, QList<int>) {}
    // Patches the quality, the first four carve times and the board kind into
    // a finished older-line program in place. False (program unchanged) when
    // it cannot.
    static bool setQualityKT(QByteArray& program, QList<int> times, QualityEnum quality, int boardKind);

    QByteArray data() override;
    QList<QByteArray> multiData() override;
    QString errorText() const override { return _errorText; }
    int xMin() const override;
    int xMax() const override;
    // The newer line's builder, or null on the older line.
    Script4* commandStream() const { return script4.get(); }
    // The older line's builder, or null on the newer line.
    Script3* olderLine() const { return script3.get(); }

    void addBoard(Board* board, unsigned short flags) override;
    void addFace(int face) override;
    void carveRaster(Board* board, int face, int x, int y, int cellsX, int cellsY, Bit* bit, int heightOffset,
                     bool cutThrough, unsigned short flags, float* prior, const float* surface) override;
    void vectorBegin(Bit* bit, unsigned short flags, double passDepth) override;
    void vectorOptimal(double x, double y, double depth, double ride) override;
    void vectorOptimalRun(const double* xs, const double* ys, int n, double depth, double ride) override;
    void vectorExpect(qsizetype points) override;
    void vectorPoint(int x, int y, int depth) override;
    void vectorMarkPocket() override;
    void vectorFlush() override;
    void vectorWalkDone() override;
    void vectorEnd() override;
    std::unique_ptr<Section> vectorSection(Bit* bit, unsigned short flags, double passDepth) override;
    void vectorCommit(std::unique_ptr<Section> section) override;
    void cutBegin(unsigned short flags, int faceLow, int oppositeLow, int oppositeHigh, int xMin, int xMax,
                  int yMin, int yMax, unsigned short tabHeight, unsigned short minimumTabs,
                  unsigned short tabSpacing, unsigned short passDepth, Bit* cutOutBit, Path* wideCutPath,
                  unsigned short tabWidth) override;
    void cutSetTabList(QList<TykMath::Point2d>* tabs) override;
    void cutEnd() override;
    void updateBackDepth(int depth) override;
    void drill(int face, Bit* cutOutBit, double diameter, double x, double y, unsigned short passDepth) override;
    void drill(int face, Bit* cutOutBit, double diameter, double x, double y, double depth,
               unsigned short passDepth) override;
    void keyhole(int x0, int y0, Bit* bit, int x1, int y1, int depth) override;
    void edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth, bool cleanPass) override;

private:
    QString _errorText;
    std::unique_ptr<Script3> script3;
    std::unique_ptr<Script4> script4;
    Board* board = nullptr;
    unsigned short boardFlags = 0;
};
