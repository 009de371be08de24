// The live cross-section of the edge-profile dialog: the board's edge cut
// through, with the profile, ledge and cleared strip on either side of the
// dashed line the outline runs along.
#pragma once

#include <QWidget>

#include <functional>

class EdgeProfilePreview : public QWidget {
    Q_OBJECT
public:
    // What the preview draws, lengths in inches.
    struct Values {
        int profile = 1;
        int side = 0;
        double depth = 0;
        double width = 0;
        double clear = 0;
        double inset = 0;
    };
    using Reader = std::function<Values()>;

    explicit EdgeProfilePreview(Reader reader, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Reader read;
};
