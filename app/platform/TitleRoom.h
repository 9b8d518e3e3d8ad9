#pragma once
// A narrow window must still show its whole title: the window manager cuts a
// title that does not fit beside the frame's icon and buttons.

class QObject;
class QString;
class QWidget;

// The width a window needs for its frame to show title whole.
int TitleWidth(const QString& title);
// Makes window at least as wide as its current title needs.
void WideEnoughForTitle(QWidget& window);
// From now on, as long as owner lives, every dialog and tool window of the
// program is made wide enough for its title when it is shown or its title
// changes.
void KeepTitlesWhole(QObject& owner);
