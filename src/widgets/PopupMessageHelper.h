// Told when a balloon message is accepted, so that a guided tour can show its
// next balloon.
#pragma once

#include <QString>

class PopupMessageHelper {
public:
    virtual ~PopupMessageHelper() = default;
    // The balloon passes an empty text.
    virtual void advance(const QString& text) = 0;
};
