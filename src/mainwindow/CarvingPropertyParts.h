// What the carving-property parts of the window share: the face a view
// shows, which boards are sub-editors, the selected carvings, and the
// choices of the action groups with the property values they stand for.
// Internal to the window's library.
#pragma once

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "mainwindow/CommandRegistry.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QList>
#include <QString>

#include <span>

namespace CarvingProperties {

// The face the view shows; 0 when it shows none.
inline int viewFace(const BoardWin* view)
{
    const int face = view ? view->selFaceIndex : 0;
    return face >= 0 && face < Board::FaceCount ? face : 0;
}

inline bool isEditorBoard(const Board* board)
{
    return board && (board->editorBoard || board->envelopeBoard || board->trajectoryBoard);
}

inline bool isProfileOrEnvelopeBoard(const Board* board)
{
    return board && (board->editorBoard || board->envelopeBoard);
}

// The selected carvings (not groups) of a face, in list order.
inline QList<Carving*> selectedCarvings(Board* board, int face)
{
    QList<Carving*> out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

// A choice of one action of a group for one value of a property.
struct Choice {
    const char* action;
    int value;
};

// The value of the triggered action among the choices, or -1 when it is
// none of them.
inline int valueOf(const CommandRegistry& commands, QAction* triggered, std::span<const Choice> choices)
{
    for (const auto& [name, value] : choices)
        if (triggered && triggered == commands.action(QString::fromUtf8(name)))
            return value;
    return -1;
}

// The action of the choice for the value; the first choice for any other.
inline const char* choiceFor(std::span<const Choice> choices, int value)
{
    for (const auto& [name, v] : choices)
        if (v == value)
            return name;
    return choices.front().action;
}

inline constexpr Choice mergeChoices[] = {
    {"Merge None", 1}, {"Merge Additive", 4}, {"Merge Subtractive", 5}, {"Merge Additive (Abs)", 13}};
inline constexpr Choice clipChoices[] = {{"Clip None", 0}, {"Clip Inclusive", 1}, {"Clip Exclusive", 2}};
inline constexpr Choice optChoices[] = {{"Bit Optimization None", 0}, {"Bit Optimization Low", 25},
    {"Bit Optimization Medium", 50}, {"Bit Optimization Best", 100}};
inline constexpr Choice ditherChoices[] = {{"Raster", 0}, {"Floyd-Steinberg", 1}, {"Atkinson", 2},
    {"Ordered (Bayer)", 3}, {"Burkes", 4}, {"Stucki", 5}, {"Sierra", 6}, {"Jarvis", 7}, {"Halftone", 8}};
inline constexpr Choice featherChoices[] = {
    {"Feather None", 0}, {"Feather eigth inch", 125}, {"Feather quarter inch", 250}, {"Feather half inch", 500}};
inline constexpr Choice draftChoices[] = {{"Draft None", 0}, {"Draft Small", 1}, {"Draft Medium", 2}, {"Draft Large", 3}};

} // namespace CarvingProperties
