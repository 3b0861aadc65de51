#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korva {

// Root of every failure the module raises. Carries the text shown to users and
// passed to the error handler; what() gives the same text in UTF-8.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A failure reported by the database server or the database layer; the message is
// the server's full text.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// A statement uses a construct the dialect adapter cannot translate.
class UnsupportedSqlError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A text that does not convert to the number or date asked for.
class ConversionError : public Error {
public:
    using Error::Error;
};

// Ends an operation silently: handlers swallow it and no message is shown.
class Abort : public Error {
public:
    Abort();
};

} // namespace korva
