// The side dock's tab style: square icon-only tabs outlined by a thin frame,
// no focus frame, no extra spacing.
#pragma once

#include <QProxyStyle>

class SquareTabStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of the base style (as QProxyStyle does).
    explicit SquareTabStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
