#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An ini file in the Windows manner: sections and keys compared without regard to case,
// order kept, comments kept. Read as UTF-8; a file that is not valid UTF-8 is GBK
// (files written by older installations). Written as UTF-8.
class TIniFile {
  public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return FileName_; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& def = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // the keys of a section
    QStringList Sections() const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Writes the file (through a temporary file, so a failed write leaves the old one).
    bool UpdateFile() const;

  private:
    struct TLine {
        QString Key;  // empty for comments and blank lines
        QString Value;
        QString Raw;
    };
    struct TSection {
        QString Name;
        QList<TLine> Lines;
    };
    const TSection* FindSection(const QString& name) const;
    TSection* FindSection(const QString& name);

    QString FileName_;
    QList<TSection> Sections_;  // the first one, without a name, holds what precedes any section
};

// Decodes the bytes of a text file: UTF-8 when valid (a byte-order mark is skipped),
// otherwise GBK.
QString DecodeTextFile(const QByteArray& bytes);
