#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The error codes of the Windows shell that the windows' messages are worded after, for the
// outcomes that can happen here.
enum TShellError : int {
    seFileNotFound = 2,
    sePathNotFound = 3,
    seAccessDenied = 5,
    seNoAssociation = 31,
    seUnknown = -1,
};

// The text for a shell error code ("未知错误" for a code it does not know).
QString ShellErrorText(int code);

// What running a helper program gave.
struct TLaunchResult {
    bool Started = false;   // false: not found, or it could not be run
    bool Finished = false;  // it ended within the wait
    int ExitCode = -1;      // when it finished; -1 when a signal ended it
    QString Output;         // its standard output, when asked for
};

// Runs a program with its arguments, never through a shell, and waits up to `waitMs` for its
// end. Without `captureOutput` a program still running then goes on by itself (it may be
// the viewer the user works in); with it, it is stopped.
using TProgramLauncher = std::function<TLaunchResult(
    const QString& program, const QStringList& arguments, int waitMs, bool captureOutput)>;
TLaunchResult LaunchProgram(const QString& program, const QStringList& arguments, int waitMs,
                            bool captureOutput);
// Replaces the launcher that OpenWithAssociatedProgram uses (tests); null puts LaunchProgram
// back. Returns the one replaced.
TProgramLauncher SetProgramLauncher(TProgramLauncher launcher);

// Opens a file with the program the desktop associates with its kind (xdg-open), under the
// wait cursor. Empty when it was opened, else the text of what went wrong, which the caller
// shows after "错误：".
QString OpenWithAssociatedProgram(const QString& path);
