// The pictures of the DXF workspace's dialogs live in this library's
// resources; a static library registers them only when asked.
#pragma once

class DxfDialogResources {
public:
    // Safe to call any number of times.
    static void load();
};
