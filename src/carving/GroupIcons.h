// The list icons of groups and vector groups, drawn once per process from the
// library's own images.
#pragma once

#include <QImage>
#include <QString>

// The named image of the carving resources scaled to 24 x 24 (smoothly, the
// aspect ratio ignored).
QImage loadGroupIcon(const QString& file);
