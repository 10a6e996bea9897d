#include "CompanyRunLock.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ModuleError.h"
#include "SqlDialect.h"

namespace {

ModuleError busy(int company)
{
    return ModuleError(QStringLiteral("Outra execução está gerando os arquivos da empresa %1 neste momento (em outra sessão ou"
                                      " computador); nenhum arquivo foi gravado por esta.")
                           .arg(company));
}

} // namespace

CompanyRunLock::CompanyRunLock(DbConnection &connection, int company)
    : m_connection(connection)
    , m_company(company)
{
    const SqlDialect &dialect = connection.dialect();
    DbQuery take(&connection);
    take.setSql({dialect.takeRunLock()});
    take.paramByName(QStringLiteral("empresa")).setFloat(company);
    if (dialect.runLockBusyIsResult()) {
        take.open();
        if (take.field(0).asInteger() != 1)
            throw busy(company);
        m_session = connection.sessionNumber();
        return;
    }
    try {
        take.execSql();
    } catch (const ModuleError &e) {
        if (e.message().contains(QLatin1String(SqlDialect::kRunLockBusy)))
            throw busy(company);
        throw;
    }
    m_session = connection.sessionNumber();
}

CompanyRunLock::~CompanyRunLock()
{
    if (!m_connection.isOpen() || m_connection.sessionNumber() != m_session)
        return; // the session that held the lock is gone, and the lock with it
    try {
        DbQuery release(&m_connection);
        release.setSql({m_connection.dialect().releaseRunLock()});
        release.paramByName(QStringLiteral("empresa")).setFloat(m_company);
        release.execSql();
    } catch (...) {
        // lost just now: the lock went with the session
    }
}
