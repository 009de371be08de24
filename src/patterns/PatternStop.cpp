/*
 * Holds one stop question per thread; each nested scope restores, on ending, the one it replaced.
 */
#include "patterns/PatternStop.h"

namespace PatternStop {

namespace {
thread_local const std::function<bool()>* t_stop = nullptr;
} // namespace

bool requested()
{
    return t_stop && *t_stop && (*t_stop)();
}

Scope::Scope(const std::function<bool()>* stop) : m_previous(t_stop)
{
    t_stop = stop;
}

Scope::~Scope()
{
    t_stop = m_previous;
}

} // namespace PatternStop
