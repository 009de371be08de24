// The registered maker of machine program builders.
#include "board/BoardScript.h"

namespace {
BoardScript::Factory& factory()
{
    // Built on first use, so setFactory() also works from a static initialiser in another source
    // file, whatever order those run in.
    static BoardScript::Factory f;
    return f;
}
} // namespace

void BoardScript::setFactory(Factory f)
{
    factory() = std::move(f);
}

BoardScript* BoardScript::create(Board* board)
{
    return factory() ? factory()(board) : nullptr;
}

void BoardScript::addBoard(Board*, BoardFlagsEnum) {}

void BoardScript::addFace(int) {}

void BoardScript::updateBackDepth(double) {}
