// The pictures of the bit dialogs live in this library's resources; a static
// library registers them only when asked.
#pragma once

class BitDialogResources {
public:
    // Safe to call any number of times.
    static void load();

    // How the bit dialogs grey out a field the chosen bit does not use.
    static constexpr const char* DisabledEditStyle = "QLineEdit { background:gray }";
    static constexpr const char* DisabledBoxStyle = "QCheckBox::indicator { background:gray }";
};
