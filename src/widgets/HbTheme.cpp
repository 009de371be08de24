// The light and dark appearance of the application.
#include "widgets/HbTheme.h"

#include "core/TykSettings.h"
#include "widgets/HbOfficeStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace {

// Only apply() changes the mode, so this reads light until the first apply, whatever the settings
// hold.
HbTheme::Mode s_mode = HbTheme::Light;
// While null, apply() keeps the current style and changes only palette and style sheets.
HbTheme::StyleFactory s_factory = nullptr;
std::function<void()> s_onApply;

const QString ThemeKey = QStringLiteral("ui/themeMode");

void repolish(QWidget* w)
{
    // The style must undo its earlier set-up of the widget before it polishes it anew. Parents are
    // done before their children.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
    for (QObject* child : w->children()) {
        // Layouts, actions and other children that are not widgets have nothing to polish.
        if (child->isWidgetType())
            repolish(static_cast<QWidget*>(child));
    }
}

} // namespace

const char* const HbTheme::accentColor = "#2E75B6";

void HbTheme::setStyleFactory(StyleFactory factory)
{
    s_factory = factory;
}

void HbTheme::setOnApply(std::function<void()> callback)
{
    s_onApply = std::move(callback);
}

QString HbTheme::outlineColor()
{
    return s_mode == Dark ? QStringLiteral("#414042") : QStringLiteral("#94B3CF");
}

QString HbTheme::fieldBg()
{
    return s_mode == Dark ? QStringLiteral("#252626") : QStringLiteral("#FFFFFF");
}

QString HbTheme::fieldText()
{
    return s_mode == Dark ? QStringLiteral("#E6E6E6") : QStringLiteral("#1A1A1A");
}

HbTheme::Mode HbTheme::currentMode()
{
    return s_mode;
}

HbTheme::Mode HbTheme::savedMode()
{
    TykSettings settings(QStringLiteral("Board Editor"));
    // A missing or non-numeric value reads as 0 and so gives light.
    return settings.value(ThemeKey, 0).toInt() == 1 ? Dark : Light;
}

void HbTheme::saveMode(Mode mode)
{
    TykSettings settings(QStringLiteral("Board Editor"));
    settings.setValue(ThemeKey, int(mode));
}

QPalette HbTheme::palette(Mode mode, const QPalette& base)
{
    // Works from its arguments alone and not from the current mode, so it can build the palette of
    // either mode at any time.
    QPalette p = base;
    const bool dark = mode == Dark;
    const auto set = [&p](QPalette::ColorRole role, const char* colour) {
        // Writes the disabled group too, which is why the disabled text colours are set last.
        p.setColor(QPalette::All, role, QColor(QLatin1String(colour)));
    };
    set(QPalette::Window, dark ? "#5D5D5C" : "#E2EDF7");
    set(QPalette::Button, dark ? "#5D5D5C" : "#C2D8F0");
    set(QPalette::Base, dark ? "#252626" : "#FFFFFF");
    set(QPalette::AlternateBase, dark ? "#303131" : "#E2EDF7");
    const char* text = dark ? "#E6E6E6" : "#1A1A1A";
    set(QPalette::WindowText, text);
    set(QPalette::ButtonText, text);
    set(QPalette::Text, text);
    set(QPalette::ToolTipBase, dark ? "#252626" : "#FFFFFF");
    set(QPalette::ToolTipText, text);
    // In light mode these three roles keep the colours of the base palette.
    if (dark) {
        set(QPalette::Light, "#5D5D5C");
        set(QPalette::Mid, "#414042");
        set(QPalette::Dark, "#1A1A1A");
    }
    set(QPalette::Highlight, accentColor);
    set(QPalette::HighlightedText, "#FFFFFF");
    set(QPalette::PlaceholderText, dark ? "#B4B4B4" : "#707070");
    // Must come after the calls above, which would overwrite it with the normal text colour.
    const QColor disabled(QLatin1String(dark ? "#ADADAD" : "#767676"));
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

void HbTheme::apply(Mode mode)
{
    // Set before the callback runs, because outlineColor(), fieldBg() and fieldText() answer for
    // this mode.
    s_mode = mode;
    if (s_factory) {
        // A new object is needed at each apply, since setStyle() deletes the style it replaces.
        // The style goes in before the palette, which is built on its standard palette.
        HbOfficeStyle* style = s_factory();
        style->setTheme(mode == Dark ? HbOfficeStyle::Dark : HbOfficeStyle::Light);
        style->setAccentColor(QColor(QLatin1String(accentColor)));
        QApplication::setStyle(style); // the application owns it from here
    }
    // Roles the table leaves open keep the style's own colours.
    QApplication::setPalette(palette(mode, QApplication::style()->standardPalette()));
    qApp->setStyleSheet(QString());
    // Hidden windows are included, so they show the new look when opened later.
    for (QWidget* w : QApplication::topLevelWidgets())
        repolish(w);
    // Runs once style and palette are in place, so that style sheets built in it use the new
    // colours and are not cleared by the reset above.
    if (s_onApply)
        s_onApply();
    saveMode(mode);
}

void HbTheme::toggle()
{
    // Goes through apply(), so a toggle is saved as well.
    apply(s_mode == Dark ? Light : Dark);
}
