#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <exception>

// A value that cannot be converted as asked.
class EConvertError : public std::exception {
  public:
    explicit EConvertError(const QString& message) : Message_(message), Utf8_(message.toUtf8()) {}
    const QString& Message() const noexcept { return Message_; }
    const char* what() const noexcept override { return Utf8_.constData(); }

  private:
    QString Message_;
    QByteArray Utf8_;
};

// Null or empty gives 0; otherwise the value as a whole number (half to even, as OLE
// variants convert); anything else raises EConvertError.
int VarToInt(const QVariant& value);
