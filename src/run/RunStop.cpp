#include "RunStop.h"

#include "ModuleError.h"
#include "StopRequest.h"

#include <csignal>

namespace RunStop {

bool requested()
{
    return StopRequest::requested();
}

QString message()
{
    QString signal;
    switch (StopRequest::signal()) {
    case SIGINT: signal = QStringLiteral("SIGINT (Ctrl+C)"); break;
    case SIGTERM: signal = QStringLiteral("SIGTERM"); break;
    default: signal = QStringLiteral("%1").arg(StopRequest::signal()); break;
    }
    return QStringLiteral("Execução interrompida: o processo recebeu o sinal %1 para parar.").arg(signal);
}

void throwIfRequested()
{
    if (StopRequest::requested())
        throw ModuleError(message());
}

QString failureText(const ModuleError &error)
{
    return StopRequest::requested() ? message() : error.message();
}

} // namespace RunStop
