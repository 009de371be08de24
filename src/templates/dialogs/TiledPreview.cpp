#include "templates/dialogs/TiledPreview.h"

#include "templates/dialogs/NewProjectPaint.h"

#include "board/Board.h"

#include <QAbstractButton>
#include <QPainter>

#include <algorithm>
#include <vector>

using namespace NewProjectPaint;

TiledPreview::TiledPreview(Board* const* board, const QAbstractButton* rotate, const QColor& frame, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_rotate(rotate)
    , m_frame(frame)
{
}

void TiledPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    background(p, this, m_frame);
    Board* board = m_board ? *m_board : nullptr;
    if (!board || board->faceWidthUnits(0) <= 0 || board->faceHeightUnits(0) <= 0 || board->upm <= 0) {
        p.drawText(rect(), Qt::AlignCenter, tr("Enter a size to see the boards."));
        return;
    }
    const double u = board->upm;
    const bool metric = board->isMetric();
    const QString unit = metric ? tr("cm") : tr("in");
    const double L = board->faceWidthUnits(0) / u, W = board->faceHeightUnits(0) / u;
    const double machineMax = metric ? 39.37 : 15.5;
    const int n = board->tileCount();
    const int m = std::max(n, 1);
    std::vector<double> design(size_t(m), 0), material(size_t(m), 0);
    if (n > 1) {
        for (int i = 0; i < m; ++i) {
            Board::TileLayout layout;
            if (board->tileLayout(i, layout)) {
                design[size_t(i)] = (layout.end - layout.start) / u;
                material[size_t(i)] = layout.stock / u;
            }
        }
    } else {
        design[0] = material[0] = W;
    }

    const bool turned = m_rotate && m_rotate->isChecked();
    double x0, y0, extentW, extentH;
    if (!turned) {
        const double aw = width() - 106, ah = height() - 78;
        const double s = std::min(aw / L, (ah - 6.0 * (m - 1)) / W);
        const double RL = L * s, TH = W * s + 6.0 * (m - 1);
        x0 = aw / 2 + 36 - RL / 2;
        y0 = ah / 2 + 32 - TH / 2;
        double y = y0;
        for (int i = 0; i < m; ++i) {
            const double rowH = std::max(design[size_t(i)] * s, 1.0);
            paintTileBoard(p, QRectF(x0, y, RL, rowH), material[size_t(i)], machineMax);
            p.setPen(captionColour);
            p.drawText(QRectF(x0 + RL + 8, y, 64, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                       compactNumber(material[size_t(i)]));
            y += rowH + 6;
        }
        extentW = RL;
        extentH = TH;
    } else {
        const double aw = width() - 60, ah = height() - 94;
        const double s = std::min(ah / L, (aw - 6.0 * (m - 1)) / W);
        const double CH = L * s, TW = W * s + 6.0 * (m - 1);
        x0 = aw / 2 + 30 - TW / 2;
        y0 = ah / 2 + 32 - CH / 2;
        double x = x0;
        for (int i = 0; i < m; ++i) {
            const double colW = std::max(design[size_t(i)] * s, 1.0);
            paintTileBoard(p, QRectF(x, y0, colW, CH), material[size_t(i)], machineMax);
            p.setPen(captionColour);
            p.drawText(QRectF(x - 10, y0 + CH + 4, colW + 20, 14), Qt::AlignCenter,
                       compactNumber(material[size_t(i)]));
            x += colW + 6;
        }
        extentW = TW;
        extentH = CH + 16;
    }
    const QString boards = n <= 1 ? tr("1 board") : tr("%1 boards").arg(n);
    const QString caption =
        boards + QStringLiteral(" · %1 × %2 %3")
                     .arg(compactNumber(turned ? W : L), compactNumber(turned ? L : W), unit);
    const int k = p.fontMetrics().horizontalAdvance(caption) + 12;
    const double y = y0 + extentH + 20;
    if (k > extentW - 20) {
        p.setPen(captionColour);
        p.drawText(QRectF(x0 + extentW / 2 - k / 2.0, y - 8, k, 16), Qt::AlignCenter, caption);
    } else {
        horizontalDimension(p, x0, x0 + extentW, y, caption);
    }
}
