// The blank the new-board form describes, drawn to scale with its sizes: a
// flat board with its edge, or a rotary or fourth-axis blank as a lit
// cylinder. It reads the form at every paint.
#pragma once

#include <QColor>
#include <QWidget>

class NewDialog;

class BlankPreview : public QWidget {
    Q_OBJECT
public:
    // `form` is not owned; `frame` is the theme's frame colour.
    BlankPreview(NewDialog* form, const QColor& frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NewDialog* m_form;
    QColor m_frame;
};
