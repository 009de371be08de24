// A listener of the machine settings: told the value of each tag in its list
// when it registers, when the settings load, and when a tag changes.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/LinkedListItem.h"
#include "machine/firmware/SettingsTags.h"

class SettingsUpdate : public LinkedListItem {
public:
    // The list ends with TAG_END; a listener without one cannot register.
    explicit SettingsUpdate(const tagSettingsEnum* tags = nullptr) : _tags(tags) {}
    // Leaves the settings' listener list.
    ~SettingsUpdate() override;

    virtual void _settingsChange(tagSettingsEnum, int, Axis) {}
    virtual void _settingsChange(tagSettingsEnum, float, Axis) {}

    const tagSettingsEnum* tags() const { return _tags; }
    bool listens(tagSettingsEnum tag) const;

protected:
    void setTags(const tagSettingsEnum* tags) { _tags = tags; }

private:
    const tagSettingsEnum* _tags;
};
