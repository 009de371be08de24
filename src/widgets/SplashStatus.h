// Start-up checkpoints reported from anywhere (pattern library scan and
// conversion, the account manager) to the start-up window, when there is one.
#pragma once

#include <QString>

enum SplashCheckpointEnum {
    SplashCreatingMainWindow = 0,
    SplashConvertingPatterns = 2,
    SplashScanningPatterns = 3,
    SplashLoginError = 4,
};

class SplashStatus {
public:
    // Nothing without a start-up window. The login error returns it to its
    // login page.
    static void updateCheckpoint(SplashCheckpointEnum checkpoint, unsigned char percent);
    // The progress text of a checkpoint; "Loading..." for one without its own.
    static QString checkpointText(SplashCheckpointEnum checkpoint);
};
