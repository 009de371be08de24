// A relief pattern: a named height field shared by value between the library,
// boards, carvings and views, with copy on write of its body.
#pragma once

#include "core/Base32.h"
#include "core/TykPtr.h"
#include "geometry/Blender.h"
#include "patterns/CollectionItem.h"
#include "patterns/MirrorType.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector3D>

#include <atomic>
#include <cstdint>
#include <vector>

class BoardFaceSource;
class Fio;
class PathList;
class Surface;
class QDataStream;
class PatternOutline;

class Pattern : public CollectionItem {
public:
    enum RenderMode { Raster = 0, Outline = 1, Centerline = 2 };
    // How a half cylinder lies: along the width (its cross-section changes
    // from row to row) or along the height (from column to column).
    enum Axis { AlongWidth = 0, AlongHeight = 1 };

    static constexpr unsigned short RecordMagic = 0x47FE;
    static constexpr unsigned short RecordVersion = 2;
    static constexpr float FullScale = 1048576.0f;

    // The shared body: everything of a pattern but its name.
    class Data {
    public:
        static constexpr unsigned short RecordMagic = 0x774F;
        static constexpr unsigned short RecordVersion = 11;

        Data(int w, int h, Data* src, bool alloc);
        // A text body; with an outline, initVdata follows.
        Data(const QString& text, const QFont& font, int align, bool inverted, int arcDegrees,
             RenderMode mode, bool conform, const PatternOutline* vdata, bool buildGrid);
        ~Data();
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        int width() const;
        int height() const;
        // Grid size as stored: reduced when reduceShift > 0.
        int storedWidth() const;
        int storedHeight() const;
        long long storedCells() const { return static_cast<long long>(storedWidth()) * storedHeight(); }
        bool isReduced() const { return reduceShift > 0 || !profile.isEmpty(); }
        bool hasText() const { return text != nullptr; }

        float sampleBicubic(int x, int y) const;
        // The full-resolution height of a cell, whatever the body's form.
        float cell(int x, int y) const;
        void ensureFullRes();
        // The same, but a body that cannot get the memory keeps its reduced
        // grid and the answer is false.
        bool tryEnsureFullRes();
        float* fix(bool invert);
        bool genThumbnail(QImage& out, int size) const;

        // Attaches a copy of the outline and derives the extent and, for a
        // raster relief, the grid.
        void initVdata(const PatternOutline* outline, RenderMode mode, bool buildGrid);
        // The outline's region labels, one per cell over its padded box (a
        // cell is inside where the low two bits are both set, see
        // PatternOutline::genMask); also makes the body that size. Empty
        // without an outline or when the mask cannot be made.
        std::vector<uint32_t> outlineMask();

        bool save(Fio* header, Fio* detail, int version) const;
        static Data* load(Data* body, Fio* fio, bool header, bool detail);
        static Data* loadOldVers(unsigned short version, Data* body, Fio* fio, bool header, bool detail);

        // The id new bodies take as author and owner; the host sets it when
        // a user signs in. Empty is valid.
        static void setCurrentUserId(const Base32& id);
        // The next value of the process-wide change serial.
        static int nextSerial();
        // Called after heights or scale change in place: results derived from
        // the old values are no longer found in the render cache.
        void renewSerial() { serial = nextSerial(); }

        // Counted from every thread that holds a copy: the render worker and
        // the window thread copy and drop patterns sharing one body.
        std::atomic<int> refCount{1};
        int gridWidth = 0;
        int gridHeight = 0;
        int depth = 1;
        int reduceShift = 0;
        QList<float> profile;
        float profileLow = 0;
        float profileHigh = 0;
        float rise = 0.25f;
        int resolution = 128;
        float* grid = nullptr;
        QList<QPoint> points;
        int spacing = 0;
        QImage* thumb = nullptr;
        QString* text = nullptr;
        QFont* font = nullptr;
        int align = 0;
        int arcDegrees = 0;
        RenderMode renderMode = Raster;
        bool inverted = false;
        PatternOutline* vdata = nullptr;
        int serial = 0;
        Base32 authorId;
        Base32 ownerId;
        Base32 uuid;
        unsigned short idWord = 1;
        QString extraIds;
        QString headerCode;
        QString detailCode;
        unsigned short recordVersion = 0;
        unsigned short recordKind = 0;
        bool fullDepth = false;
        bool conform = true;
        // The name under which an old shared pattern record first named this
        // body, for its later occurrences in the same stream.
        QString sharedName;

    private:
        // A sampled value through the height profile; unchanged without one.
        float mapProfile(float v) const;
        void expandRow(int y, float* line) const;
        bool readHeightDetail(Fio* fio, unsigned short version, float** out) const;
        bool genOutlineThumbnail(QImage& out, int size) const;
        // Rebuilds the outline of a text body from its text and font.
        void generateOutline();
    };

    explicit Pattern(const QString& name = QString());
    Pattern(const QString& name, int w, int h, const unsigned short* values, int maxValue, int x0, int y0,
            int stride, int n);
    Pattern(const QString& name, int w, int h, const float* values, int maxValue, int x0, int y0, int stride,
            int n);
    Pattern(const BoardFaceSource* board, int face, int x0, int y0, int w, int h, bool skipThrough);
    // A text relief, its grid built from the outline in raster mode.
    Pattern(const QString& name, const QString& text, const PatternOutline* vdata,
            const QList<QPoint>& points, const QFont& font, int align, int arcDegrees, RenderMode mode,
            bool conform);
    Pattern(const Pattern& other, bool deep = false);
    Pattern& operator=(const Pattern& other);
    ~Pattern() override;

