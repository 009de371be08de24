/*
 * Holds a cutting plane as one height, planeZ, between lowerLimit and upperLimit, and keeps the
 * page's widgets in step with it. Each input slot turns its widget's value into a wanted height in
 * design units; updatePlane then applies the limits, refreshes the widgets and emits newPlaneZ.
 * The entries show distances in output units, so text is divided by conversion on the way in and
 * multiplied on the way out. setupController has to run before the slots that read a widget, and
 * setUnits before setConversionFactor, which depends on the units label.
 */
#include "slicer/SliceController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

SliceController::SliceController(QObject* parent, const char* name) : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

SliceController::~SliceController() = default;

void SliceController::setupController(QAbstractButton* toFront, QAbstractButton* front, QLineEdit* frontEdit,
                                      QAbstractButton* toBack, QAbstractButton* back, QLineEdit* backEdit,
                                      QAbstractButton* center, QSlider* slider, QRadioButton* section,
                                      QRadioButton* slice, QCheckBox* showPlane, QButtonGroup* group,
                                      QLineEdit* defaultEdit, QAbstractButton* defaultButton,
                                      QAbstractButton* editDefault, QLabel* unitsLabel)
{
    m_toFront = toFront;
    m_front = front;
    m_frontEdit = frontEdit;
    m_toBack = toBack;
    m_back = back;
    m_backEdit = backEdit;
    m_center = center;
    m_slider = slider;
    m_section = section;
    m_slice = slice;
    m_showPlane = showPlane;
    m_group = group;
    m_defaultEdit = defaultEdit;
    m_defaultButton = defaultButton;
    m_editDefault = editDefault;
    m_unitsLabel = unitsLabel;

    // Set before the connections below, so that the starting value does not move the plane.
    m_slider->setRange(0, 2000);
    m_slider->setValue(1000);
    m_frontEdit->setText(QString::number(0, 'g', 6));
    m_backEdit->setText(QString::number(0, 'g', 6));
    m_defaultEdit->setText(QString::number(defaultDepth, 'g', 6));
    m_frontEdit->installEventFilter(this);
    m_backEdit->installEventFilter(this);
    m_defaultEdit->installEventFilter(this);
    m_defaultEdit->show();
    m_defaultButton->hide();
    m_editDefault->hide();

    connect(m_slider, &QSlider::valueChanged, this, &SliceController::setSlide);
    connect(m_frontEdit, &QLineEdit::returnPressed, this, &SliceController::setFront);
    connect(m_backEdit, &QLineEdit::returnPressed, this, &SliceController::setBack);
    connect(m_toFront, &QAbstractButton::clicked, this, &SliceController::setLeft);
    connect(m_toBack, &QAbstractButton::clicked, this, &SliceController::setRight);
    connect(m_front, &QAbstractButton::clicked, this, &SliceController::setEdgeFront);
    connect(m_back, &QAbstractButton::clicked, this, &SliceController::setEdgeBack);
    connect(m_center, &QAbstractButton::clicked, this, &SliceController::setCenter);
    connect(m_defaultButton, &QAbstractButton::clicked, this, &SliceController::setDefault);
    connect(m_editDefault, &QAbstractButton::toggled, this, &SliceController::defaultEditToggle);
    // clicked carries the button's checked state. The overload without arguments drops it: a click
    // on m_slice sends true, which setSection(bool) would take as section mode.
    connect(m_section, &QAbstractButton::clicked, this, qOverload<>(&SliceController::setSection));
    connect(m_slice, &QAbstractButton::clicked, this, qOverload<>(&SliceController::setSection));
}

