// The carving-information record that the main window and the board pass
// between them: for each property of the selected carvings an Offered flag
// (the summary's answer: the control or command fits the selection), a Set
// flag (when applying: change this property; in a summary: the contributing
// nodes share the value), for five switches a Mixed flag, and the values.
// A fresh record is built for every edit and every summary and never kept.
// Lengths are in board units, angles in degrees unless noted.
#pragma once

#include "carving/LaserSettings.h"

#include <QtGlobal>

class Bit;

struct CarvingInfo {
    // Every flag false, every number 0 and every pointer null, except
    // keepProportions (true) and sweepVariant (-1).
    CarvingInfo() = default;

    bool widthOffered = false;
    bool widthSet = false;
    double width = 0;

    bool heightOffered = false;
    bool heightSet = false;
    double height = 0;

    bool depthOffered = false;
    bool depthSet = false;
    double depth = 0;

    bool pierceOffered = false;
    bool pierceSet = false;
    bool pierceMixed = false;
    bool pierce = false;

    bool flattenOffered = false;
    bool flattenSet = false;
    bool flatten = false;
    bool flattenMixed = false;

    bool conformOffered = false;
    bool conformSet = false;
    bool conformMixed = false;
    bool conform = false;

    bool insetOffered = false;
    bool insetSet = false;
    double inset = 0;

    bool cutInsetOffered = false;
    bool cutInsetSet = false;
    double cutInset = 0;

    bool cutMaxPassDepthOffered = false;
    bool cutMaxPassDepthSet = false;
    double cutMaxPassDepth = 0;

    bool routMaxPassDepthOffered = false;
    bool routMaxPassDepthSet = false;
    double routMaxPassDepth = 0;

    bool cleanPassOffered = false;
    bool cleanPassSet = false;
    bool cleanPass = false;

    bool riseOffered = false;
    bool riseSet = false;
    double rise = 0;
    bool riseIsLength = false;

    bool angleOffered = false;
    bool angleSet = false;
    int angle = 0;

    bool cutOutOffered = false;
    bool cutOutSet = false;
    bool cutOut = false;

    bool invertOffered = false;
    bool invertSet = false;
    bool invert = false;

    bool hideOffered = false;
    bool hideSet = false;
    bool hidden = false;

    bool placeTabOffered = false;
    bool placeTabSet = false;
    double placeTabWidth = 0;
    double placeTabHeight = 0;
    double placeTabDepth = 0;
    int placeTabProfile = 0; // Carving::TabProfile

    bool clipTypeOffered = false;
    bool clipTypeSet = false;
    int clipType = 0; // CarvingNode::ClipType

    bool reverseProfileOffered = false;
    bool reverseProfileSet = false;
    bool profileReversed = false;
    bool reverseProfileToggle = false;

    bool reverseBitOffered = false;
    bool reverseBitSet = false;
    bool bitReversed = false;
    bool reverseBitToggle = false;

    bool bitOffered = false;
    bool bitSet = false;
    Bit* bit = nullptr;

    bool individualBitOffered = false;
    bool individualBitSet = false;
    Bit* individualBit = nullptr;

    bool cutBitOffered = false;
    bool cutBitSet = false;
    Bit* cutBit = nullptr;

    bool profileOffered = false;
    bool profileSet = false;
    int profile = 0; // Cut::Profile

    bool pathOffsetOffered = false;
    bool pathOffsetSet = false;
    bool centerlineSet = false;
    double pathOffsetDistance = 0;

    bool pathSimplifyOffered = false;
    bool pathSimplifySet = false;
    double simplifyTolerance = 0;
    double simplifyCornerAngle = 0; // degrees

    bool lengthOffered = false;
    bool lengthSet = false;
    double length = 0;

    bool radiusOffered = false;
    bool radiusSet = false;
    double radius = 0;
    bool radiusIsDiameter = false;

    bool rotateOffered = false;
    bool rotateSet = false;
    int rotateBy = 0; // 90, -90 or 180

    bool hCenterOffered = false;
    bool hCenterSet = false;
    bool hCenter = false;

    bool vCenterOffered = false;
    bool vCenterSet = false;
    bool vCenter = false;

    bool mirrorHOffered = false;
    bool mirrorHSet = false;
    bool mirrorH = false;

    bool mirrorVOffered = false;
    bool mirrorVSet = false;
    bool mirrorV = false;

