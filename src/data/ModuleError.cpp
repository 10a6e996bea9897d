#include "ModuleError.h"

ModuleError::ModuleError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString ModuleError::message() const
{
    return QString::fromUtf8(what());
}

QString failureText(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what()); // a ModuleError's what() is its message's UTF-8
    } catch (...) {
    }
    return QStringLiteral("Erro desconhecido no módulo NeoGrid.");
}
