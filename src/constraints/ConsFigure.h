// What copying constraints between figures needs of a figure: its outline
// points in list order and the arc centre each of them may carry. Carvings
// implement it over their vertices.
#pragma once

class ConsPoint;

class ConsFigure {
public:
    virtual ~ConsFigure() = default;
    virtual int pointCount() const = 0;
    virtual ConsPoint* pointAt(int index) const = 0;
    // The arc centre of point index, or null when it has none.
    virtual ConsPoint* arcCentreAt(int index) const = 0;
};
