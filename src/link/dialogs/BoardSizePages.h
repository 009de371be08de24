// The compile pages about the board's size: a project that needs a longer
// board to stay under the rollers, a board below the minimum size, and a
// project that carves across the board's edge.
#pragma once

#include <QDialog>

class QLabel;

class KeepUnderRollersDialog : public QDialog {
    Q_OBJECT

public:
    explicit KeepUnderRollersDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    void setProjectSize(double length, double width, double depth, double newLength);
    // Whether the user took the new board size.
    bool keepUnderRollers() const { return keep; }

public slots:
    void on_yesPushButton_clicked();
    void on_noPushButton_clicked();
    void on_helpPushButton_clicked();

private:
    QLabel* oldProjectSizeLabel = nullptr;
    QLabel* newProjectSizeLabel = nullptr;
    bool keep = false;
};

class MarginRequiredDialog : public QDialog {
    Q_OBJECT

public:
    explicit MarginRequiredDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    void setProjectSize(double length, double width, double depth);
    // Whether the user took the minimum size; both buttons close with 1.
    bool accepted() const { return took; }

public slots:
    void on_yesPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_helpPushButton_clicked();

private:
    QLabel* minimumSizeLabel = nullptr;
    bool took = false;
};

class NeedJigDialog : public QDialog {
    Q_OBJECT

public:
    explicit NeedJigDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

public slots:
    void on_okPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_helpPushButton_clicked();
};

// "Length: L x Width: W x Depth: D", each with up to 6 significant digits.
QString boardSizeText(double length, double width, double depth);
