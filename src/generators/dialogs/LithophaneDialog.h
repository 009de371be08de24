// The "Make a Lithophane" dialog: a picture from a file, the pattern library,
// the clipboard or a drop, on a flat panel of a standard or custom size or a
// panel around a cylinder, with a border, a contrast, a machine and its
// resolution; the picture is placed on the material in the preview, cropped
// to the part on the material, and the board built on "Create" is held until
// the caller takes it.
#pragma once

#include "generators/dialogs/PictureDropDialog.h"
#include "generators/dialogs/Segments.h"
#include "patterns/Pattern.h"

#include <QList>
#include <QString>

class Board;
class LithophanePreview;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSlider;
class QToolButton;
class QWidget;

class LithophaneDialog : public PictureDropDialog {
    Q_OBJECT
public:
    explicit LithophaneDialog(QWidget* parent = nullptr);
    ~LithophaneDialog() override;

    // The built board, now the caller's; null when none was built.
    Board* takeBoard();
    // The board held until it is taken (the dialog's own).
    const Board* heldBoard() const { return m_board; }
    bool isRotary() const;
    double rotaryDiameterIn() const;
    QString machineTarget() const;
    double materialWidthIn() const;
    double materialHeightIn() const;

    // A picture becomes the relief to carve; false, with the status line
    // set, when it cannot.
    bool loadImage(const QImage& image, const QString& name) override;
    bool loadImageFile(const QString& path) override;
    // A library pattern with heights is used as it is.
    void usePattern(const Pattern& pattern, const QString& name);

    // The controls, for the embedding host and the tests.
    LithophanePreview* preview() const { return m_preview; }
    QLabel* messageLine() const { return m_message; }
    QLabel* statusLine() const { return m_hint; }
    QLabel* unrollNote() const { return m_unroll; }
    QComboBox* sizeList() const { return m_sizeList; }
    QComboBox* machineList() const { return m_machine; }
    QComboBox* resolutionList() const { return m_resolution; }
    QComboBox* diameterList() const { return m_diameter; }
    QDoubleSpinBox* customWidthBox() const { return m_customWidth; }
    QDoubleSpinBox* customHeightBox() const { return m_customHeight; }
    QDoubleSpinBox* lengthBox() const { return m_length; }
    QDoubleSpinBox* borderBox() const { return m_border; }
    QSlider* contrastSlider() const { return m_contrast; }
    const QList<QToolButton*>& shapeSegments() const { return m_shapes.buttons; }
    const QList<QToolButton*>& orientationSegments() const { return m_orientations.buttons; }
    const QList<QToolButton*>& sizeSegments() const { return m_sizes.buttons; }
    const Pattern& shownPicture() const { return m_shown; }
    // The resolution the user picked, as `activated` stores it.
    void pickResolution(int index);

public slots:
    void pickLibraryPattern();
    void customEdited();
    void sizeChanged();
    void shapeChanged();
    void machineChanged();
    void contrastChanged(int value);
    void resetContrast();
    void createPressed();

private:
    void updateEnabled();
    void refresh();
    void syncSegments();
    void setPhoto(const Pattern& picture, const QString& name);
    void applyContrast(bool newPicture);
    bool hasPicture() const;

    Pattern m_source;
    Pattern m_shown;
    QString m_pictureName;
    Board* m_board = nullptr;
    bool m_updating = false;
    int m_chosenResolution = 0;

    LithophanePreview* m_preview = nullptr;
    QWidget* m_sizePanel = nullptr;
    QWidget* m_cylinderPanel = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_unroll = nullptr;
    QRadioButton* m_flat = nullptr;
    QRadioButton* m_cylinder = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QComboBox* m_sizeList = nullptr;
    QComboBox* m_diameter = nullptr;
    QComboBox* m_machine = nullptr;
    QComboBox* m_resolution = nullptr;
    QDoubleSpinBox* m_customWidth = nullptr;
    QDoubleSpinBox* m_customHeight = nullptr;
    QDoubleSpinBox* m_length = nullptr;
    QDoubleSpinBox* m_border = nullptr;
    QSlider* m_contrast = nullptr;
    Segments::Row m_shapes;
    Segments::Row m_orientations;
    Segments::Row m_sizes;
};