    bool mirrorDOffered = false;
    bool mirrorDSet = false;
    bool mirrorD = false;

    bool alignBottomOffered = false;
    bool alignBottomSet = false;

    bool alignTopOffered = false;
    bool alignTopSet = false;

    bool alignLeftOffered = false;
    bool alignLeftSet = false;

    bool alignRightOffered = false;
    bool alignRightSet = false;

    bool alignCentresHOffered = false;
    bool alignCentresHSet = false;

    bool alignCentresVOffered = false;
    bool alignCentresVSet = false;

    bool centerGroupHOffered = false;
    bool centerGroupHSet = false;

    bool centerGroupVOffered = false;
    bool centerGroupVSet = false;

    bool flipHOffered = false;
    bool flipHSet = false;

    bool flipVOffered = false;
    bool flipVSet = false;

    bool editTextOffered = false;

    bool replacePatternOffered = false;

    bool moveToTopOffered = false;
    bool moveToTopSet = false;

    bool moveToBottomOffered = false;
    bool moveToBottomSet = false;

    bool cutHiddenSet = false;
    bool cutHidden = false;

    bool cutFlipSet = false;

    bool cutSizeSet = false;
    int cutSize = 0; // Carving::CutSize, 0 or 1

    bool featherFlipOffered = false;
    bool featherFlipSet = false;

    bool minTabsOffered = false;
    bool minTabsSet = false;
    quint16 minTabs = 0;

    bool tabSpacingOffered = false;
    bool tabSpacingSet = false;
    quint16 tabSpacing = 0;

    bool tabWidthOffered = false;
    bool tabWidthSet = false;
    int tabWidth = 0; // Cut::TabWidth

    bool tabHeightOffered = false;
    bool tabHeightSet = false;
    int tabHeight = 0; // Cut::TabHeight

    bool copyOffsetOffered = false;
    bool copyOffsetSet = false;

    bool deleteOffered = false;

    bool mergeTypeOffered = false;
    bool mergeTypeSet = false;
    int mergeType = 0; // MergeType

    bool optLevelOffered = false;
    bool optLevelSet = false;
    int optLevel = 0; // 0, 25, 50 or 100

    bool featherOffered = false;
    bool featherSet = false;
    bool hasFeather = false;
    float feather = 0; // inches

    bool draftOffered = false;
    bool draftSet = false;
    int draft = 0; // Carving::DraftLevel

    bool ditherOffered = false;
    bool ditherSet = false;
    int dither = 0; // Carving::Dither

    bool laserOffered = false;
    bool laserSet = false;
    bool laserMixed = false;
    bool laserInherited = false;
    LaserSettings laserSettings;

    bool regionOffered = false;
    bool regionSet = false;
    bool region = false;

    bool puffOffered = false;
    bool surfaceOffered = false;
    bool surfaceSet = false;
    int surfaceType = 0; // 0 to 10

    bool extrudeOffered = false;
    bool extrudeSet = false;

    bool revolveOffered = false;
    bool revolveSet = false;

    bool sweepOffered = false;
    bool sweepSet = false;
    int sweepVariant = -1;

    bool railSweepOffered = false;

    bool outlineOffered = false;

    bool anySelected = false;

    bool makeGroupOffered = false;

    bool ungroupOffered = false;

    bool makePatternOffered = false;
    bool makePatternSet = false;

    bool tiltOffered = false;
    bool tiltSet = false;
    bool tiltMaskFallThrough = false;
    int hTilt = 0;
    int vTilt = 0; // fifths of a degree, as hTilt

    bool vectorGroupOffered = false;

    int filletType = 0; // TykMath::FilletType

    bool decorateOffered = false;
    bool decorateSet = false;

    bool removeDecorationOffered = false;
    bool removeDecorationSet = false;

    bool envelopeOffered = false;
    bool envelopeSet = false;

    bool positionGroupOffered = false;

    bool pocketRegionOffered = false;
    bool pocketRegionSet = false;

    bool joinUnionOffered = false;
    bool joinUnionSet = false;

    bool floorFeatherOffered = false;
    bool floorFeatherSet = false;
    bool floorFeather = false;
    bool floorFeatherMixed = false;

    bool trajectoryOffered = false;
    bool trajectorySet = false;

    bool keepProportions = true;

    bool hasPatternCarvings = false;

    bool convertToCLinesOffered = false;
    bool convertToCLinesSet = false;
};
