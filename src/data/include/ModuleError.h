#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// The common base of the module's errors: every ordinary failure (database,
// file, a refused value) is one of these and carries a message for the user.
class ModuleError : public std::runtime_error
{
public:
    explicit ModuleError(const QString &message);

    /// The message as text (the what() bytes are its UTF-8 form).
    QString message() const;
};

// A file or folder operation that failed; the message names the path and the
// operating system's reason.
class IoError : public ModuleError
{
public:
    using ModuleError::ModuleError;
};

/// What a caught failure says to the user, for every catch-all of the
/// module's: a module error's message, another exception's own text, or
/// "Erro desconhecido no módulo NeoGrid." for what carries none.
QString failureText(std::exception_ptr failure);
