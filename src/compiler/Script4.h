// The newer machine line's program builder: one board walk becomes a command
// stream (or two, Draft and Good, when no carve times are given) of pieces,
// faces, bit records and operations, written by ProjectWriter.
#pragma once

#include "bits/QualityEnum.h"
#include "carving/CarvingScript.h"
#include "geometry/Point2d.h"
#include "geometry/Point3d.h"
#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <climits>
#include <memory>
#include <vector>

class Bit;
class Board;
class Path;
class Piece;
class ProjectWriter;
class VectorElement;

class Script4 {
public:
    // The carve times of an earlier estimate; null: compile Draft and Good.
    Script4(const QString& name, unsigned id1, unsigned id2, QualityEnum quality, QList<int>* times);
    ~Script4();
    Script4(const Script4&) = delete;
    Script4& operator=(const Script4&) = delete;

    void addBoard(Board* board, BoardFlagsEnum flags);
    void addFace(int face);
    QByteArray data();
    QList<QByteArray> multiData();

    void carveRaster(Board* board, int face, int x, int y, int cellsX, int cellsY, Bit* bit, int heightOffset,
                     bool cutThrough, unsigned short flags, float* prior, const float* surface);
    void vectorBegin(Bit* bit, unsigned short flags, double depth);
    void vectorPoint(int x, int y, int z);
    void vectorOptimal(double x, double y, double z, double offset);
    void vectorOptimalRun(const double* xs, const double* ys, int n, double z, double offset);
    void vectorExpect(qsizetype points);
    void vectorMarkPocket();
    void vectorFlush();
    void vectorEnd();
    // The walk of the outlines and pockets is over for now (see
    // CarvingScript::vectorWalkDone).
    void vectorWalkDone();
    // A vector cut of every piece filled away from them (on any thread), and
    // its commit on the render thread: as vectorBegin, the section's calls
    // and vectorEnd at the commit's place.
    std::unique_ptr<CarvingScript::Section> vectorSection(Bit* bit, unsigned short flags, double depth);
    void vectorCommit(std::unique_ptr<CarvingScript::Section> section);
    void cutBegin(unsigned short flags, int, int, int, int xMin, int xMax, int yMin, int yMax,
                  unsigned short tabHeight, unsigned short minimumTabs, unsigned short tabSpacing,
                  unsigned short passDepth, Bit* bit, Path* path, unsigned short tabWidth);
    void cutSetTabList(QList<TykMath::Point2d>* tabs);
    void cutEnd();
    void updateBackDepth(int depth);
    void drill(int face, Bit* bit, double diameter, double x, double y, unsigned short passDepth);
    void drill(int face, Bit* bit, double diameter, double x, double y, double depth, unsigned short passDepth);
    void keyhole(int x1, int y1, Bit* bit, int x2, int y2, int depth);
    void edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth, bool clean);

    QString errorText() const { return _errorText; }
    int xMin() const { return _xMin; }
    int xMax() const { return _xMax; }
    bool twoQualities() const { return _twoQualities; }
    int slotCount() const { return int(_slots.size()); }
    Piece* piece(int slot) const { return _slots[size_t(slot)].piece; }
    // The slot's first failure; ERR_NONE while it is sound.
    Error slotError(int slot) const { return _slots[size_t(slot)].error; }

    // The next carve time to write: in one-quality mode the next entry of the
    // list (entry 0 is never taken), else 0.
    static unsigned takeTime();
    // Process-wide state of the compile in hand.
    static QList<int> _qualityTimes;
    static int _qtIndex;
    static QString compileProjectName;
    // 1 Draft, 2 Good, ... of the slot whose piece is being started or ended.
    static int compileQuality;
    // Whether the last data() or multiData() had no cut at all to write (a
    // strip of a tiled board without carvings): a stream without operations
    // cannot be written, so such a compile fails, and callers tell the user
    // the project is blank rather than that it could not be compiled.
    static bool lastCompileBlank;

    // The quality's name in messages ("Draft", "Good", "Best", "Optimal").
    static QString qualityName(QualityEnum quality);
    // Empties the G-code output folder of the library folder: plain files and
    // links directly inside it only; nothing when the library folder is not
    // known.
    static void clearGCodeFolder(const QString& libraryDir);

    // ---- Path clipping ----
    // Trims the element's path to [lo, hi] along the axis (0 x, else y):
    // closed vector loops stay closed (clipped as polygons), closed cut-out
    // outlines are cut open at their first vertex outside (unless they leave
    // only into the carve band's support rows), open runs are cut into the
    // pieces inside. A path within the range (1e-9 slack) is left alone.
    static void _clipToRange(VectorElement* element, int axis, bool supportLo, bool supportHi, double lo,
                             double hi);
    // One bound of a polygon clip: side 0 keeps coordinates >= bound, side 1
    // <= bound. The polygon has no repeated last vertex, nor has the result,
    // which is appended to the outputs.
    static void _clipLoopAtBound(const QList<TykMath::Point3d>& points, const QList<double>& offsets, int axis,
                                 int side, QList<TykMath::Point3d>& outPoints, QList<double>& outOffsets,
                                 double bound);
    // Cuts an open polyline into the pieces inside [lo, hi]; each piece of at
    // least 2 points is appended to the outputs with its depth offsets.
    static void _clipRunToRange(const QList<TykMath::Point3d>& points, const QList<double>& offsets, int axis,
                                QList<QList<TykMath::Point3d>>& pieces, QList<QList<double>>& pieceOffsets,
                                double lo, double hi);
    // What the end of a vector cut trims its path to: the carve band's
    // emitted rows (when the board is cut in bands), then the board's face 0
    // along X and along Y.
    struct VectorClip {
        bool band = false;
        int lo = 0;
        int hi = 0;
        bool supportLo = false;
        bool supportHi = false;
        bool board = false;
        int width = 0;
        int height = 0;
    };
    static VectorClip _vectorClip(const Board* board);
    // The trim of a vector cut's end, then its ends.
    static void _endVector(VectorElement* element, const VectorClip& clip);

private:
    struct Slot {
        std::unique_ptr<ProjectWriter> writer;
        Piece* piece = nullptr;
        Error error;
        QString message;
        QualityEnum quality = QUALITY_GOOD;
    };

    void _fail(Slot& slot, Error error, const QString& message);
    // Ends the slot's piece and takes over its X range and failures.
    void _endPiece(Slot& slot);
    // The carve band's row shift (support rows below - band start), or 0.
    int _bandShift(const Board* board) const;
    bool _inBand(const Board* board, double y) const;
    void _drill(int face, Bit* bit, double diameter, double x, double y, double depth, unsigned short passDepth,
                bool toDepth);
    template <typename Fn>
    void _eachPiece(Fn fn);
    QString _failureText(const Slot& slot) const;
    // No operation written and no failure: nothing was there to carve.
    bool _blank(const Slot& slot) const;

    std::vector<Slot> _slots;
    bool _twoQualities;
    std::vector<std::unique_ptr<Piece>> _allPieces;
    QualityEnum _quality;
    QString _errorText;
    int _xMin = INT_MAX;
    int _xMax = 0;
};
