#pragma once

#include <QString>

class QApplication;

// Loads Qt's own Chinese texts (file dialogs, the buttons of standard dialogs, context menus of
// text boxes) from the program folder's "translations" folder, else from Qt's. False when no
// translation was found; the program then runs with Qt's English texts.
bool InstallChineseTranslations(const QString& programFolder);

// Dialogs of the program and of Qt get a title and a close button only: no minimise or
// maximise buttons, which a window manager would otherwise add. A dialog that belongs to no
// window and has not been placed is centred on the active window.
void UseDialogFrames(QApplication& app);
