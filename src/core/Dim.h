// The length value of the model: widths, depths, offsets and coordinates in
// board units, compared with a fixed tolerance.
#pragma once

class Fio;

class Dim {
public:
    constexpr Dim(double value = 0.0) : v(value) {}

    constexpr operator double() const { return v; }
    constexpr double value() const { return v; }
    constexpr void setValue(double value) { v = value; }

    // Lengths closer than 0.01 are the same length.
    bool isEqual(const Dim& other) const;

    // Written as the marker 0x7FFF and the length as a real; files of older
    // versions hold a 16-bit divisor and a 32-bit numerator instead.
    bool save(Fio* fio) const;
    bool load(Fio* fio);

private:
    double v;
};
