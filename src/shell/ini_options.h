#pragma once

#include <QString>

// The settings of Filora.Ini that the program keeps while it runs. "." in ImagePath stands
// for the program folder, in the file only.
struct TIniOptions {
    int AutoOpen = 0;
    int AutoDel = 0;
    int AutoName = 0;
    QString ImagePath = QStringLiteral(".");
    QString ImageName = QStringLiteral("help.jpg");
    int ImageDisp = 1;

    // The path of the help picture.
    QString ImageFile() const;

    // Reads Filora.Ini of the folder (absent keys keep their defaults).
    void Read(const QString& appPath);
    // Writes the sections "Package" and "Help"; false when the file cannot be written.
    bool Write(const QString& appPath) const;
};

// The settings of the running program.
TIniOptions& IniOptions();

inline constexpr const char* kIniFileName = "Filora.Ini";
