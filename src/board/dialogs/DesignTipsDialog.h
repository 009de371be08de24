// The design tips window: one card per tip of the board's analysis, each
// with an Apply button when the tip can be carried out. Not modal: the user
// keeps editing and presses "Re-check"; every applied tip is one undo step
// labelled with its title. Closes itself when its board goes away.
#pragma once

#include "board/Board.h"
#include "board/DesignTips.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class Board;
class QLabel;
class QVBoxLayout;
class QWidget;

class DesignTipsDialog : public QDialog {
    Q_OBJECT
public:
    DesignTipsDialog(QWidget* parent, Board* board);

    const QList<DesignTip>& currentTips() const { return tips; }
    int appliedCount() const { return applied; }
    QLabel* headerLabel() const { return header; }
    QWidget* listWidget() const { return list; }

public slots:
    void refresh();
    void applyTip(int index);

protected:
    // Asks whether to go on although carvings would stop showing; true for
    // "Change It Anyway".
    virtual bool confirmLoss(const QString& title, const QString& text);

private:
    void reanalyze();
    void rebuild();

    QPointer<Board> board;
    QList<DesignTip> tips;
    QWidget* list = nullptr;
    QVBoxLayout* listLayout = nullptr;
    QLabel* header = nullptr;
    int applied = 0;
};
