#include "ModuleError.h"

ModuleError::ModuleError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString ModuleError::message() const
{
    return QString::fromUtf8(what());
}
