// What the board view draws of the text tool while its dialog is open: the
// board and face of the text being edited and the outline preview. The text
// dialog implements it and installs itself while it is shown.
#pragma once

class Board;
class Carving;
class SplineData;

class TextPreview {
public:
    virtual ~TextPreview();

    // Not owned; null removes the registration.
    static void setInstance(TextPreview* preview);
    static TextPreview* instance();

    virtual bool isVisible() const = 0;
    virtual Board* board() const = 0;
    virtual int face() const = 0;
    // The text carving being edited, or null.
    virtual Carving* carving() const = 0;
    // The outline preview, or null when it holds nothing.
    virtual const SplineData* outline() const = 0;
};
