// The answers of the sign questionnaire: what the sign says, where it hangs
// (which sets a starting size and how it is built), its artwork and style.
#pragma once

#include <QString>

struct SignSpec {
    enum Approach { Single = 0, Tiled = 1, Layered = 2 };
    enum Artwork { AiArtwork = 0, LibraryArtwork = 1, NoArtwork = 2 };

    QString mainText;
    QString secondLine;
    int placement = 0;
    double width = 12; // inches
    double height = 8;
    double thickness = 0.75;
    int approach = Single;
    int artwork = AiArtwork;
    QString artworkDescription;
    int style = 2;

    // The widest board side the machine carves in one piece, inches.
    static constexpr double maxBoardWidthIn = 15.5;
    static constexpr int PlacementCount = 6;
    static constexpr int StyleCount = 5;

    // The starting size of a placement 0 to 5, then chooseApproach().
    void applyPlacementDefaults();
    // Layered stays; otherwise tiled exactly when the shorter side is wider
    // than the machine.
    void chooseApproach();
    QString placementLabel() const;
    QString approachLabel() const;
    QString approachReason() const;
    QString styleKeyword() const;

    static QString placementLabel(int placement);
    // The style page's choice of a style 0 to 4.
    static QString styleChoice(int style);
    // The summary of every answer as rich text, the user's texts escaped.
    QString summary() const;
};
