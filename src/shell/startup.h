#pragma once

#include <QString>
#include <QStringList>

// The program's entry once the application object exists: the single-instance check, the
// main window with its start-up checks, the business dialog right after the window shows,
// and the message loop. Returns the exit code. The arguments may carry --home DIR.
//
// FILORA_STARTUP_PROBE, when set, ends the run as soon as the business dialog shows: the
// program prints "shown" on its standard output (and, when the value ends in ".png",
// saves a picture of the screen there first). Benchmarks and screenshots use it.
int RunFilora(const QStringList& arguments);
