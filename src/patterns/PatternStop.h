// The question a long pattern operation asks as it goes, row by row: should
// it stop part way? A caller that throws away whatever the operation gives
// once the answer is yes (the full-resolution band of a zoomed view, which an
// edit must not wait for) sets it for its thread; elsewhere nobody asks.
#pragma once

#include <functional>

namespace PatternStop {

// True when the thread's question is set and answers yes.
bool requested();

// Sets the thread's question (null: none) for the scope's lifetime.
class Scope {
public:
    explicit Scope(const std::function<bool()>* stop);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const std::function<bool()>* m_previous;
};

} // namespace PatternStop
