#include "DriverWording.h"

#include <QHash>

namespace DriverWording {

namespace {

// The texts of Qt's QPSQL and QOCI drivers and of QSqlQuery that reach a
// failed statement, connection or transaction.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("Unable to connect"), QStringLiteral("Não foi possível conectar")},
        {QStringLiteral("Unable to logon"), QStringLiteral("Não foi possível conectar")},
        {QStringLiteral("Unable to initialize"), QStringLiteral("Não foi possível iniciar o driver")},
        {QStringLiteral("Could not begin transaction"), QStringLiteral("Não foi possível iniciar a transação")},
        {QStringLiteral("Unable to begin transaction"), QStringLiteral("Não foi possível iniciar a transação")},
        {QStringLiteral("Could not commit transaction"), QStringLiteral("Não foi possível confirmar a transação")},
        {QStringLiteral("Unable to commit transaction"), QStringLiteral("Não foi possível confirmar a transação")},
        {QStringLiteral("Could not rollback transaction"), QStringLiteral("Não foi possível desfazer a transação")},
        {QStringLiteral("Unable to rollback transaction"), QStringLiteral("Não foi possível desfazer a transação")},
        {QStringLiteral("Unable to create query"), QStringLiteral("Não foi possível executar o comando")},
        {QStringLiteral("Unable to execute statement"), QStringLiteral("Não foi possível executar o comando")},
        {QStringLiteral("Unable to execute batch statement"), QStringLiteral("Não foi possível executar o comando em lote")},
        {QStringLiteral("Unable to send query"), QStringLiteral("Não foi possível enviar o comando")},
        {QStringLiteral("Unable to prepare statement"), QStringLiteral("Não foi possível preparar o comando")},
        {QStringLiteral("Unable to alloc statement"), QStringLiteral("Não foi possível preparar o comando")},
        {QStringLiteral("Unable to get statement type"), QStringLiteral("Não foi possível preparar o comando")},
        {QStringLiteral("Unable to bind value"), QStringLiteral("Não foi possível enviar o valor de um parâmetro")},
        {QStringLiteral("Unable to bind column for batch execute"), QStringLiteral("Não foi possível enviar o valor de um parâmetro")},
        {QStringLiteral("Unable to get result"), QStringLiteral("Não foi possível ler o resultado")},
        {QStringLiteral("Unable to goto next"), QStringLiteral("Não foi possível ler o próximo registro")},
        {QStringLiteral("Unable to fetch row"), QStringLiteral("Não foi possível ler o registro")},
        {QStringLiteral("Unable to subscribe"), QStringLiteral("Não foi possível assinar a notificação")},
        {QStringLiteral("Unable to unsubscribe"), QStringLiteral("Não foi possível cancelar a notificação")},
        {QStringLiteral("Query results lost - probably discarded on executing another SQL query."),
         QStringLiteral("Os registros da consulta foram perdidos, provavelmente descartados por outro comando.")},
        {QStringLiteral("Driver not loaded"), QStringLiteral("Driver não carregado")},
        {QStringLiteral("No query"), QStringLiteral("Nenhum comando")},
        {QStringLiteral("Parameter count mismatch"), QStringLiteral("Número de parâmetros incorreto")},
    };
    return words;
}

} // namespace

QString portuguese(const QString &driverText)
{
    // "QPSQL: " and "QOCI: " name the driver: kept, the rest looked up.
    const int colon = driverText.indexOf(QLatin1String(": "));
    const bool named = colon > 0 && driverText.left(colon).startsWith(QLatin1Char('Q'))
        && driverText.left(colon).toUpper() == driverText.left(colon);
    const QString prefix = named ? driverText.left(colon + 2) : QString();
    const QString words = driverText.mid(prefix.size()).trimmed();
    const auto found = table().constFind(words);
    return found == table().constEnd() ? driverText : prefix + found.value();
}

