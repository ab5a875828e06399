#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "platform/text/strings.h"
#include "sheets/fields.h"

// Kind 118: a Word document or a picture attached to a record. The column holds the file's
// name; the file itself is kept in the sheet's storage folder, and a working copy of it in the
// controller's working folder is what the field's control shows.
class TFileField : public TCustomField {
  public:
    // The marker of a pair whose stored part names no stored file.
    static inline const QString kNoStoredFile = QStringLiteral("A@#$%");

    // A row's file: the name last stored and the name its column holds now.
    struct TFilePair {
        QString Stored;
        QString Current;
    };

    const char* ClassName() const override { return "TFileField"; }
    bool Computed() const override { return true; }

    // Name of the working copy of the current value (main table).
    QString FileName;
    // The name last brought into the storage folder (main table).
    QString StoredName;
    // A file was chosen or cleared since the last save (main table).
    bool NewFile = false;
    // The files of the rows of a table of several records.
    QList<TFilePair> FileMap;

    // Shows the file of the current record, copying the stored file to work on first.
    void Calculate(bool currentOnly) override;
    void Enter() override;
    void Leave() override;
    bool StoreBesideColumn(QString& error) override;
    void StoredBesideColumn() override;

    // Command 1181: asks for a file and takes it (AddFile).
    void ChooseFile();
    // Takes a chosen file for the current record; false when it was refused.
    bool AddFile(const QString& path);
    // Command 1182: the current record has no file from now on.
    void ClearFile();

    // Whether the field takes a file now: writable, on a sheet that takes input.
    bool Writable() const;
    // Whether each row of the field's table holds a file of its own (a detail table, or the
    // main table of a sheet of several records): such names carry the row's DetailNum1.
    bool PerRow() const;
    // Whether the control shows a file now.
    bool Loaded() const { return Loaded_; }
    // The working copy of a name, and the stored file of a name; empty for a name that is no
    // plain file name.
    QString WorkingPath(const QString& name) const;
    QString StoredPath(const QString& name) const;

  private:
    // The name a chosen file gets for the current record.
    QString NameForChosenFile(const QString& path) const;
    // Copies the stored file of a name to work on; false (told once a name) when it is gone.
    bool FetchStoredFile(const QString& name);
    // Shows the working copy of a name in the control.
    void Show(const QString& name);
    // Whether this field named a file of this name for this case: only those it deletes.
    bool OwnsName(const QString& name) const;
    TFilePair* PairOf(const QString& name);
    // The names the column holds in the rows of the case (whatever the filter shows).
    QSet<QString> HeldNames() const;

    bool Loaded_ = false;
    QSet<QString> ToldMissing_;
    // What the rows held when the files were stored, for the commit to go by.
    QSet<QString> Held_;
    bool Prepared_ = false;
};

void RegisterFileFieldKind();
