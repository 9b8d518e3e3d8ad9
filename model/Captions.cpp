/*
 * Picks a caption's text by language number; the one-argument form uses the global Language.
 */
#include "model/Captions.h"

#include "model/Settings.h"

std::string Caption(const TCaption& caption, int language)
{
    switch (language) {
    case 2: return caption.En;
    case 3: return caption.It;
    default: return caption.De;
    }
}

std::string Caption(const TCaption& caption) { return Caption(caption, Language); }
