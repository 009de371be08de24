// The fence form's picture: the run of pickets with their boards shaded in
// turn, a tree carved across them, and the fence's length under them.
#pragma once

#include <QWidget>

#include "templates/Fence.h"

class QPainter;
class QPointF;

class FencePreview : public QWidget {
    Q_OBJECT
public:
    // Reads `spec` (not owned) at every paint.
    FencePreview(const Fence::Spec* spec, QWidget* parent = nullptr);

    // The most pickets drawn; the label still gives the full count.
    static constexpr int MaxShown = 36;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void drawBranch(QPainter& p, int depth, const QPointF& start, double angle, double length, double leaf);

    const Fence::Spec* m_spec;
};
