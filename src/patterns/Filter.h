// The relief filter toolkit: flips, raising and lowering, edge rounding and
// trimming, blurs and medians, kernels, denoising, quantising and inversion of
// height grids, each limited to a mask; the rotation resampler; a histogram.
// A Filter object runs one job on a worker thread of its own.
#pragma once

#include "patterns/Mask.h"

#include <QObject>
#include <QRect>
#include <QThread>

#include <atomic>
#include <vector>

class Filter : public QObject {
    Q_OBJECT

public:
    enum Effect {
        NoFilter = 0,
        Rotate = 1,
        FlipHorizontally = 2,
        FlipVertically = 3,
        FlipBoth = 4,
        RaiseLower = 5,
        RoundEdges = 6,
        TrimEdges = 7,
        Patch = 8,
        Blur = 9,
        Denoise = 10,
        Quantize = 11,
        Emboss = 12,
        Smooth = 13,
        HighPass = 14,
        Median = 15,
        MinMedian = 16,
        MaxMedian = 17,
        Average = 18,
        Invert = 19,
    };

    // A rotation about a pivot into a square destination the job owns.
    struct RotateInfo {
        RotateInfo() = default;
        RotateInfo(const RotateInfo&) = delete;
        RotateInfo& operator=(const RotateInfo&) = delete;
        ~RotateInfo();

        const float* src = nullptr;
        int w = 0;
        int h = 0;
        int pivotX = 0;
        int pivotY = 0;
        float* dst = nullptr; // freed by the job
        int dw = 0;
        int dh = 0;
        QRect rect; // the non-zero destination cells
        int shiftX = 0;
        int shiftY = 0;
    };

    // A square kernel of side n, weights row after row.
    struct Kernel_Matrix {
        int n = 0;
        std::vector<int> weights;
    };

    // The worker: the owner fills the fields, then starts it.
    class FilterThread : public QThread {
    public:
        explicit FilterThread(Filter* owner) : filter(owner) {}
        ~FilterThread() override;

        Filter* filter;
        int effect = NoFilter;
        int amount = 0;
        const float* src = nullptr;
        float* dst = nullptr;
        int w = 0;
        int h = 0;
        Mask mask;
        float angle = 0;
        RotateInfo* rotateJob = nullptr;
        // Whether the last job had what it needed (memory, sizes) and ran to
        // its end; read it after done().
        std::atomic<bool> ok{false};

    protected:
        void run() override;
    };

    Filter();
    ~Filter() override;

    FilterThread* thread() const { return m_thread; }
    // Starts the worker on the job its fields describe; false while it is
    // still busy with another.
    bool start();
    int serial() const { return m_serial; }
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel.load(); }

    // Each operation answers false when it stopped early: cancelled, or out
    // of memory for its scratch grid (the destination is then untouched).
    static bool apply(int effect, int amount, const float* src, float* dst, int w, int h, const Mask& mask,
                      Filter* filter = nullptr);
    static bool flip(bool leftRight, bool topBottom, const float* src, float* dst, int w, int h,
                     const Mask& mask, Filter* filter = nullptr);
    static bool raiseLower(int amount, const float* src, float* dst, int w, int h, const Mask& mask,
                           Filter* filter = nullptr);
    static bool roundEdges(const float* src, float* dst, int w, int h, const Mask& mask,
                           Filter* filter = nullptr);
    // Works in place on dst, which must already hold the heights.
    static bool trimEdges(int rings, const float* src, float* dst, int w, int h, const Mask& mask,
                          Filter* filter = nullptr);
    static bool median(int effect, int radius, const float* src, float* dst, int w, int h, const Mask& mask,
                       Filter* filter = nullptr);
    static bool denoise(int passes, const float* src, float* dst, int w, int h, const Mask& mask,
                        Filter* filter = nullptr);
    static bool quantize(int levels, const float* src, float* dst, int w, int h, const Mask& mask,
                         Filter* filter = nullptr);
    static bool applyKernel(const int* weights, int passes, const float* src, float* dst, int w, int h,
                            const Mask& mask, Filter* filter = nullptr);
    static bool applyKernel(const Kernel_Matrix& kernel, const float* src, float* dst, int w, int h,
                            const Mask& mask, Filter* filter = nullptr);
    static bool invert(const float* src, float* dst, int w, int h, const Mask& mask,
                       Filter* filter = nullptr);

    static Kernel_Matrix gaussian(double sigma, int size);
    // Heights counted in bins of 1048576 / bins, scaled so the fullest bin
    // reads bins - 1; bin 0 is always 0.
    static std::vector<int> histogram(const float* values, int w, int h, int bins, int unused = 0);
    // Bilinear resampling of a w x h grid turned by degrees into dw x dh
    // cells; with a null dst only the rectangle is measured (dw, dh set).
    static QRect rotate(float degrees, const float* src, int w, int h, float* dst, int dw, int dh,
                        bool clipEdges);
    static bool rotate(float degrees, RotateInfo* job, Filter* filter = nullptr);
    static QString effectName(int effect);

signals:
    void done();

protected:
    void customEvent(QEvent* event) override;

private:
    static void finished(Filter* filter);

    FilterThread* m_thread;
    int m_serial = 0;
    std::atomic<bool> m_cancel{false};
};
