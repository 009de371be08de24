// Where the user divides a project too wide for the machine into boards: one
// row per board with the material width the user has, the row that takes
// the remainder ("Calculated"), and what design and support each board
// carries as the board works it out. Every edit is written straight into the
// board's tiling settings.
#pragma once

#include <QPointer>
#include <QWidget>

class Board;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TilingPanel : public QWidget {
    Q_OBJECT
public:
    // `compact` is the form of the new-project dialog.
    TilingPanel(Board* board, QWidget* parent, bool compact);

    // Binds the panel to a board; `resplit` divides it afresh instead of
    // loading its stored division. The panel never owns the board.
    void setBoard(Board* board, bool resplit);
    Board* board() const { return m_board; }

    // Board units per display unit (inch or centimetre); 1 without a board.
    double displayUpi() const;
    double machineMax() const;
    double minSupport() const;
    double standardBoard() const;
    double usableWidth() const;

    void addRow(double units);
    void loadRows();
    void autoSplit();

    QTableWidget* table() const { return m_table; }
    QLineEdit* supportEdit() const { return m_support; }
    QCheckBox* cutOffBox() const { return m_cutOff; }
    QCheckBox* boardLinesBox() const { return m_boardLines; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

public slots:
    void refresh();

signals:
    void changed();

private:
    void writeRows();
    void addClicked();
    void removeClicked();
    void cellChanged(int row, int column);
    void supportFinished();
    void cutOffToggled(bool on);
    void applyMinimumSupport();
    QString unitLabel() const;
    void invalidateLayout();

    QPointer<Board> m_board;
    bool m_compact = false;
    bool m_updating = false;
    int m_calculatedRow = -1;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_support = nullptr;
    QLabel* m_supportUnit = nullptr;
    QCheckBox* m_cutOff = nullptr;
    QCheckBox* m_boardLines = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};
