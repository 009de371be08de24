/*
 * Keeps a count of enable calls, a set of handlers and two calibration settings for the roller. A
 * RollerHandler registers itself and raises the count once, however often it is enabled, and gives
 * both back when disabled. Calls on a handler have no effect until a Roller instance exists.
 */
#include "machine/firmware/Roller.h"

#include "machine/firmware/Settings.h"

namespace {
const tagSettingsEnum kRollerTags[] = {TAG_ROLLER_CAL_A, TAG_ROLLER_CAL_B, TAG_END};
} // namespace

Roller::Roller(InitRegistry* registry, unsigned priority, IRollerControl* control, IServoView* view)
    : AbstractDriver(registry, priority), SettingsUpdate(kRollerTags), _control(control), _view(view)
{
}

Roller::~Roller()
{
    Settings::deregisterUpdate(this);
    // Another Roller may have become the instance since, and it must stay reachable.
    if (_pSelf == this)
        _pSelf = nullptr;
}

bool Roller::init()
{
    _pSelf = this;
    return true;
}

bool Roller::enable()
{
    bool already = _enableCount > 0;
    if (_enableCount < 255)
        ++_enableCount;
    // Only the first user sets the state; later ones must not disturb a roller already in use.
    if (!already)
        _rollerState = 5;
    return already;
}

unsigned Roller::disable()
{
    if (_enableCount > 0)
        --_enableCount;
    return _enableCount;
}

void Roller::registerRollerHandler(RollerHandler* handler)
{
    if (handler && !_handlers.contains(handler))
        _handlers.push(handler);
}

void Roller::deregisterRollerHandler(RollerHandler* handler)
{
    if (handler)
        _handlers.remove(handler);
}

int Roller::reorigin(int delta)
{
    if (_backEnc == 0)
        return 0;
    _backEnc += delta;
    // Zero makes reorigin do nothing, so a shift that lands on it, such as -40 on 40, gives 1 and
    // later shifts still work.
    if (_backEnc == 0)
        _backEnc = 1;
    return _backEnc;
}

void Roller::_settingsChange(tagSettingsEnum tag, int value, Axis)
{
    if (tag == TAG_ROLLER_CAL_A)
        _calA = value;
    else if (tag == TAG_ROLLER_CAL_B)
        _calB = value;
}

void RollerHandler::_enableRoller()
{
    Roller* roller = Roller::instance();
    if (!roller || _enabled)
        return;
    _enabled = true;
    roller->registerRollerHandler(this);
    roller->enable();
}

void RollerHandler::_disableRoller()
{
    Roller* roller = Roller::instance();
    if (!roller || !_enabled)
        return;
    _enabled = false;
    roller->deregisterRollerHandler(this);
    roller->disable();
}

float RollerHandler::_rollerWeight() const
{
    Roller* roller = Roller::instance();
    return roller && _enabled ? roller->weight() : 0.0f;
}

void RollerHandler::_zeroRollerWeight()
{
    if (Roller* roller = Roller::instance(); roller && _enabled)
        roller->zeroWeight();
}