// x is a slider position when mode is InputSlider and a height in design units otherwise. A limit
// that steps in sets mode to InputDirect, so that the widget the input came from is corrected as
// well; otherwise that widget is left alone.
void SliceController::updatePlane(double x, SliceController::InputMode mode)
{
    // Setting the slider below must not come back here as a slider move.
    if (m_slider)
        disconnect(m_slider, &QSlider::valueChanged, this, &SliceController::setSlide);
    const int sMin = m_slider ? m_slider->minimum() : 0;
    const int sMax = m_slider ? m_slider->maximum() : 0;
    const double range = upperLimit - lowerLimit;
    const double sRange = double(sMax) - double(sMin);

    // The slider's minimum is the top of the piece, its maximum the bottom.
    double v = x;
    // With limits 0 and 4, slider position 500 gives 4 - 500 / 2000 * 4 = 3.
    if (mode == InputSlider)
        v = sRange != 0 ? upperLimit - (x - sMin) / sRange * range : upperLimit;

    if (carMode) {
        // Each side of the dragster's cut is at most one inch thick.
        const double inch = getConversionFactor(QStringLiteral("inches"), designUnits);
        // A piece over two inches high cannot meet both bounds, and the wanted height becomes 0,
        // still subject to the checks below. Otherwise limits of 0 and 1.5 inches allow 0.5 to 1.
        if (upperLimit - inch > lowerLimit + inch) {
            v = 0;
            mode = InputDirect;
        } else {
            if (v > lowerLimit + inch) {
                v = lowerLimit + inch;
                mode = InputDirect;
            }
            if (upperLimit - inch > v) {
                v = upperLimit - inch;
                mode = InputDirect;
            }
        }
    }

    // A slice is never thicker than the default depth.
    if (!sectionMode && upperLimit - defaultDepth > v) {
        v = upperLimit - defaultDepth;
        mode = InputDirect;
    }

    if (lowerLimit <= v && v <= upperLimit) {
        planeZ = v;
    } else {
        if (v < lowerLimit)
            planeZ = lowerLimit;
        else if (v > upperLimit)
            planeZ = upperLimit;
        // Not a number: the plane stays where it was.
        mode = InputDirect;
    }

    const double front = (upperLimit - planeZ) * conversion;
    const double back = (planeZ - lowerLimit) * conversion;
    // The entry the user typed in keeps the text as typed.
    if (m_frontEdit && mode != InputFront)
        m_frontEdit->setText(QString::number(front, 'f', 4));
    if (m_backEdit && mode != InputBack)
        m_backEdit->setText(QString::number(back, 'f', 4));

    if (m_slider && mode != InputSlider) {
        // A piece with no height along the cut has no slider scale: the slider
        // rests at its minimum (the top) instead of dividing by zero.
        int position = sMin;
        if (range != 0) {
            // The inverse of the slider formula above: height 3 between 0 and 4 gives 1 / 4 * 2000
            // = 500. Rounding touches the slider alone; planeZ stays exact, so nudges smaller than
            // a slider step still add up.
            const double p = (upperLimit - planeZ) / range * sRange + sMin;
            if (std::isfinite(p))
                position = int(std::lround(p));
        }
        m_slider->setValue(position);
    }

    if (m_slider)
        connect(m_slider, &QSlider::valueChanged, this, &SliceController::setSlide, Qt::UniqueConnection);
    // Sent even when the height is unchanged, with all three values in design units, unlike the
    // entries.
    emit newPlaneZ(planeZ, upperLimit - planeZ, planeZ - lowerLimit);
}

void SliceController::setSlide()
{
    updatePlane(m_slider->value(), InputSlider);
}

void SliceController::setFront()
{
    updatePlane(upperLimit - m_frontEdit->text().toDouble() / conversion, InputFront);
}

void SliceController::setBack()
{
    updatePlane(lowerLimit + m_backEdit->text().toDouble() / conversion, InputBack);
}

// The zero is written first because setFront reads the entry, and updatePlane does not rewrite it
// unless a limit steps in.
void SliceController::setEdgeFront()
{
    m_frontEdit->setText(QString::number(0, 'g', 6));
    setFront();
}

void SliceController::setEdgeBack()
{
    m_backEdit->setText(QString::number(0, 'g', 6));
    setBack();
}

void SliceController::setLeft()
{
    updatePlane(planeZ + nudgeStep / conversion, InputNudgeFront);
}

void SliceController::setRight()
{
    updatePlane(planeZ - nudgeStep / conversion, InputNudgeBack);
}

