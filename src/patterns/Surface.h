// A procedural height source that fills a carving's region: closed-form
// contours and textures, material noise, and the base of the profile kinds.
#pragma once

#include "core/TykPtr.h"
#include "patterns/CollectionItem.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <mutex>

class Fio;
class Material;
class Pattern;
class SurfaceCarving;

class Surface : public CollectionItem {
public:
    enum Type : int {
        TypeNone = 0,
        TypeContour = 1,
        TypeTexture = 2,
        TypeExtrude = 3,
        TypeRevolve = 4,
        TypeSweepCorner = 5,
        TypeSweepRound = 6,
        TypePuff = 7,
        TypeSweepRail = 8,
        TypeMaterial = 9,
        TypeEdgeProfile = 10
    };

    static constexpr unsigned short RecordMagic = 0x8823;
    static constexpr unsigned short RecordVersion = 7;
    // Record flags.
    static constexpr unsigned FlagInterval = 1;
    static constexpr unsigned FlagNoSecondRail = 2;
    static constexpr unsigned FlagNotBuilt = 4;
    static constexpr unsigned FlagMaterial = 8;

    Surface();
    explicit Surface(Type type);
    // A texture of the given style named "Unknown": how old records and old
    // carvings name a texture by number.
    explicit Surface(int style);
    Surface(const Surface& other);
    ~Surface() override;

    void init(Type type, int style);

    virtual Surface* clone(SurfaceCarving* carving) const;
    virtual Surface& operator=(const Surface& other);
    virtual bool operator==(const Surface& other) const;
    virtual bool operator!=(const Surface& other) const;
    virtual bool isValid() const;
    virtual bool buildsPattern() const;
    // Closed-form heights of width x height cells at `scale` cells per inch;
    // (x0, y0) is the first cell's position, a zero mask cell is outside.
    virtual void fill(float* out, int width, int height, float scale, int x0, int y0,
                      const float* mask) const;
    // The profile kinds build their relief into `pattern` here; the base
    // builds nothing and answers null.
    virtual Pattern* fill(float scale, int width, int height, int* x, int* y);
    virtual void setPatternRise(float rise);
    virtual float getPatternRise() const;
    virtual void setRegion(SurfaceCarving* carving, bool changed);
    // The carving the surface was last bound to (for a sweep rail: the rail it sweeps along).
    SurfaceCarving* regionCarving() const { return _regionCarv; }
    // The common part of the record; version -1 means the head is still in
    // the stream.
    virtual bool load(Fio* fio, bool header, bool detail, int version, int flags);
    virtual bool hasProfileData() const;

    static const char* typeName(Type type);
    static bool hasProfileData(int type);
    static bool buildsPattern(int type);

    void setMaterial(Material* material);
    QImage thumb(bool rebuild) const;
    // The picture a render leaves of the region it filled (drawn on the
    // render's thread), stored for the next save on the window's: the
    // picture is handed over under the surface's own lock.
    void storeRegionPicture(const QImage& picture) const;
    QImage thumbnailCopy() const;
    Pattern* patternFill(float scale, int width, int height, int* x, int* y);
    // Normalises a computed height grid (-1 for no value) into relief.
    static bool fix(double* in, int width, int height, int unused, float* out, bool fillHoles);

    // CollectionItem
    const char* itemType() const override { return typeName(type); }
    QImage itemThumb() const override;
    bool save(Fio* header, Fio* detail) const override;
    bool loadHeader(Fio* fio) override;
    bool loadDetail(Fio* fio) override;
    bool unloadDetail() override { return false; }

    bool save(Fio* header, Fio* detail, unsigned extraFlags) const;
    // One record of a project or clipboard stream, as the surface of its kind.
    static TykPtrToConst<Surface> load(Fio* fio, bool detail);
    // A surface file, in the record form or the older two-line text form.
    static TykPtrToConst<Surface> load(const QString& path, bool detail);

    Type type = TypeNone;
    int style = 0;
    // Read and written through thumb, storeRegionPicture and thumbnailCopy
    // once the surface is in a board: a render may store it at any time.
    mutable QImage thumbnail;
    float interval = 1.0f;
    bool regionChanged = false;
    SurfaceCarving* _regionCarv = nullptr;
    TykPtrToConst<QByteArray> profileData;
    Pattern* pattern = nullptr;
    Material* material = nullptr;
    float _patternRise = 0;
    int _patternDepth = 0;
    int recordVersion = 0;

protected:
    // A mirror copy takes the placement of the relief it borrows from its
    // source; the profile kinds whose placement lives in their own fields
    // override this. The base has nothing to place.
    virtual void followMirrorSource(const Surface& source, int* x, int* y);

private:
    mutable std::mutex thumbnailLock;
    void fillMaterial(float* out, int width, int height, float scale, const float* mask) const;
};
