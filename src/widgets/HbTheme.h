// Switches the whole application between its light and dark appearance and
// remembers the choice; gives the main window the colours of its style sheets.
#pragma once

#include <QString>

#include <functional>

class HbOfficeStyle;
class QPalette;

class HbTheme {
public:
    enum Mode { Light = 0, Dark = 1 };
    using StyleFactory = HbOfficeStyle* (*)();

    // The application's style is made anew by this factory at each apply.
    static void setStyleFactory(StyleFactory factory);
    // Run after each apply (the main window rebuilds its style sheets).
    static void setOnApply(std::function<void()> callback);

    static QString outlineColor();
    static QString fieldBg();
    static QString fieldText();

    static Mode currentMode();
    // Dark when "ui/themeMode" holds 1, else light.
    static Mode savedMode();
    static void saveMode(Mode mode);

    // Style, palette and style sheet for the mode, every widget re-polished,
    // the callback run and the mode saved.
    static void apply(Mode mode);
    static void toggle();

    // The application palette of a mode over a style's own palette.
    static QPalette palette(Mode mode, const QPalette& base);

    static const char* const accentColor;
};
