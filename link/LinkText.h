#pragma once
// The link's dialogs speak the link's own language, not the program's.

#include "model/Captions.h"

#include <QString>

inline QString LinkText(int language, const TCaption& caption)
{
    return QString::fromStdString(Caption(caption, language));
}
