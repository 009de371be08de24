// A small modal month calendar that opens at a screen point and returns a
// date; the pattern library edits its date fields with it.
#pragma once

#include <QDate>
#include <QDialog>
#include <QFont>

class PopupCalendar : public QDialog {
    Q_OBJECT
public:
    PopupCalendar(const QDate& date, const QPoint& point, QWidget* parent, const char* name);

    // The chosen date, or the given one when the user cancels.
    static QDate getDate(QWidget* parent, const QDate& date, const QPoint& point);

    void setDay(const QDate& date);
    QDate date() const { return m_date; }
    QSize sizeHint() const override;
    // The first cell: the Sunday on or before the first of the month.
    QDate firstCell() const;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont m_font;
    QDate m_date;
    QDate m_start;
};
