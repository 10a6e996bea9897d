#include "OracleErrors.h"

#include "Dpi.h"
#include "OracleClientFile.h"

#include <QRegularExpression>

namespace OracleErrors {

namespace {

QString messageText(const dpiErrorInfo &error)
{
    if (!error.message)
        return QString();
    return QString::fromUtf8(error.message, int(error.messageLength)).trimmed();
}

} // namespace

QString nativeCode(const dpiErrorInfo &error)
{
    const QString text = messageText(error);
    static const QRegularExpression code(QStringLiteral("^(ORA|DPI|PLS|TNS)-\\d+"));
    const QRegularExpressionMatch m = code.match(text);
    if (m.hasMatch())
        return m.captured(0);
    if (error.code > 0)
        return QStringLiteral("ORA-%1").arg(error.code, 5, 10, QLatin1Char('0'));
    return QString();
}

QString clientLoadMessage(const dpiErrorInfo &error)
{
    const QString text = messageText(error);
    const int bits = int(sizeof(void *) * 8);
    const QString install = QStringLiteral("Instale o Oracle Client (ou o Instant Client) 11.2 ou posterior de %1 bits, o mesmo que o ERP usa, %2.")
                                .arg(bits)
                                .arg(OracleClientFile::searchedPlaces());
    if (text.startsWith(QLatin1String("DPI-1050"))) { // too old
        static const QRegularExpression versions(QStringLiteral("version (\\d+)\\.(\\d+)"));
        const QRegularExpressionMatch m = versions.match(text);
        const QString found = m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : QStringLiteral("?");
        return QStringLiteral("O cliente Oracle encontrado (%1) é da versão %2; o módulo precisa da versão 11.2 ou posterior. %3 (%4)")
            .arg(OracleClientFile::name(), found, install, text);
    }
    // DPI-1047: the system's reason between the first pair of quotes.
    QString reason = text;
    const int open = text.indexOf(QLatin1Char('"'));
    const int close = open >= 0 ? text.indexOf(QLatin1Char('"'), open + 1) : -1;
    if (close > open)
        reason = text.mid(open + 1, close - open - 1);
    // The system's reason stays, after what it means, for whoever supports the installation.
    QString meaning = QStringLiteral("a biblioteca não pôde ser carregada");
    QString wrongBitness;
    // Windows' reasons come in English (ODPI asks for them so); the loader's
    // on Linux in the process's language, English or Portuguese.
    static const QRegularExpression otherBitness(
        QStringLiteral("not the correct architecture|not a valid Win32|ELF class|classe ELF"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notFound(
        QStringLiteral("cannot open shared object file|abrir arquivo compartilhado|could not be found|module not found"),
        QRegularExpression::CaseInsensitiveOption);
    if (otherBitness.match(reason).hasMatch()) {
        meaning = QStringLiteral("a biblioteca encontrada é de outra arquitetura");
        wrongBitness = QStringLiteral(" O cliente encontrado é de outra arquitetura: o módulo é de %1 bits e precisa de um cliente Oracle de %1 bits.")
                           .arg(bits);
    } else if (notFound.match(reason).hasMatch()) {
        // A client file that is there and still "not found" lacks a library
        // it depends on (Instant Client 12.2 and later need Microsoft's
        // Visual C++ runtime): installing another client would not help.
        const QString found = OracleClientFile::locate();
        if (found.isEmpty())
            meaning = QStringLiteral("a biblioteca não foi encontrada");
        else
            return QStringLiteral("O cliente Oracle foi encontrado em %1, mas uma biblioteca de que ele depende não foi encontrada (%2). "
                                  "O Instant Client 12.2 e posteriores precisam do Microsoft Visual C++ Redistributable de %3 bits "
                                  "da versão que a Oracle indica para o cliente: instale-o, ou reinstale o cliente Oracle completo.")
                .arg(found, reason)
                .arg(bits);
    }
    return QStringLiteral("Não foi possível carregar o cliente Oracle (%1, %2 bits): %3 (%4).%5 %6")
        .arg(OracleClientFile::name())
        .arg(bits)
        .arg(meaning, reason, wrongBitness, install);
}

QSqlError sqlError(const dpiErrorInfo &error, const QString &doing, QSqlError::ErrorType type)
{
    const QString text = messageText(error);
    if (text.startsWith(QLatin1String("DPI-1047")) || text.startsWith(QLatin1String("DPI-1050")))
        return QSqlError(clientLoadMessage(error), QString(), QSqlError::ConnectionError, nativeCode(error));
    return QSqlError(doing, text.isEmpty() ? QStringLiteral("erro sem mensagem do cliente Oracle") : text, type, nativeCode(error));
}

QSqlError lastError(const dpiContext *context, const QString &doing, QSqlError::ErrorType type)
{
    dpiErrorInfo error{};
    if (context)
        dpiContext_getError(context, &error);
    return sqlError(error, doing, type);
}

} // namespace OracleErrors
