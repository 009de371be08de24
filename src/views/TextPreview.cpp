/*
 * Holds the one registered preview, which drops its own registration when it is destroyed.
 */
#include "views/TextPreview.h"

namespace {
TextPreview* s_preview = nullptr;
}

TextPreview::~TextPreview()
{
    if (s_preview == this)
        s_preview = nullptr;
}

void TextPreview::setInstance(TextPreview* preview)
{
    s_preview = preview;
}

TextPreview* TextPreview::instance()
{
    return s_preview;
}
