// Log lines held back to go out as one message: a compile's turns each write
// a few short lines, and a message per turn costs more than the turn. What is
// held sits in room of a fixed size taken up front, so that the crash hooks
// can write it (with descriptor writes alone) when the program dies before it
// went out: a crash loses none of the lines logged before it.
#pragma once

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <memory>

class HeldLogLines {
public:
    // Room for `capacity` bytes of lines; a line that would not fit sends
    // what is held first, and one longer than the room goes out alone.
    explicit HeldLogLines(size_t capacity = 64 * 1024);
    // Sends what is held.
    ~HeldLogLines();
    HeldLogLines(const HeldLogLines&) = delete;
    HeldLogLines& operator=(const HeldLogLines&) = delete;

    // Holds the line (UTF-8, without its line end). While another holder
    // holds lines, this one holds none: each line goes out at once.
    void add(const QByteArray& line);
    // One message of every line held, a line end between lines; then none
    // is held.
    void flush();
    bool isEmpty() const { return _lines == 0; }

private:
    const size_t _capacity;
    std::unique_ptr<char[]> _room;
    // The bytes of _room in use; published after the bytes are written.
    std::atomic<size_t> _used{0};
    // The lines held (an empty one holds no byte).
    size_t _lines = 0;

    friend bool heldLogBytes(const char** data, size_t* size);
};

// The crash hooks' part: the bytes of the lines held by the holder of the
// moment, if any (no line end after the last). Safe in a signal handler.
bool heldLogBytes(const char** data, size_t* size);
