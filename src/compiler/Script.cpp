#include "compiler/Script.h"

#include "compiler/OperationGenerator.h"
#include "compiler/Script3.h"
#include "compiler/Script4.h"

Script::Script(unsigned version, const QString& name, unsigned id1, unsigned id2, QualityEnum quality,
               QList<int>* times)
{
    if (version > 3)
        script4 = std::make_unique<Script4>(name, id1, id2, quality, times);
    else
        script3 = std::make_unique<Script3>(id1, id2);
}


Script::~Script() = default;

void Script::install()
{
    OperationGenerator::install();
    BoardScript::setFactory([](const Params& p) -> BoardScript* {
        return new Script(p.version, p.name, p.id1, p.id2, p.quality, p.times);
    });
}

bool Script::setQualityKT(QByteArray& program, QList<int> times, QualityEnum quality, int boardKind)
{
    if (times.size() < 4 || !Script3::setMetaData(program, times.constData(), 4, boardKind))
        return false;
    // The older line counts qualities from 1 (Draft) to 4 (Optimal).
    return Script3::resetQuality(program, int(quality) + 1);
}

QByteArray Script::data()
{
    QByteArray bytes;
    QString text;
    if (script4) {
        bytes = script4->data();
        text = script4->errorText();
    } else if (script3) {
        bytes = script3->data();
        text = script3->errorText();
    }
    if (_errorText.isEmpty())
        _errorText = text;
    return bytes;
}

QList<QByteArray> Script::multiData()
{
    if (!script4)
        return {};
    QList<QByteArray> list = script4->multiData();
    if (_errorText.isEmpty())
        _errorText = script4->errorText();
    return list;
}

int Script::xMin() const
{
    return script4 ? script4->xMin() : script3 ? script3->xMin() : 0;
}

int Script::xMax() const
{
    return script4 ? script4->xMax() : script3 ? script3->xMax() : 0;
}

void Script::addBoard(Board* b, unsigned short flags)
{
    board = b;
    boardFlags = flags;
    if (script4)
        script4->addBoard(b, BoardFlagsEnum(flags));
}

void Script::addFace(int face)
{
    if (script4)
        script4->addFace(face);
    else if (script3)
        script3->loadPiece(board, face, boardFlags);
}

void Script::carveRaster(Board* b, int face, int x, int y, int cellsX, int cellsY, Bit* bit, int heightOffset,
                         bool cutThrough, unsigned short flags, float* prior, const float* surface)
{
    if (script4)
        script4->carveRaster(b, face, x, y, cellsX, cellsY, bit, heightOffset, cutThrough, flags, prior, surface);
    else if (script3)
        script3->carveRaster(b, face, x, y, cellsX, cellsY, bit, heightOffset, cutThrough ? 1 : 0);
}

void Script::vectorBegin(Bit* bit, unsigned short flags, double passDepth)
{
    if (script4)
        script4->vectorBegin(bit, flags, passDepth);
    else if (script3)
        script3->vectorBegin(bit, flags, (unsigned short)(int(passDepth)));
}

void Script::vectorOptimal(double x, double y, double depth, double ride)
{
    if (script4)
        script4->vectorOptimal(x, y, depth, ride);
    else if (script3)
        script3->vectorOptimal(x, y, depth, ride);
}

void Script::vectorOptimalRun(const double* xs, const double* ys, int n, double depth, double ride)
{
    if (script4)
        script4->vectorOptimalRun(xs, ys, n, depth, ride);
    else
        CarvingScript::vectorOptimalRun(xs, ys, n, depth, ride);
}

void Script::vectorExpect(qsizetype points)
{
    if (script4)
        script4->vectorExpect(points);
}

void Script::vectorPoint(int x, int y, int depth)
{
    if (script4)
        script4->vectorPoint(x, y, depth);
    else if (script3)
        script3->vectorPoint(x, y, depth);
}

void Script::vectorMarkPocket()
{
    if (script4)
        script4->vectorMarkPocket();
}

void Script::vectorWalkDone()
{
    if (script4)
        script4->vectorWalkDone();
}

void Script::vectorFlush()
{
    if (script4)
        script4->vectorFlush();
    else if (script3)
        script3->vectorFlush();
}

void Script::vectorEnd()
{
    if (script4)
        script4->vectorEnd();
    else if (script3)
        script3->vectorEnd();
}

std::unique_ptr<CarvingScript::Section> Script::vectorSection(Bit* bit, unsigned short flags, double passDepth)
{
    // The older line's builder has no detached cuts: its outlines are walked
    // in turn.
    return script4 ? script4->vectorSection(bit, flags, passDepth) : nullptr;
}

void Script::vectorCommit(std::unique_ptr<Section> section)
{
    if (script4)
        script4->vectorCommit(std::move(section));
}

void Script::cutBegin(unsigned short flags, int faceLow, int oppositeLow, int oppositeHigh, int xMin, int xMax,
                      int yMin, int yMax, unsigned short tabHeight, unsigned short minimumTabs,
                      unsigned short tabSpacing, unsigned short passDepth, Bit* cutOutBit, Path* wideCutPath,
                      unsigned short tabWidth)
{
    if (script4)
        script4->cutBegin(flags, faceLow, oppositeLow, oppositeHigh, xMin, xMax, yMin, yMax, tabHeight, minimumTabs,
                          tabSpacing, passDepth, cutOutBit, wideCutPath, tabWidth);
    else if (script3)
        script3->cutBegin(flags, faceLow, oppositeLow, oppositeHigh, xMin, xMax, yMin, yMax, tabHeight, minimumTabs,
                          tabSpacing, passDepth, cutOutBit);
}

void Script::cutSetTabList(QList<TykMath::Point2d>* tabs)
{
    if (script4)
        script4->cutSetTabList(tabs);
}

void Script::cutEnd()
{
    if (script4)
        script4->cutEnd();
    else if (script3)
        script3->cutEnd();
}

void Script::updateBackDepth(int depth)
{
    if (script4)
        script4->updateBackDepth(depth);
    else if (script3)
        script3->updateBackDepth(depth);
}

void Script::drill(int face, Bit* cutOutBit, double diameter, double x, double y, unsigned short passDepth)
{
    if (script4)
        script4->drill(face, cutOutBit, diameter, x, y, passDepth);
    else if (script3)
        script3->drill(face, cutOutBit, diameter, x, y, passDepth);
}

void Script::drill(int face, Bit* cutOutBit, double diameter, double x, double y, double depth,
                   unsigned short passDepth)
{
    if (script4)
        script4->drill(face, cutOutBit, diameter, x, y, depth, passDepth);
    else if (script3)
        script3->drill(face, cutOutBit, diameter, x, y, depth, passDepth);
}

void Script::keyhole(int x0, int y0, Bit* bit, int x1, int y1, int depth)
{
    if (script4)
        script4->keyhole(x0, y0, bit, x1, y1, depth);
    else if (script3)
        script3->keyhole(x0, y0, bit, x1, y1, depth);
}

void Script::edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth, bool cleanPass)
{
    if (script4)
        script4->edgeRout(bit, depth, inset, passDepth, cleanPass);
    else if (script3)
        script3->edgeRout(bit, depth, inset, passDepth);
}
