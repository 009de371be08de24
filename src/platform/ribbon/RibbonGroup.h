// A titled group of a ribbon page: large buttons take a column of their own,
// small buttons and widgets stack three to a column; the title sits below.
#pragma once

#include <QFont>
#include <QWidget>

class QAction;
class QGridLayout;
class QLabel;
class QToolButton;

class RibbonGroup : public QWidget {
    Q_OBJECT
public:
    // Rows of small items per column.
    static constexpr int rows = 3;

    RibbonGroup(const QString& title, QWidget* parent);

    QString title() const;
    void setTitle(const QString& title);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);
    QLabel* titleLabel() const { return m_title; }

    // A button for the action: large ones show the text under the icon and
    // fill a column, small ones show the text beside the icon.
    QToolButton* addAction(QAction* action, bool large = true,
                           Qt::ToolButtonStyle style = Qt::ToolButtonFollowStyle);
    // A widget in the next small cell (or a column of its own when large).
    void addWidget(QWidget* widget, bool large = false);
    // Places an existing button exactly like addAction does.
    void addButton(QToolButton* button, bool large);
    void addSeparator();
    QGridLayout* grid() const { return m_grid; }

private:
    void place(QWidget* widget, bool large);

    QGridLayout* m_grid;
    QLabel* m_title;
    int m_column = 0; // next free column
    int m_row = 0;    // next free row in the current small column, 0 when none is open
};
