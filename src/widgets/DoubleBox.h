// An integer spin box that shows its value multiplied by a scale factor.
#pragma once

#include <QSpinBox>

// Stores a plain integer and applies the factor only in the displayed text and in dblValueChanged.
// Range, step and value() therefore count unscaled units: with factor 0.01, a step of 5 moves the
// display by 0.05.
class DoubleBox : public QSpinBox {
    Q_OBJECT
public:
    DoubleBox(int min, int max, int step, QWidget* parent, const char* name);
    DoubleBox(QWidget* parent, const char* name);

    void init(int min, int max, int step);
    void setScalar(double scalar);
    double getScalar() const { return m_scalar; }
    void setPlaces(int places) { m_places = places; }
    int getPlaces() const { return m_places; }

    QString mapValueToText(int value) const;
    int mapTextToValue(bool* ok) const;

signals:
    void dblValueChanged(double value);

public slots:
    void intValueChanged(int value);

protected:
    QString textFromValue(int value) const override { return mapValueToText(value); }
    int valueFromText(const QString&) const override
    {
        bool ok = false;
        return mapTextToValue(&ok);
    }

private:
    // Changed through setScalar, which also refreshes the text; setPlaces only stores its number.
    double m_scalar = 1.0;
    int m_places = 3;
};
