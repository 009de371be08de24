// The working grids of one board face: the z map (depth removed below the
// surface, in sixteenths of a board unit; -1 cut through) and the owner map
// (low 15 bits the render index of the carving that last set the cell, top
// bit set where outer feathering raised it). A board cell (x, y) lies in grid
// cell (x >> shift, y >> shift).
#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <utility>

class FaceGrid {
public:
    // Zeroed blocks for a grid of the size; false (and the grid left empty)
    // when the size is not positive, too large, or the memory is not there.
    bool allocate(int columns, int rows);
    void clear();
    void swap(FaceGrid& other) noexcept
    {
        z.swap(other.z);
        owner.swap(other.owner);
        std::swap(_columns, other._columns);
        std::swap(_rows, other._rows);
    }

    bool isEmpty() const { return !z; }
    int columns() const { return _columns; }
    int rows() const { return _rows; }
    // 0 outside the grid.
    quint16 ownerAt(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < _columns && row < _rows
                   ? owner[static_cast<qsizetype>(row) * _columns + column]
                   : 0;
    }

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<float[], FreeDeleter> z;
    std::unique_ptr<quint16[], FreeDeleter> owner;

private:
    int _columns = 0;
    int _rows = 0;
};
