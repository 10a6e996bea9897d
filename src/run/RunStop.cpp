#include "RunStop.h"

#include "ModuleError.h"
#include "StopRequest.h"

#include <csignal>

namespace RunStop {

bool requested()
{
    return StopRequest::requested();
}

namespace {

QString signalName()
{
    switch (StopRequest::signal()) {
    case SIGINT: return QStringLiteral("SIGINT (Ctrl+C)");
    case SIGTERM: return QStringLiteral("SIGTERM");
#ifdef SIGHUP
    case SIGHUP: return QStringLiteral("SIGHUP (o terminal foi fechado)");
#endif
    default: return QString::number(StopRequest::signal());
    }
}

} // namespace

QString message()
{
    return QStringLiteral("Execução interrompida: o processo recebeu o sinal %1 para parar.").arg(signalName());
}

QString arrivedAfterTheEnd()
{
    return QStringLiteral("O sinal %1 chegou depois da última gravação: a execução já tinha terminado e nada foi interrompido.")
        .arg(signalName());
}

void throwIfRequested()
{
    if (StopRequest::requested())
        throw ModuleError(message());
}

QString failureText(const std::exception &error)
{
    return StopRequest::requested() ? message() : QString::fromUtf8(error.what()); // a ModuleError's what() is its message in UTF-8
}

} // namespace RunStop
