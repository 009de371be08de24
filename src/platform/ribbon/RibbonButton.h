// A ribbon button shows its whole label: under the icon a long label takes
// two lines, broken at the space that makes the wider line narrowest; it is
// never elided, so the button is never narrower than its label.
#pragma once

#include <QToolButton>

class QFontMetrics;

class RibbonButton : public QToolButton {
    Q_OBJECT
public:
    explicit RibbonButton(QWidget* parent = nullptr);

    // The text as drawn: the label, broken onto two lines where it is long.
    QString shownText() const;
    // A compact button is a small one: a 16 px icon with the label on one
    // line beside it, what a crowded group shrinks to before a label is cut.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    // The label broken onto two lines when it is wider than `lineWidth`
    // pixels and has a space to break at; else the label as it is.
    static QString wrapped(const QString& label, const QFontMetrics& metrics, int lineWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize m_fullIconSize;
    Qt::ToolButtonStyle m_fullStyle = Qt::ToolButtonTextUnderIcon;
    bool m_compact = false;
};
