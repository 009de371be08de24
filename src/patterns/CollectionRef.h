// An item's reference to the collection it belongs to. Collections are
// destroyed while items that came out of them live on (opening another
// library file replaces the current collection), so the reference turns null
// when its collection is gone instead of dangling.
#pragma once

#include "patterns/Collection.h"

#include <memory>

class CollectionRef {
public:
    CollectionRef() = default;
    CollectionRef(Collection* collection) { *this = collection; }
    CollectionRef& operator=(Collection* collection)
    {
        m_anchor = collection ? std::weak_ptr<Collection*>(collection->m_anchor) : std::weak_ptr<Collection*>();
        m_bound = collection != nullptr;
        return *this;
    }

    // The collection, or null when there is none or it was destroyed.
    Collection* get() const
    {
        const std::shared_ptr<Collection*> anchor = m_anchor.lock();
        return anchor ? *anchor : nullptr;
    }
    operator Collection*() const { return get(); }
    Collection* operator->() const { return get(); }
    // True when the item had a collection that is gone now: its ID names a
    // row of a file that is no longer open.
    bool lost() const { return m_bound && m_anchor.expired(); }

private:
    std::weak_ptr<Collection*> m_anchor;
    bool m_bound = false;
};
