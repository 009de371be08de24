// The pictures of the bit dialogs live in this library's resources; a static
// library registers them only when asked.
#pragma once

class BitDialogResources {
public:
    // Safe to call any number of times.
    static void load();
};
