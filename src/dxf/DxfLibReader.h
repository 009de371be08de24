// The one door to the DXF tokeniser (dxflib): the text goes in as a stream, and each item it
// reports goes to the creator in the reader's own records.
#pragma once

#include <QByteArray>

class DxfCreator;

class DxfLibReader {
public:
    // False when the tokeniser fails or throws (it throws on counts it cannot allocate).
    // The text must have passed DxfPreScan::check.
    static bool read(const QByteArray& text, DxfCreator* creator);
    // The same pass into an adapter that does nothing: the cost of the tokeniser alone.
    static bool readIdle(const QByteArray& text);
};
