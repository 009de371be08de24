// A knot vector handed to a curve maker (the DXF import's B-splines).
#pragma once

#include <vector>

class SmKnotArray {
public:
    void addKnot(double value) { m_knots.push_back(value); }
    // Value 0 and false when i is not below the count.
    bool getKnot(unsigned long i, double* value) const;
    unsigned long getNumberOfKnots() const { return m_knots.size(); }
    const std::vector<double>& getArray() const { return m_knots; }

private:
    std::vector<double> m_knots;
};
