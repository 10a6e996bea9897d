#include "GlobalLibrary.h"

#include "CompanyCode.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "DriverKind.h"
#include "FormatSettings.h"
#include "HostObjects.h"
#include "ModuleError.h"
#include "NotificationLog.h"
#include "RoleSecretStore.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QRegularExpression>


TGlobal_Library *Global_Library = nullptr;

namespace {

constexpr const char *kDefaultCompany = "DEFAULT COMPANY";

} // namespace

TGlobal_Library::TGlobal_Library(const DeploymentSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dbx(new DbConnection(this))
    , m_threads(new DbConnection(this))
{
    m_dbx->setDriverName(m_settings.driver);
    m_dbx->setStreamsThroughClient(m_settings.streamsThroughClient);
    m_dbx->setBeforeConnect([this](DbConnection &connection) {
        if (!m_settings.problem.isEmpty())
            throw ModuleError(m_settings.problem);
        connection.setConnectTimeout(m_settings.connectTimeout);
        connection.setWaitLimits(m_settings.waitLimits);
    });
    m_dbx->setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
    // The second connection stays closed; were it opened, it would take the
    // shared connection's parameters and run the same session set-up.
    m_threads->setDriverName(m_settings.driver);
    m_threads->setBeforeConnect([this](DbConnection &) { SQLconectionThreadsBeforeConnect(); });
    m_threads->setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
    m_threads->close();
}

TGlobal_Library::~TGlobal_Library()
{
    m_threads->close();
    m_dbx->close();
}

namespace {

// Where the role password came from, as a refusal names it.
QString rolePasswordSource()
{
    if (!qEnvironmentVariableIsEmpty("NEOGRID_ROLE_PASSWORD"))
        return QStringLiteral("a variável NEOGRID_ROLE_PASSWORD deste computador (a do processo do ERP ou da tarefa agendada)");
    return QStringLiteral("a senha gravada em %1 (neogrid-export --grava-senha-papel)").arg(RoleSecretStore::location());
}

} // namespace

QString TGlobal_Library::rolePassword()
{
    // The setting wins; the machine's store is for an ERP started without it.
    QString password = qEnvironmentVariable("NEOGRID_ROLE_PASSWORD");
    const bool fromSetting = !password.isEmpty();
    if (!fromSetting)
        password = RoleSecretStore::read().value_or(QString());
    if (password.isEmpty()) {
        QString text = QStringLiteral("NEOGRID_ROLE_PASSWORD não está definida: o papel %1 do banco de dados não pode ser habilitado.")
                           .arg(QLatin1String(HostObjects::ApplicationRole));
        if (RoleSecretStore::available())
            text += QStringLiteral(" Defina-a, ou grave a senha neste computador com neogrid-export --grava-senha-papel (como administrador).");
        throw ModuleError(text);
    }
    if (!rolePasswordIsValid(password)) {
        throw ModuleError(fromSetting ? QStringLiteral("NEOGRID_ROLE_PASSWORD só pode conter letras, dígitos e '_'.")
                                  : QStringLiteral("A senha do papel gravada em %1 só pode conter letras, dígitos e '_'.")
                                        .arg(RoleSecretStore::location()));
    }
    return password;
}

bool TGlobal_Library::rolePasswordIsValid(const QString &password)
{
    // The host's SET ROLE takes no bind variables, so the password is part of the statement's text.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    return allowed.match(password).hasMatch();
}

double TGlobal_Library::defaultCompany(const DbConnection &connection)
{
    // Text that is no number counts as company 0; a number must be a code.
    return CompanyCode::fromText(connection.param(QLatin1String(kDefaultCompany)).value_or(QString())).value_or(0);
}

void TGlobal_Library::DBXConnectionAfterConnect(DbConnection &connection)
{
    const SqlDialect &dialect = connection.dialect();
    DbQuery query(&connection);

    const QString password = rolePassword();
    // A refused role password (ORA-01979) says first, in Portuguese, which
    // role and where its password is set; the database's text follows.
    try {
        connection.kind().enableRole(connection, QLatin1String(HostObjects::ApplicationRole), password);
    } catch (const DbError &e) {
        if (e.message().contains(QLatin1String("ORA-01979"))) {
            throw DbError(QStringLiteral("A senha do papel %1 do banco de dados foi recusada: confira %2. %3")
                              .arg(QLatin1String(HostObjects::ApplicationRole), rolePasswordSource(), e.message()));
        }
        throw;
    }

    query.setSql({dialect.callProcedure(QLatin1String(HostObjects::SetNlsParameters))});
    query.execSql();

    query.setSql({dialect.callProcedure(QLatin1String(HostObjects::SetEmpresa), {QStringLiteral(":empresa")})});
    query.paramByName(QStringLiteral("empresa")).setFloat(defaultCompany(connection));
    query.execSql();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    CompanyCode::checked(codigo_empresa);
    DbQuery query(m_dbx);
    query.setSql({m_dbx->dialect().callProcedure(QLatin1String(HostObjects::SetEmpresa), {QStringLiteral(":empresa")})});
    query.paramByName(QStringLiteral("empresa")).setFloat(codigo_empresa);
    query.execSql();
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    NotificationLog::append(NotificationLog::hostLogFolder(), msg, Nome, QDateTime::currentDateTime());
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect()
{
    m_threads->copyParametersFrom(*m_dbx);
    m_threads->setParam(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}