    static Pattern makeReduced(const QString& name, int w, int h, const float* values, int shift,
                               int maxValue);
    static Pattern makeProfiled(const QString& name, int w, int h, const float* values, int shift,
                                const QList<float>& profile, float low, float high, int maxValue);
    static Pattern makeReducedFromFull(const QString& name, int w, int h, const float* full, int shift);

    // Gives this pattern a body of its own. Stoppable, the copy of the grid
    // heeds the thread's PatternStop row by row and leaves the rows after a
    // stop unset, for a caller that throws the pattern away.
    void detach(bool stoppable = false);
    QImage* thumbnail(bool remake, bool normalise);
    QVector3D getNormal(int x, int y) const;

    // Takes ownership of the outline.
    void setVdata(PatternOutline* vdata);
    // Changes nothing else: a raster grid stays.
    bool setRenderMode(RenderMode mode);
    // Text drawn white on black, straight or on an arc; null when empty or too large.
    static QImage drawText(const QString& text, const QFont& font, int align, int charSpacing,
                           int lineSpacing, int arcDegrees);

    int width() const { return body ? body->width() : 0; }
    int height() const { return body ? body->height() : 0; }

    // CollectionItem
    const char* itemType() const override { return "Pattern"; }
    QImage itemThumb() const override;
    bool save(Fio* header, Fio* detail) const override;
    bool loadHeader(Fio* fio) override;
    bool loadDetail(Fio* fio) override;
    bool unloadDetail() override;

    bool save(Fio* header, Fio* detail, int version) const;
    static Pattern load(Pattern* into, Fio* fio, bool header, bool detail);
    static Pattern load(Fio* fio);
    bool load(const QString& path, bool detail);
    bool save(const QString& path) const;
    bool save(const QString& path, int version) const;
    static bool readNameOnly(const QString& path, QString* name);
    static bool isBlankThumbnail(const QImage& image);

    // Derived patterns: each answers a new value and leaves the source's
    // heights as they are, though some first expand a reduced source body to
    // full resolution in place. Rotations, flips, trims, scalings and
    // inversions are kept in the render cache.
    Pattern rotate(int degrees, bool clipEdges = false);
    QSize rotateDim(int degrees) const;
    // The offset of the centre of the cropped rotated grid from the centre
    // of the rotation canvas.
    void rotateCenterShift(int degrees, double& dx, double& dy);
    Pattern flip(bool horizontal, bool vertical) const;
    Pattern mirror(MirrorType type) const;
    Pattern cropRect(const QRect& rect) const;
    Pattern cropToAspect(double aspect) const;
    Pattern trim() const;
    // The rectangle of the non-zero cells; null without heights.
    QRect boundsRect() const;
    static QRect nonZeroBounds(const float* grid, int w, int h);

    // Scaling as a change of the design: the rise follows the size in cells.
    Pattern scaleToSize(int width, int height) const;
    Pattern scale2(int width, int height, bool binary) const;
    // The relief laid on width x height board cells of cellsPerInch: its
    // rise follows the size in inches against the pattern's own (cells over
    // its resolution), so that the heights on the board do not depend on how
    // many cells carry them. A resolution within one of cellsPerInch is the
    // board's own (resolutions are whole numbers); then, and for outline
    // reliefs, this is scaleToSize (or the pattern itself at its own size).
    Pattern placeToSize(int width, int height, double cellsPerInch) const;
    Pattern capResolution(int maximum) const;
    Pattern invert() const;
    Pattern floorEdges();
    Pattern roundEdges() const;
    // depth, when given, is the carved depth, kept per height unit.
    Pattern tilt(double angleX, double angleY, bool maskFallThrough, double* depth);
    // A new pattern the caller owns, or null for an unknown axis.
    static Pattern* createHalfCylinder(double diameter, double length, Axis axis);
    void setRise(float inches);
    void setDepth(int value);
    void setZ(int column, int row, int value);
    void setZ(int index, int value);

    void importImage(const QImage& image, const QString& newName = QString(), bool alphaCut = false);
    void importImg(const QImage& image, int width, int height, float stepX, float stepY);
    static int rgbToGrey(int red, int green, int blue);
    QImage getImage(bool transparentZero) const;
    void dumpImage(const QString& path) const;
    QString md5Sum() const;

    // The surface's relief over this pattern's shape (its non-zero cells),
    // the region lying at (x, y) cells of a board at `scale` cells per inch.
    Pattern region(TykPtrToConst<Surface> surface, float scale, int& x, int& y) const;
    Pattern region(const TykPtrToConst<Surface>& surface, float scale, int& x, int& y, float rise) const;
    // The reduction a material region is filled at: coarser grids for fine
    // scales, never below 8 cells a side.
    static int regionShift(int w, int h, float scale, bool material);
    PathList trace(int margin, int dx, int dy) const;
    Pattern combine(const Pattern& other, int width, int height, int x1, int y1, int x2, int y2,
                    Blender::BlendType type, float factor) const;
    // The exchange stream of the hand-off to the sculpting program and of
    // .ptr files: version 1 (16-bit cells) when legacy, else version 2.
    void toPtr(QDataStream& stream, const QString& scrambleKey, bool legacy) const;
    // A new pattern (the caller owns it) from one exchange stream, or null.
    static Pattern* fromPtr(QDataStream& stream, const QString& name, const QString& scrambleKey);

    QString name;
    Data* body = nullptr;
    // True for a pattern made or loaded on this computer; cleared for one
    // downloaded from the store and not yet stored, which the library then
    // offers to install.
    bool inLibrary = true;

private:
    // Points this pattern at another body (count raised), releasing its own.
    void setBody(Data* other);
    void release();
    bool saveFile(const QString& path, int version) const;
};
