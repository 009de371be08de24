// Shades a height image under a sun and a camera.
#include "curves/Trace.h"

#include <QImage>

#include <algorithm>
#include <cmath>

// Lights a relief pixel by pixel: doTrace takes the view direction and surface normal at a pixel,
// mirrors the view about the normal, and turns its dot product with the sun direction into a
// factor on the colour image's channels. The constructor keeps the image pointers but copies
// camera and sun, so the images must outlive the object while later changes to the caller's
// vectors have no effect. A null height image gives a size of 0.
Trace::Trace(QImage* height, QImage* output, QImage* colour, Vector& camera, Vector& sun, double s, double h)
    : m_width(height ? height->width() : 0), m_height(height ? height->height() : 0), m_heightImage(height),
      m_output(output), m_colour(colour), m_camera(camera), m_sun(sun), m_pixelSize(s), m_heightScale(h)
{}

int Trace::red(int x, int y) const
{
    return qRed(m_heightImage->pixel(x, y));
}

Vector Trace::normal(int x, int y) const
{
    // The slopes below read both neighbours on each axis, so border pixels count as flat.
    if (x < 1 || y < 1 || x > m_width - 2 || y > m_height - 2)
        return Vector(0, 0, 1);
    Vector u(2 * m_pixelSize, 0, (red(x + 1, y) - red(x - 1, y)) * m_heightScale);
    const Vector v(0, 2 * m_pixelSize, (red(x, y - 1) - red(x, y + 1)) * m_heightScale);
    return u.cross(v).normalize();
}

Vector Trace::toSun(double x, double y) const
{
    // Pixel height is ignored here: the surface point is taken to lie at z = 0.
    return Vector(m_sun.x - x, m_sun.y - y, m_sun.z);
}

Vector Trace::toCamera(double x, double y) const
{
    return Vector(m_camera.x - x, m_camera.y - y, m_camera.z);
}

Vector Trace::reflect(Vector& v, Vector& n)
{
    Vector a = v;
    a.normalize();
    // This equals (a.n)n - a, the reversed part of the view that lies along the surface; its
    // length is the sine of the angle between view and normal.
    Vector w = a.cross(n).cross(n);
    const double t = w.norm();
    // Rounding can push t a hair past 1 for a view along the surface.
    const double along = std::sqrt(std::max(0.0, 1 - t * t));
    Vector result = n;
    return result.scale(along).add(w.scale(t));
}

void Trace::doTrace(double ambient)
{
    if (!m_heightImage || !m_output || !m_colour)
        return;
    const bool heightAlpha = m_heightImage->hasAlphaChannel();
    // The smallest size of the three images keeps the pixel reads and writes in range.
    const int w = std::min({m_width, m_output->width(), m_colour->width()});
    const int h = std::min({m_height, m_output->height(), m_colour->height()});
    // A bright colour times a brightness above 1 saturates instead of wrapping
    // round to a dark value.
    auto channel = [](int value, double m) { return std::clamp(static_cast<int>(value * m), 0, 255); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double ox = (x - (m_width + 1) / 2) * m_pixelSize;
            const double oy = (y - (m_height + 1) / 2) * m_pixelSize;
            Vector view = toCamera(ox, oy);
            Vector n = normal(x, y);
            const Vector r = reflect(view, n);
            Vector sun = toSun(ox, oy);
            sun.normalize();
            const double g = r.dot(sun);
            const double c = g <= 0 ? g : 0;
            // With ambient 0.25, g = -0.5 gives 0.25 + 0.5 * 0.75 = 0.625; g of 0 or more leaves
            // 0.25.
            const double m = ambient - c * (1 - ambient);
            const QRgb colour = m_colour->pixel(x, y);
            const QRgb heightPixel = m_heightImage->pixel(x, y);
            int alpha = 255;
            if (heightAlpha)
                alpha = qAlpha(heightPixel);
            else if (qRed(heightPixel) + qGreen(heightPixel) + qBlue(heightPixel) == 0)
                alpha = 0;
            m_output->setPixel(x, y,
                               qRgba(channel(qRed(colour), m), channel(qGreen(colour), m),
                                     channel(qBlue(colour), m), alpha));
        }
    }
}
