// The status bar's progress bar of background work; it draws its own text in
// a font of its own.
#pragma once

#include <QFont>
#include <QProgressBar>

class MyProgressBar : public QProgressBar {
    Q_OBJECT
public:
    // Range 0 to maximum, visible.
    MyProgressBar(QWidget* parent, int maximum);

    // What the bar writes over itself; empty writes nothing. A new text is
    // painted at once; the text already shown costs no repaint.
    void setOwnText(const QString& text);
    QString ownText() const { return m_text; }

    QFont font;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
