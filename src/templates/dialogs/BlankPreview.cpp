/*
 * Paints the blank from the form's current tab and texts. The tab picks which fields give the
 * length and the side, one scale fits the blank into the widget, and the face or cylinder, the
 * length below it and the turned side label on the right all follow from that rectangle.
 */
#include "templates/dialogs/BlankPreview.h"

#include "templates/dialogs/NewProjectPaint.h"

#include "mainwindow/NewDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>

#include <algorithm>

using namespace NewProjectPaint;

BlankPreview::BlankPreview(NewDialog* form, const QColor& frame, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_frame(frame)
{
}

void BlankPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    background(p, this, m_frame);
    const NewDialog::Form& f = m_form->form();
    const int tab = f.tabWidget->currentIndex();
    const bool flat = tab == NewDialog::BoardTabIndex;
    const bool fourth = tab == NewDialog::FourthAxisTabIndex;
    const QLineEdit* lengthEdit = flat ? f.widthBox : fourth ? f.fourthAxisLengthLineEdit : f.lengthBox;
    const QLineEdit* sideEdit = flat ? f.heightBox : fourth ? f.fourthAxisDiameterLineEdit : f.diameterBox;
    const double A = lengthEdit->text().toDouble();
    const double B = sideEdit->text().toDouble();
    const double T = flat ? f.depthBox->text().toDouble() : 0;
    const QString unit = f.scaleBox->currentText();
    // Written as negations so that NaN fails too; empty or non-numeric text has already become 0.
    if (!(A > 0) || !(B > 0)) {
        p.drawText(rect(), Qt::AlignCenter, tr("Enter a size to see the blank."));
        return;
    }
    const double aw = width() - 110, ah = height() - 110;
    // The thickness counts towards the height because the edge is drawn below the face. A 24 x 12
    // x 1 board in a 590 x 370 widget has 480 x 260 to fill, so the scale is 20, the face 480 x
    // 240 and the edge 20.
    const double s = std::min(aw / A, ah / (B + std::max(T, 0.0)));
    const double w = A * s, h = B * s;
    // A thin board still shows 3 pixels of edge, a thick one at most 40.
    const double e = flat ? std::clamp(T * s, 3.0, 40.0) : 0;
    const double x0 = aw / 2 + 40 - w / 2, y0 = ah / 2 + 40 - (h + e) / 2;
    if (flat) {
        woodFace(p, QRectF(x0, y0, w, h));
        p.fillRect(QRectF(x0, y0 + h + 1, w, e), QColor(0x8A, 0x4E, 0x17));
    } else {
        QLinearGradient lit(x0, y0, x0, y0 + h);
        lit.setColorAt(0, QColor(0x6E, 0x3C, 0x10));
        lit.setColorAt(0.38, QColor(0xD0, 0x92, 0x52));
        lit.setColorAt(0.65, QColor(0xAB, 0x61, 0x1D));
        lit.setColorAt(1, QColor(0x5E, 0x32, 0x0C));
        p.fillRect(QRectF(x0, y0, w, h), lit);
        if (fourth) {
            p.setPen(QPen(QColor(0xD9, 0xD9, 0xD9), 2));
            p.drawLine(QPointF(x0 - 14, y0 + h / 2), QPointF(x0, y0 + h / 2));
            p.drawLine(QPointF(x0 + w, y0 + h / 2), QPointF(x0 + w + 14, y0 + h / 2));
        }
    }
    horizontalDimension(p, x0, x0 + w, y0 + h + e + 18,
                        QStringLiteral("%1 %2").arg(lengthEdit->text().trimmed(), unit));
    const QString side = (flat ? QString() : QStringLiteral("⌀ ")) +
                         QStringLiteral("%1 %2").arg(sideEdit->text().trimmed(), unit);
    // The fourth-axis blank needs more room here, as its axle line runs 14 pixels past the end.
    const double x = x0 + w + (fourth ? 30 : 16);
    const int k = p.fontMetrics().horizontalAdvance(side) + 12;
    const int g = k / 2;
    p.setPen(QPen(captionColour, 1));
    p.drawLine(QPointF(x - 5, y0), QPointF(x + 5, y0));
    p.drawLine(QPointF(x - 5, y0 + h), QPointF(x + 5, y0 + h));
    p.drawLine(QPointF(x, y0), QPointF(x, y0 + h / 2 - g));
    p.drawLine(QPointF(x, y0 + h / 2 + g), QPointF(x, y0 + h));
    p.save();
    // After the turn the x axis points up the screen, so the text width fills the gap left in the
    // upright line.
    p.translate(x, y0 + h / 2);
    p.rotate(-90);
    p.drawText(QRectF(-g, -8, k, 16), Qt::AlignCenter, side);
    p.restore();
}
