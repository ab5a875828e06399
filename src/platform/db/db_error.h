#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error of the database layer: a statement that failed, a file that is not a database,
// a statement that cannot be translated. The message is meant for the user.
class EDatabaseError : public std::exception {
  public:
    explicit EDatabaseError(const QString& message) : Message_(message), Utf8_(message.toUtf8()) {}
    const QString& Message() const noexcept { return Message_; }
    const char* what() const noexcept override { return Utf8_.constData(); }

  private:
    QString Message_;
    QByteArray Utf8_;
};
