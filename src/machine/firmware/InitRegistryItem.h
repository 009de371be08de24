// A firmware driver that takes part in the ordered start-up: drivers of the
// highest priority start first.
#pragma once

class InitRegistry;

class InitRegistryItem {
public:
    explicit InitRegistryItem(unsigned priority = 0) : _priority(priority) {}
    InitRegistryItem(const InitRegistryItem&) = delete;
    InitRegistryItem& operator=(const InitRegistryItem&) = delete;
    virtual ~InitRegistryItem() = default;

    // Starts the driver and drops its priority to 0, so it starts once.
    virtual bool initItem();
    virtual bool init() = 0;

    unsigned priority() const { return _priority; }

private:
    friend class InitRegistry;
    InitRegistryItem* _next = nullptr;
    unsigned _priority;
};
