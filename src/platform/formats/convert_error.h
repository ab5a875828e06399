#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A value that cannot be converted as asked, or a format that does not fit its value.
class EConvertError : public std::exception {
  public:
    explicit EConvertError(const QString& message) : Message_(message), Utf8_(message.toUtf8()) {}
    const QString& Message() const noexcept { return Message_; }
    const char* what() const noexcept override { return Utf8_.constData(); }

  private:
    QString Message_;
    QByteArray Utf8_;
};
