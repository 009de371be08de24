// Shades a height image (heights in its red channel) under a sun and a camera,
// colouring the result from a colour image: the quick lit preview of a relief.
#pragma once

#include "curves/Vector.h"

class QImage;

class Trace {
public:
    // The images are not owned; the output must be as large as the height image.
    Trace(QImage* height, QImage* output, QImage* colour, Vector& camera, Vector& sun, double s, double h);

    // (0, 0, 1) on the one-pixel border.
    Vector normal(int x, int y) const;
    Vector toSun(double x, double y) const;
    Vector toCamera(double x, double y) const;
    // The mirror direction of v about the normal n.
    static Vector reflect(Vector& v, Vector& n);
    void doTrace(double ambient);

private:
    int red(int x, int y) const;

    int m_width = 0;
    int m_height = 0;
    QImage* m_heightImage = nullptr;
    QImage* m_output = nullptr;
    QImage* m_colour = nullptr;
    Vector m_camera;
    Vector m_sun;
    double m_pixelSize = 1;
    double m_heightScale = 1;
};