void SliceController::setCenter()
{
    updatePlane(lowerLimit + (upperLimit - lowerLimit) * 0.5, InputCenter);
}

void SliceController::setDefault()
{
    const QString text = QString::number(defaultDepth * conversion, 'f', 2);
    if (m_defaultEdit)
        m_defaultEdit->setText(text);
    if (m_defaultButton)
        m_defaultButton->setText(text);
    updatePlane(upperLimit - defaultDepth, InputDefault);
}

void SliceController::setDefaultPlane(double depth)
{
    defaultDepth = depth;
    setDefault();
}

// Reads the typed depth before setDefault overwrites the field. Unchecking m_editDefault emits
// toggled only if it was checked, and defaultEditToggle then swaps the entry for the button.
void SliceController::newDefault()
{
    defaultDepth = m_defaultEdit->text().toDouble() / conversion;
    if (m_editDefault)
        m_editDefault->setChecked(false);
    setDefault();
}

void SliceController::defaultEditToggle(bool on)
{
    if (on) {
        m_defaultButton->hide();
        m_defaultEdit->show();
    } else {
        m_defaultEdit->hide();
        m_defaultButton->show();
    }
}

// Runs on a click of either radio button: a section starts at half height, a slice at the default
// depth. sectionMode is set first because updatePlane decides by it whether the slice limit
// applies.
void SliceController::setSection()
{
    if (m_section && m_section->isChecked()) {
        sectionMode = true;
        updatePlane(lowerLimit + (upperLimit - lowerLimit) * 0.5, InputCenter);
    } else {
        sectionMode = false;
        setDefault();
    }
}

// Sets the mode without moving the plane, as setChecked does not emit clicked. It checks the other
// button instead of unchecking one, since an exclusive group keeps its checked button on.
void SliceController::setSection(bool on)
{
    sectionMode = on;
    if (on && m_section)
        m_section->setChecked(true);
    else if (!on && m_slice)
        m_slice->setChecked(true);
}

void SliceController::setUnits(const QString& design, const QString& output)
{
    designUnits = design;
    outputUnits = output;
    if (m_unitsLabel)
        m_unitsLabel->setText(output);
}

// Matches lower-case first letters only; an empty name becomes a null character and falls through
// to 1.
double SliceController::getConversionFactor(const QString& from, const QString& to) const
{
    if (from == to)
        return 1.0;
    const QChar f = from.isEmpty() ? QChar() : from.at(0);
    const QChar t = to.isEmpty() ? QChar() : to.at(0);
    if (f == u'i') {
        if (t == u'c')
            return 2.54;
        if (t == u'm')
            return 25.4;
    } else if (f == u'c') {
        if (t == u'i')
            return 1.0 / 2.54;
        if (t == u'm')
            return 10.0;
    } else if (f == u'm') {
        if (t == u'i')
            return 1.0 / 25.4;
        if (t == u'c')
            return 0.1;
    }
    return 1.0;
}

double SliceController::getConversion() const
{
    return getConversionFactor(m_unitsLabel ? m_unitsLabel->text() : outputUnits, QStringLiteral("inches"));
}

// The nudge step follows the units on the label, so the label must be current: for millimetres the
// step is 0.0002 * 25.4 = 0.00508.
void SliceController::setConversionFactor(double factor)
{
    conversion = factor;
    // 0.0002 inch in output units.
    nudgeStep = 0.0002 / getConversion();
}

// Return and Enter stop here, so the line edit does not emit returnPressed and run setFront or
// setBack a second time. For m_defaultEdit this filter is the path to newDefault.
bool SliceController::eventFilter(QObject* watched, QEvent* event)
{
    const bool isEntry = watched == m_frontEdit || watched == m_backEdit || watched == m_defaultEdit;
    if (isEntry && (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return QObject::eventFilter(watched, event);
        }
        if (watched == m_frontEdit)
            setFront();
        else if (watched == m_backEdit)
            setBack();
        else
            newDefault();
        // Return and Enter are taken; losing focus passes on.
        return event->type() == QEvent::KeyPress;
    }
    return QObject::eventFilter(watched, event);
}
