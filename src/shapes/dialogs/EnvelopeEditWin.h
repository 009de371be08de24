// The envelope editor's view: the envelope board flat from above, edited
// with the board editor's tools (corner drags, side forms, new vertices),
// with the bent source outline drawn dashed over it. It opens no context
// menu of its own and keeps the envelope's corners.
#pragma once

#include "shapes/dialogs/EditWin2d.h"

class EnvelopeEditWidget;

class EnvelopeEditWin : public EditWin2d {
    Q_OBJECT
public:
    // Builds the view in the area and installs itself as its own event filter.
    EnvelopeEditWin(ViewArea* area, EnvelopeEditWidget* panel, const char* name = nullptr,
                    Qt::WindowFlags flags = {});

    // A resize resets the area's zoom and pan; a context menu is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setShown(bool shown) override;
    bool vertexRequired(const Vertex* v) const override;
    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;

    // Whether the last drawing drew the bent outline.
    bool drewOutline() const { return outlineDrawn; }

private:
    EnvelopeEditWidget* panel = nullptr;
    bool outlineDrawn = false;
};
