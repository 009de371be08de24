/*
 * Pins the fixed table of targets with their versions and project extensions, then the firmware
 * check. Names match exactly, case included: an unknown one gets version -1 and the extension
 * "mpc", which K/L/M has as well.
 */
#include "core/MachineTargets.h"

#include <gtest/gtest.h>

TEST(MachineTargets, NamesVersionsAndExtensions)
{
    MachineTargets targets;
    EXPECT_EQ(targets.targetNames(), (QStringList{"K/L/M", "Tarvish", "Tarvish2"}));
    EXPECT_EQ(targets.targetVersion("K/L/M"), 3);
    EXPECT_EQ(targets.targetVersion("Tarvish"), 4);
    EXPECT_EQ(targets.targetVersion("Tarvish2"), 5);
    EXPECT_EQ(targets.targetVersion("tarvish"), -1);
    EXPECT_EQ(targets.targetVersion(""), -1);

    EXPECT_EQ(MachineTargets::projectExtension("Tarvish2"), "tbn");
    EXPECT_EQ(MachineTargets::projectExtension("Tarvish"), "tvn");
    for (const char* other : {"K/L/M", "", "Tarvish3", "tarvish"})
        EXPECT_EQ(MachineTargets::projectExtension(other), "mpc") << other;
    EXPECT_EQ(MachineTargets::defaultTarget(), "K/L/M");
}

TEST(MachineTargets, MinimumFirmware)
{
    // Parts compare as numbers, so "1" equals "001" and "29" equals "00029". The first differing
    // part decides: 5.0.99 fails on 0 < 1 despite its 99, and 6.0.0 passes on 6 > 5.
    EXPECT_EQ(MachineTargets::minimumTarvishFirmwareVersion(), (QStringList{"5", "001", "00029"}));
    const struct {
        QStringList version;
        bool passes;
    } cases[] = {
        {{"5", "1", "29"}, true},
        {{"5", "001", "00029"}, true},
        {{"5", "1", "28"}, false},
        {{"5", "0", "99"}, false},
        {{"6", "0", "0"}, true},
        {{"4", "9", "999"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MachineTargets::meetsMinimumFirmware(c.version), c.passes) << c.version.join('.').toStdString();
}
