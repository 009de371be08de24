// The board rollers with their weight sensor. Under emulation none is
// created (instance() is null) and every roller handler does nothing.
#pragma once

#include "machine/firmware/AbstractDriver.h"
#include "machine/firmware/IUpdate.h"
#include "machine/firmware/LinkedListStack.h"
#include "machine/firmware/SettingsUpdate.h"

class IServoView;

// What the rollers drive; kept by the driver, not called under emulation.
class IRollerControl {
public:
    virtual ~IRollerControl() = default;
};

class RollerHandler;

class Roller : public AbstractDriver, public IUpdate, public SettingsUpdate {
public:
    Roller(InitRegistry* registry, unsigned priority, IRollerControl* control, IServoView* view);
    ~Roller() override;

    // Becomes the instance.
    bool init() override;
    static Roller* instance() { return _pSelf; }

    // Answers whether the rollers were enabled already.
    bool enable();
    // Answers the enable count left.
    unsigned disable();
    void registerRollerHandler(RollerHandler* handler);
    void deregisterRollerHandler(RollerHandler* handler);
    unsigned handlerCount() const { return _handlers.count(); }

    Error update() override { return ERR_NONE; }
    float weight() const { return 85.0f; }
    void zeroWeight() {}
    int backAux() const { return _backAux; }
    int backEnc() const { return _backEnc; }
    int backEdge() const { return _backEnc; }
    void resetEdge() { _backEnc = 0; }
    // Moves a set back encoder position by delta, never onto 0 (a set
    // position stays set); 0 stays 0.
    int reorigin(int delta);
    void setBackEdge(int aux, int enc)
    {
        _backAux = aux;
        _backEnc = enc;
    }
    uint8_t rollerState() const { return _rollerState; }
    int calibrationA() const { return _calA; }
    int calibrationB() const { return _calB; }

    void _settingsChange(tagSettingsEnum tag, int value, Axis axis) override;
    void _settingsChange(tagSettingsEnum, float, Axis) override {}

private:
    IRollerControl* _control;
    IServoView* _view;
    LinkedListStack _handlers;
    int _backAux = 0;
    int _backEnc = 0;
    uint8_t _enableCount = 0;
    uint8_t _rollerState = 0;
    int _calA = 0;
    int _calB = 0;

    static inline Roller* _pSelf = nullptr;
};

// The base of objects that use the rollers; each remembers whether it
// enabled them. Without a driver nothing happens and the weight reads 0.
class RollerHandler : public LinkedListItem {
public:
    ~RollerHandler() override { _disableRoller(); }
    void _enableRoller();
    void _disableRoller();
    bool rollerEnabled() const { return _enabled; }
    float _rollerWeight() const;
    void _zeroRollerWeight();
    virtual void rollerAlert(short) {}

private:
    bool _enabled = false;
};
