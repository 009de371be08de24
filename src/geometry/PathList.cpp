/*
 * Copies share one counted body, and the last list to release it deletes the paths too; an append
 * through one copy therefore shows in the others.
 */
#include "geometry/PathList.h"

PathList::PathList(const PathList& other) : m_body(other.m_body)
{
    if (m_body)
        ++m_body->refs;
}

PathList& PathList::operator=(const PathList& other)
{
    Body* body = other.m_body; // other may be this list
    // Counted before the release, so self-assignment runs 1, 2, 1 and does not reach 0.
    if (body)
        ++body->refs;
    release();
    m_body = body;
    return *this;
}

PathList::~PathList()
{
    release();
}

void PathList::release()
{
    if (m_body && --m_body->refs == 0) {
        qDeleteAll(m_body->paths);
        delete m_body;
    }
    m_body = nullptr;
}

void PathList::append(Path* path)
{
    if (!m_body)
        m_body = new Body;
    m_body->paths.append(path);
}

void PathList::absorb(PathList& other)
{
    // With one shared body the loop would append back to the list it is emptying.
    if (!other.m_body || other.m_body == m_body)
        return;
    while (!other.m_body->paths.isEmpty()) {
        Path* p = other.m_body->paths.takeFirst();
        if (!p)
            break;
        append(p);
    }
}

void PathList::clear()
{
    release();
}
