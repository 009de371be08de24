// The slicing plane of the wizard's Slicing page: one height between the
// piece's lower and upper limit, and the page's slider, front and back
// entries, edge, nudge, centre and default buttons kept in step with it.
#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

class SliceController : public QObject {
    Q_OBJECT
public:
    // The source of a plane change; a limit that moves the plane turns it into InputDirect.
    enum InputMode {
        InputDirect = 0,
        InputSlider = 1,
        InputFront = 2,
        InputBack = 3,
        InputNudgeFront = 4,
        InputNudgeBack = 5,
        InputCenter = 6,
        InputDefault = 7
    };

    explicit SliceController(QObject* parent = nullptr, const char* name = nullptr);
    ~SliceController() override;

    void setupController(QAbstractButton* toFront, QAbstractButton* front, QLineEdit* frontEdit,
                         QAbstractButton* toBack, QAbstractButton* back, QLineEdit* backEdit,
                         QAbstractButton* center, QSlider* slider, QRadioButton* section, QRadioButton* slice,
                         QCheckBox* showPlane, QButtonGroup* group, QLineEdit* defaultEdit,
                         QAbstractButton* defaultButton, QAbstractButton* editDefault, QLabel* unitsLabel);

    // By the first letter of each name (i, c, m); equal names and any other pair give 1.
    double getConversionFactor(const QString& from, const QString& to) const;
    // Output units to inches, read from the units label.
    double getConversion() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Design units to output units.
    double conversion = 1.0;
    QString designUnits;
    QString outputUnits;
    // Heights in design units along the cut direction.
    double planeZ = 0;
    double lowerLimit = 0;
    double upperLimit = 0;
    // Output units: 0.0002 inch in whatever units are shown.
    double nudgeStep = 0.0002;
    // Design units below the top.
    double defaultDepth = 0.75;
    bool sectionMode = false;
    bool carMode = false;

signals:
    void newPlaneZ(double height, double fromTop, double fromBottom);

public slots:
    void setSlide();
    void setFront();
    void setBack();
    void setEdgeFront();
    void setEdgeBack();
    void setLeft();
    void setRight();
    void setCenter();
    void setDefault();
    void setDefaultPlane(double depth);
    void newDefault();
    void defaultEditToggle(bool on);
    void setSection();
    void setSection(bool on);
    void setUnits(const QString& design, const QString& output);
    void setConversionFactor(double factor);
    // The one place the plane moves: limits, widgets, then newPlaneZ.
    void updatePlane(double x, SliceController::InputMode mode);

private:
    QAbstractButton* m_toFront = nullptr;
    QAbstractButton* m_front = nullptr;
    QLineEdit* m_frontEdit = nullptr;
    QAbstractButton* m_toBack = nullptr;
    QAbstractButton* m_back = nullptr;
    QLineEdit* m_backEdit = nullptr;
    QAbstractButton* m_center = nullptr;
    QSlider* m_slider = nullptr;
    QRadioButton* m_section = nullptr;
    QRadioButton* m_slice = nullptr;
    QCheckBox* m_showPlane = nullptr;
    QButtonGroup* m_group = nullptr;
    QLineEdit* m_defaultEdit = nullptr;
    QAbstractButton* m_defaultButton = nullptr;
    QAbstractButton* m_editDefault = nullptr;
    QLabel* m_unitsLabel = nullptr;
};
