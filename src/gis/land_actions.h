#pragma once

#include <QWidget>
#include <functional>

class TInSheet;
class TInSheetCtrl;
class TPreviewLandForm;
class TqxButton;

// The sheet controller of the input window that holds a widget, or null.
using TSheetControllerOf = std::function<TInSheetCtrl*(QWidget* widget)>;

// Registers the map control with the widget builder and makes the coordinate buttons act in
// the windows that controllerOf recognises.
void InstallGisControls(TSheetControllerOf controllerOf);

// What a button does in its window's current sheet.
void RunQxButton(TqxButton& button, TInSheetCtrl& ctrl);
// The coordinate check: the grid's column order gives the order of the values in the
// messages; a sheet shown without its grid is not checked.
void CheckCoord(TInSheet& sheet);
// Draws the parcel into the sheet's map control, or into the preview window without one.
void PreviewLand(TInSheet& sheet);

// The preview window while it is open.
TPreviewLandForm* PreviewLandWindow();
