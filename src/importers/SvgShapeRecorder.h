// A paint device that Qt's SVG renderer paints into, recording each filled or
// stroked shape it is handed (path, fill rule, brush, world transform) instead
// of drawing it. Text and pictures record nothing: only drawn geometry is
// carved. Hidden elements never reach a paint device, and a shape neither
// filled nor stroked shows nothing: neither records anything.
#pragma once

#include "importers/SvgShapeImage.h"

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>

#include <memory>

class SvgShapeRecorder : public QPaintDevice {
public:
    explicit SvgShapeRecorder(QSize size);
    ~SvgShapeRecorder() override;

    QPaintEngine* paintEngine() const override;
    const SvgShapeImage& image() const;

    // Parses SVG bytes with Qt's renderer and records what it paints. False
    // when the renderer does not take the bytes.
    static bool record(const QByteArray& svg, SvgShapeImage* image);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize _size;
    std::unique_ptr<Engine> _engine;
};
