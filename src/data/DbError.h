#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// The one error type of the data layer: carries the database's or the driver's
// message text unchanged, so that callers can show it as it is.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message);

    /// The message as text (the what() bytes are its UTF-8 form).
    QString message() const;

    /// The database's message of a failed driver call, prefixed by what the driver was doing.
    static DbError fromSql(const QSqlError &error);
};
