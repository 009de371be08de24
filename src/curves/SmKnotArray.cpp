// A knot vector handed to a curve maker.
#include "curves/SmKnotArray.h"

bool SmKnotArray::getKnot(unsigned long i, double* value) const
{
    if (i >= m_knots.size()) {
        if (value)
            *value = 0.0;
        return false;
    }
    if (value)
        *value = m_knots[i];
    return true;
}
