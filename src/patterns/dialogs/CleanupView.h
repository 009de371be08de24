// The zoomable view of the relief clean-up dialog: the pattern as a grey
// preview with the selection tinted red, wand clicks, zoom and pan.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

class Pattern;
class PatternCleanupDialog;

class CleanupView : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaxPreviewSide = 4096;
    static constexpr double MaxZoom = 64.0;

    explicit CleanupView(QWidget* parent = nullptr);

    void setDialog(PatternCleanupDialog* dialog) { m_dialog = dialog; }
    // Rebuilds the preview; a pattern of another size resets zoom and pan.
    void showPattern(const Pattern& pattern, const QList<unsigned char>& selection);
    void zoomAt(const QPointF& point, double factor);
    void clampPan();

    const QImage& preview() const { return m_image; }
    double zoom() const { return m_zoom; }
    QPointF pan() const { return QPointF(m_panX, m_panY); }
    // Where the pattern is drawn; empty when nothing can be clicked.
    QRectF placement() const;

public slots:
    // Zoom 1 and no pan: the whole pattern.
    void fit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The fitted size of the pattern at zoom 1 (0 x 0 with none shown).
    QSizeF fitted() const;

    PatternCleanupDialog* m_dialog = nullptr;
    QImage m_image;
    int m_w = 0;
    int m_h = 0;
    double m_zoom = 1.0;
    double m_panX = 0;
    double m_panY = 0;
    bool m_panning = false;
    double m_lastX = 0;
    double m_lastY = 0;
    bool m_spaceHeld = false;
};
