// The fence form: the picket, how many, how many are cut together, a summary
// of the fence and its stock, and the warnings for a run the machine cannot
// cut in one piece or a fence longer than a project holds.
#pragma once

#include "templates/Fence.h"

#include <QDialog>

class Board;
class FencePreview;
class LenSpin;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class FenceDialog : public QDialog {
    Q_OBJECT
public:
    explicit FenceDialog(QWidget* parent = nullptr);
    ~FenceDialog() override;

    // The board the last Create built; the caller owns it. Null before.
    Board* takeBoard();
    const Fence::Spec& spec() const { return m_spec; }

public slots:
    void recalc();
    void create();

private:
    Fence::Spec m_spec;
    Board* m_board = nullptr;
    LenSpin* m_height = nullptr;
    LenSpin* m_width = nullptr;
    LenSpin* m_thickness = nullptr;
    QSpinBox* m_pickets = nullptr;
    QSpinBox* m_perBoard = nullptr;
    QLabel* m_fenceText = nullptr;
    QLabel* m_stockText = nullptr;
    QWidget* m_warning = nullptr;
    QLabel* m_warningTitle = nullptr;
    QLabel* m_warningText = nullptr;
    FencePreview* m_preview = nullptr;
};
