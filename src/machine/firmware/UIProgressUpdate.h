// Supplies the lines of a progress display, asked at the period the display
// was started with.
#pragma once

class UIProgressUpdate {
public:
    virtual ~UIProgressUpdate() = default;
    virtual void _updateProgress(const char*& line1, const char*& line2, const char*& line3) = 0;
};
