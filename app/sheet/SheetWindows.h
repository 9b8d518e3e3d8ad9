#pragma once
// The sheet windows of the pages, inside the main window's sheet area. Every
// road that opens a page (start-up, page keys, the page action) goes through
// OpenSheetWindow.

class QWidget;

constexpr int SheetPages = 256;

// Makes page current and shows its window in front; a new window gets its
// remembered place, size and zoom, or half the client width and the full
// client height.
void OpenSheetWindow(int page);
void CloseSheetWindow(int page);
// Every window of pages 0..255.
void CloseAllSheetWindows();
bool SheetWindowExists(int page);
// The window of the page; nil when it is closed.
QWidget* SheetWindow(int page);
void RepaintSheetWindows();
