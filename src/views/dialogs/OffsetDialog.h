// The modal "Copy Array" dialog: turns a carving into a grid or a ring of
// copies, announcing the offsets of all copies while the user edits so that
// the board can preview them.
#pragma once

#include "views/dialogs/VOffsetDialog.h"

#include <QList>

class Board;

class OffsetDialog : public VOffsetDialog {
    Q_OBJECT
public:
    // One copy's offset from the carving itself, in board units.
    struct CopyInfo {
        int x = 0;
        int y = 0;
        bool operator==(const CopyInfo& o) const { return x == o.x && y == o.y; }
    };

    OffsetDialog(Board* board, QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // Board units per entered unit; the first two values are not used.
    void setPreviewSize(int, int, int unitsPerInch);
    double previewScale() const { return m_scale; }
    // Raises (never lowers) the spacings and the circle diameter so that
    // copies of an object of that size do not overlap.
    void addPreviewObject(int x, int y, int width, int height);
    void setParams(int hCount, int vCount, double hSpacing, double vSpacing, double vIndent, bool alternating,
                   bool hReverse, bool vReverse, int cCount, double cDiameter, double cIndent);

    int hCopies() const;
    int vCopies() const;
    int cCopies() const;
    double hSpacing() const;
    double vSpacing() const;
    double vIndent() const;
    bool vIndentAlt() const;
    bool hReverse() const;
    bool vReverse() const;
    double cDiameter() const;
    double cIndent() const;

    // The offsets of the copies (not the carving itself); empty when any
    // would lie beyond the range of board coordinates.
    QList<CopyInfo> copyList() const;

signals:
    void paramsChanged(QList<OffsetDialog::CopyInfo> copies);

public slots:
    void linearChecked();
    void circleChecked();
    void activate();
    void drawPreview();
    void help();

private:
    bool offsets(QList<CopyInfo>* out) const;

    double m_scale = 10;
};
