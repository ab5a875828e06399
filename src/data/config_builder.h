#pragma once

#include <QString>
#include <exception>

// An error in a configuration source: the message names the file and the line.
class EConfigSourceError : public std::exception {
  public:
    explicit EConfigSourceError(const QString& message)
        : Message_(message), Utf8_(message.toUtf8()) {}
    const QString& Message() const noexcept { return Message_; }
    const char* what() const noexcept override { return Utf8_.constData(); }

  private:
    QString Message_;
    QByteArray Utf8_;
};

// Builds a configuration database from its sources:
//   schema/*.sql   statements of the Jet dialect, each ending with ";" at the end of a line
//                  ("--" starts a comment line), run in the order of the file names;
//   data/*.tsv     the rows of the table named by the file: a header line of column names,
//                  then one line per row, values separated by tabs, \N for null and the
//                  escapes \t, \n, \r and \\ inside values; loaded in the order of the names.
//                  A value "@file:PATH" is the content of that file (relative to the source
//                  folder), stored as bytes: designs and templates live in files of their own.
// The database is written to a temporary file beside the target and renamed over it at the
// end, so a failed build leaves the old one. Throws EConfigSourceError.
void BuildConfigDatabase(const QString& sourceDir, const QString& outFile);

// Splits one line of a data file into its values; a value of \N gives a null QString.
QStringList SplitTsvLine(const QString& line);
