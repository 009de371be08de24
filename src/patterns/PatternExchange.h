// The pattern exchange stream written straight from a caller's 16-bit heights,
// for hand-off files made without a Pattern.
#pragma once

#include <QString>

class QDataStream;

// A version 1 exchange stream, unscrambled: width x height values, row-major,
// written from the last row up, with riseUnits (1/128 inch) as the rise.
void toPtr(QDataStream& stream, int width, int height, const short* values, int riseUnits);
// The same stream into a new file; nothing is written when it cannot be opened.
void savePtr(QString path, int width, int height, short* values, int riseUnits);
