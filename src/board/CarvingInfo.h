// The carving-information record that the main window and the board pass
// between them: one Offer for each property of the selected carvings (see
// Offer.h), and the few values that go with one. A fresh record is built for
// every edit and every summary and never kept. Lengths are in board units,
// angles in degrees unless noted.
#pragma once

#include "board/Offer.h"
#include "carving/LaserSettings.h"

#include <QtGlobal>

class Bit;

struct CarvingInfo {
    // Every flag false, every number 0 and every pointer null, except
    // keepProportions (true) and sweepVariant (-1).
    CarvingInfo() = default;

    // Sizes and depths.
    Offer<double> width;
    Offer<double> height;
    bool keepProportions = true;
    Offer<double> depth;
    MixedOffer<bool> pierce;
    MixedOffer<bool> flatten;
    MixedOffer<bool> conform;
    MixedOffer<bool> floorFeather;
    Offer<double> length;
    Offer<double> radius;
    bool radiusIsDiameter = false;
    Offer<double> rise;
    bool riseIsLength = false;
    Offer<int> angle;
    Offer<int> rotate; // by 90, -90 or 180

    // The cut.
    Offer<double> inset;
    Offer<double> cutInset;
    Offer<double> cutMaxPassDepth;
    Offer<double> routMaxPassDepth;
    Offer<bool> cleanPass;
    Offer<bool> cutOut;
    Offer<bool> cutHidden;
    Offer<void> cutFlip;
    Offer<int> cutSize; // Carving::CutSize, 0 or 1
    Offer<quint16> minTabs;
    Offer<quint16> tabSpacing;
    Offer<int> tabWidth; // Cut::TabWidth
    Offer<int> tabHeight; // Cut::TabHeight
    Offer<Bit*> bit;
    Offer<Bit*> individualBit;
    Offer<Bit*> cutBit;
    Offer<int> profile; // Cut::Profile
    Offer<bool> reverseProfile; // the value: reversed
    bool reverseProfileToggle = false;
    Offer<bool> reverseBit; // the value: reversed
    bool reverseBitToggle = false;

    // Placed tabs.
    Offer<void> placeTab;
    double placeTabWidth = 0;
    double placeTabHeight = 0;
    double placeTabDepth = 0;
    int placeTabProfile = 0; // Carving::TabProfile

    // The relief.
    Offer<bool> invert;
    Offer<bool> hide; // the value: hidden
    Offer<int> clipType; // CarvingNode::ClipType
    Offer<int> mergeType; // MergeType
    Offer<int> optLevel; // 0, 25, 50 or 100
    Offer<float> feather; // inches
    bool hasFeather = false;
    Offer<void> featherFlip;
    Offer<int> draft; // Carving::DraftLevel
    Offer<int> dither; // Carving::Dither
    MixedOffer<LaserSettings> laser;
    bool laserInherited = false;
    Offer<bool> region;

    // Surfaces.
    Offer<void> puff;
    Offer<int> surface; // the surface type, 0 to 10
    Offer<void> extrude;
    Offer<void> revolve;
    Offer<void> sweep;
    int sweepVariant = -1;
    Offer<void> railSweep;

    // Paths.
    Offer<double> pathOffset; // the distance
    int filletType = 0; // TykMath::FilletType
    Offer<void> pathSimplify;
    double simplifyTolerance = 0;
    double simplifyCornerAngle = 0; // degrees
    Offer<void> convertToCLines;

    // Layout.
    Offer<bool> hCenter;
    Offer<bool> vCenter;
    Offer<bool> mirrorH;
    Offer<bool> mirrorV;
    Offer<bool> mirrorD;
    Offer<void> alignBottom;
    Offer<void> alignTop;
    Offer<void> alignLeft;
    Offer<void> alignRight;
    Offer<void> alignCentresH;
    Offer<void> alignCentresV;
    Offer<void> centerGroupH;
    Offer<void> centerGroupV;
    Offer<void> flipH;
    Offer<void> flipV;
    Offer<void> moveToTop;
    Offer<void> moveToBottom;
    Offer<void> copyOffset;
    Offer<void> positionGroup;

    // Tilt, in fifths of a degree.
    Offer<void> tilt;
    bool tiltMaskFallThrough = false;
    int hTilt = 0;
    int vTilt = 0;

    // Commands.
    Offer<void> editText;
    Offer<void> replacePattern;
    Offer<void> deleteSelection;
    Offer<void> outline;
    Offer<void> makeGroup;
    Offer<void> ungroup;
    Offer<void> makePattern;
    Offer<void> vectorGroup;
    Offer<void> decorate;
    Offer<void> removeDecoration;
    Offer<void> envelope;
    Offer<void> pocketRegion;
    Offer<void> joinUnion;
    Offer<void> trajectory;

    bool anySelected = false;
    bool hasPatternCarvings = false;
};
