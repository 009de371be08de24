// The recipe of a procedural material texture: multi-octave value noise shaped
// into relief, regenerated from nine numbers whenever a material surface fills.
#pragma once

class Fio;
class TYKProgressDialog;

class Material {
public:
    static constexpr unsigned short RecordMagic = 0x6D61;
    static constexpr unsigned short RecordVersion = 1;

    Material(double gridHDensity, double gridVDensity, int octaves, bool useNoiseSmoothing,
             double persistence, double threshold, int scale, int blur, bool useCosFilter);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    virtual ~Material();

    // Parameters only; the cache takes no part.
    bool operator==(const Material& other) const;
    bool operator!=(const Material& other) const { return !(*this == other); }

    // A new width x height grid (free with std::free), or null. Large grids
    // are generated once per size and parameters and handed out as copies.
    float* getMaterial(int width, int height);
    // A fresh grid (free with std::free), or null. A non-null progress only
    // asks for pending events to be processed during a long generation.
    float* generate(int width, int height, TYKProgressDialog* progress);

    static double noise(int x, int y);
    static void smooth(float* out, const float* above, const float* centre, const float* below, int n);
    static double interpolate(const float* row0, const float* row1, int n, double x, double y);

    bool save(Fio* fio) const;
    // A material read from the stream, or null with the stream's error set.
    // When the stream names a material it has already delivered, that same
    // object is answered and *shared is set: the caller does not own it.
    static Material* load(Fio* fio, bool* shared = nullptr);

    // The largest values a record may carry: past them a lattice row or a
    // blur run no longer fits what a region can use.
    static constexpr double maxDensity = 64.0;
    static constexpr int maxOctaves = 16;
    static constexpr int maxBlur = 64;
    // Past this many lattice points on a side a generation is refused.
    static constexpr long long maxLatticeSide = 1LL << 24;

    double gridHDensity;
    double gridVDensity;
    int octaves;
    bool useNoiseSmoothing;
    double persistence;
    double threshold;
    int scale;
    int blur;
    bool useCosFilter;

    float* cache = nullptr;
    int cacheWidth = 0;
    int cacheHeight = 0;
    bool dirty = true;

private:
    float* generateGrid(int width, int height, bool keepResponsive);
};
