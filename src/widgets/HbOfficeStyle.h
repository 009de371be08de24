// The program's application style: Qt's Fusion style in a light or a dark
// shade with the program's accent colour on focus, selection and default
// buttons. The application entry's own style derives from it.
#pragma once

#include <QColor>
#include <QProxyStyle>

class HbOfficeStyle : public QProxyStyle {
    Q_OBJECT
public:
    enum Theme { Light = 1, Dark = 2 };

    HbOfficeStyle();

    // 1 light, 2 dark; other values read as light.
    void setTheme(int theme);
    int theme() const { return m_theme; }
    void setAccentColor(const QColor& color);
    QColor accentColor() const { return m_accent; }

    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    int m_theme = Light;
    QColor m_accent{0x2E, 0x75, 0xB6};
};
