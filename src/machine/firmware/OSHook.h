// Operating-system hooks (tick, idle) under emulation: registration is
// accepted and no hook is ever called.
#pragma once

class OSHookInterface;

class OSHook {
public:
    enum HookEnum : int {
        HOOK_TICK = 0,
        HOOK_NONE = 1,
        HOOK_IDLE = 2,
    };

    static OSHookInterface* registerHook(HookEnum, OSHookInterface* hook, int, bool) { return hook; }
    static OSHookInterface* deregisterHook(HookEnum, OSHookInterface* hook) { return hook; }
};

// The base of objects that want calls from an OS hook.
class OSHookInterface {
public:
    OSHookInterface() = default;
    OSHookInterface(OSHook::HookEnum kind, int) : _kind(kind) {}
    virtual ~OSHookInterface() = default;

    void enableHook(OSHook::HookEnum kind, int) { _kind = kind; }
    void disableHook() { _kind = OSHook::HOOK_NONE; }
    OSHook::HookEnum hookKind() const { return _kind; }

private:
    OSHookInterface* _next = nullptr; // the OS's hook list
    int _value = 0;
    OSHook::HookEnum _kind = OSHook::HOOK_NONE;
};
