#include "model/Captions.h"

#include "model/Settings.h"

std::string Caption(const TCaption& caption)
{
    switch (Language) {
    case 2: return caption.En;
    case 3: return caption.It;
    default: return caption.De;
    }
}
