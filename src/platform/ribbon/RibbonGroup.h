// A titled group of a ribbon page: large buttons take a column of their own,
// small buttons and widgets stack three to a column; the title sits below.
// Where the page is too narrow, the group first takes compact buttons, then
// collapses into one button that opens its content below it.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RibbonButton;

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
    // The least width the group takes for its title's sake, while the title
    // shows (not when collapsed). It only widens the group: the buttons keep
    // their own widths (an explicit minimum width would let the layout
    // squeeze them and cut their labels).
    void setTitleWidth(int width);
    int titleWidth() const { return m_titleWidth; }

    // Compact: the group's ribbon buttons take small icons and two-line labels.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // Collapsed: one button, named by the title, opens the content in a popup;
    // a group of a single command button runs that command at once instead.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    RibbonButton* collapsedButton() const { return m_collapsedButton; }
    // The popup the collapsed group's content sits in (null until collapsed once).
    QFrame* popup() const { return m_popup; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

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
    // The widget the group's content sits in (in the popup while collapsed).
    QWidget* body() const { return m_body; }

private:
    void place(QWidget* widget, bool large);

    void showPopup();
    // The group's one command button when it holds nothing else to use
    // (no second button, no field, no menu); else null.
    QToolButton* soleButton() const;

    // Where a restacked grid's buttons sat before the group went compact.
    struct FullCell {
        QWidget* widget;
        int row, column, rowSpan, columnSpan;
        Qt::Alignment alignment;
    };
    QHash<QGridLayout*, QList<FullCell>> m_fullCells;

    QVBoxLayout* m_stack;
    QWidget* m_body;
    QGridLayout* m_grid;
    QLabel* m_title;
    RibbonButton* m_collapsedButton;
    QFrame* m_popup = nullptr;
    bool m_compact = false;
    bool m_collapsed = false;
    int m_column = 0; // next free column
    int m_row = 0;    // next free row in the current small column, 0 when none is open
    int m_titleWidth = 0;
};
