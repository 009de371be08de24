// The program's own widget style over the shared office style: combo-box
// drop-down buttons in the corner, flat tool buttons filled only on hover or
// press, the ribbon's panels, group frames and icon-only buttons, and quicker
// tooltips. Also the process-exit hook that writes the log's last line.
#pragma once

#include "widgets/HbOfficeStyle.h"

#include <QColor>
#include <QRect>
#include <QStyleOption>

class HobbelstaneStyle : public HbOfficeStyle {
public:
    // The ribbon's own elements, beyond Qt's.
    static constexpr PrimitiveElement PE_RibbonBarPanel = PrimitiveElement(PE_CustomBase + 1);
    static constexpr PrimitiveElement PE_RibbonGroupFrame = PrimitiveElement(PE_CustomBase + 2);
    static constexpr PrimitiveElement PE_RibbonGroupPanel = PrimitiveElement(PE_CustomBase + 3);
    static constexpr ComplexControl CC_RibbonIconButton = ComplexControl(CC_CustomBase + 1);
    static constexpr ContentsType CT_RibbonSquareButton = ContentsType(CT_CustomBase + 3);
    static constexpr StyleHint SH_RibbonGroupTitleShadow = StyleHint(SH_CustomBase + 2);
    static constexpr StyleHint SH_RibbonTabShadow = StyleHint(SH_CustomBase + 4);

    // The ribbon's extended options carry this version or more.
    static constexpr int RibbonOptionVersion = 101;

    // A ribbon panel or group frame: the bottom band's height (the group's
    // title strip), whether a frame is drawn, the gap the frame's top edge
    // leaves open, and the frame's top colour (invalid: the palette's Midlight).
    struct PanelOption : QStyleOption {
        PanelOption() : QStyleOption(RibbonOptionVersion) {}
        int bandHeight = 0;
        int frame = 0;
        QRect gapRect;
        QColor frameColor;
    };
    // A ribbon tool button drawn as its icon alone.
    struct ToolButtonOption : QStyleOptionToolButton {
        ToolButtonOption() { version = RibbonOptionVersion; }
    };

    static const QColor Accent; // #2E75B6

    HobbelstaneStyle() = default;

    bool dark() const { return theme() == Dark; }
    QColor toolButtonFill() const;

    using HbOfficeStyle::polish;
    void polish(QWidget* widget) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The theme switch's factory: a new style with the accent colour; the caller
// owns it until it hands it to QApplication::setStyle.
HbOfficeStyle* hobbelstaneStyleFactory();

// Registered with atexit at start-up: writes "shutdown: process exit
// complete" to the log when one is open.
void hobbelstaneExitHook();