QString whyServerEndedStatement(const QString &sqlState, const QString &serverText)
{
    // Oracle's: a lock that a NOWAIT or WAIT n gave up on, the call timeout, a broken call.
    if (sqlState == QLatin1String("ORA-00054") || sqlState == QLatin1String("ORA-30006"))
        return QStringLiteral("Tempo de espera esgotado: outra sessão mantém bloqueado um registro ou tabela que o comando usa. ");
    // The client's call timeout: ODPI's own code, or Oracle's where ODPI passes it on (19c and later clients
    // answer ORA-03156; 18c's ORA-03136 or ORA-12161 when ODPI could not read the timeout back).
    if (sqlState == QLatin1String("DPI-1067") || sqlState == QLatin1String("ORA-03156") || sqlState == QLatin1String("ORA-03136")
        || sqlState == QLatin1String("ORA-12161"))
        return QStringLiteral("Tempo limite do comando esgotado (limites NEOGRID_STATEMENT_TIMEOUT e NEOGRID_DEAD_PEER_TIMEOUT somados). ");
    if (sqlState == QLatin1String("ORA-01013"))
        return QStringLiteral("Comando cancelado a pedido. ");
    if (sqlState == QLatin1String("55P03"))
        return QStringLiteral("Tempo de espera esgotado: outra sessão mantém bloqueado um registro ou tabela que o comando usa"
                              " (limite NEOGRID_LOCK_TIMEOUT). ");
    if (sqlState == QLatin1String("57014") && serverText.contains(QLatin1String("statement timeout")))
        return QStringLiteral("Tempo limite do comando esgotado (limite NEOGRID_STATEMENT_TIMEOUT). ");
    if (sqlState == QLatin1String("57014") && serverText.contains(QLatin1String("user request")))
        return QStringLiteral("Comando cancelado a pedido. ");
    return QString();
}

QString whyConnectionFailed(const QString &nativeCode, const QString &clientText)
{
    struct Cause {
        const char *sign; // an Oracle error code, or words of libpq's message
        const char *why;
    };
    static const Cause causes[] = {
        {"ORA-01017", "o usuário ou a senha foram recusados pelo servidor"},
        {"ORA-28000", "a conta do usuário está bloqueada no servidor"},
        {"ORA-12154", "o nome do serviço não foi encontrado na configuração do cliente Oracle (tnsnames.ora)"},
        {"ORA-12514", "o servidor não conhece o serviço informado"},
        {"ORA-12541", "não há serviço de escuta (listener) no endereço e porta informados"},
        {"ORA-12170", "o servidor não respondeu dentro do tempo limite de conexão"},
        {"ORA-12543", "o endereço do servidor não pode ser alcançado"},
        {"Connection refused", "o servidor recusou a conexão: ele não está no ar ou não atende nessa porta"},
        {"Conexão recusada", "o servidor recusou a conexão: ele não está no ar ou não atende nessa porta"},
        {"could not translate host name", "o nome do servidor não foi encontrado"},
        {"timeout expired", "o servidor não respondeu dentro do tempo limite de conexão"},
        {"no password supplied", "o servidor exige uma senha e nenhuma foi informada"},
        {"password authentication failed", "o usuário ou a senha foram recusados pelo servidor"},
        {"does not exist", "o banco de dados ou o usuário informado não existe no servidor"},
        {"no pg_hba.conf entry", "o servidor não aceita conexões deste computador com este usuário"},
        {"Network is unreachable", "a rede do servidor não pode ser alcançada"},
        {"No route to host", "a rede do servidor não pode ser alcançada"},
    };
    // No word from the database client (the Oracle client library not
    // loaded, a driver missing): the driver's own message says it already.
    if (clientText.trimmed().isEmpty())
        return QString();
    QString why = QStringLiteral("verifique o servidor, a porta, o usuário e a senha da conexão");
    for (const Cause &cause : causes) {
        const QString sign = QString::fromUtf8(cause.sign);
        if (nativeCode == sign || clientText.contains(sign)) {
            why = QString::fromUtf8(cause.why);
            break;
        }
    }
    return QStringLiteral("Não foi possível conectar ao banco de dados: %1. ").arg(why);
}

QString serverNotice(const QString &severity, const QString &sqlState, const QString &serverText)
{
    struct Cause {
        const char *sqlState;
        const char *why;
    };
    static const Cause causes[] = {
        {"57P01", "o servidor encerrou a sessão por ordem de um administrador"},
        {"57P02", "o servidor encerrou a sessão porque outro processo dele falhou; a próxima conexão começa outra"},
        {"57P03", "o servidor não aceita conexões agora"},
        {"57P05", "o servidor encerrou a sessão, parada por tempo demais"},
        {"25P03", "o servidor encerrou a sessão, parada por tempo demais dentro de uma transação"},
    };
    QString why;
    for (const Cause &cause : causes) {
        if (sqlState == QLatin1String(cause.sqlState))
            why = QString::fromUtf8(cause.why);
    }
    if (why.isEmpty()) {
        const bool ended = severity == QLatin1String("FATAL") || severity == QLatin1String("PANIC");
        why = ended ? QStringLiteral("o servidor encerrou a sessão") : QStringLiteral("o servidor enviou um aviso");
    }
    const QString text = serverText.simplified();
    return QStringLiteral("Aviso do banco de dados: %1 (%2).").arg(why, text.isEmpty() ? severity : text);
}

} // namespace DriverWording
