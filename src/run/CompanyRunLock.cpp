#include "CompanyRunLock.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DriverKind.h"
#include "ModuleError.h"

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
    take();
    m_session = connection.sessionNumber();
}

void CompanyRunLock::take()
{
    if (!m_connection.kind().tryTakeRunLock(m_connection, m_company))
        throw busy(m_company);
}

void CompanyRunLock::confirm(Written written)
{
    QString reason;
    if (m_connection.isOpen() && m_connection.sessionNumber() == m_session) {
        try {
            take();
            if (m_connection.sessionNumber() == m_session)
                return; // the session that took the lock answers for it
        } catch (const DbError &e) {
            reason = QLatin1Char(' ') + e.message(); // lost, and the lock with it
        }
    }
    if (written == Written::Some) {
        // Another run may have written some of the files meanwhile: the
        // company fails rather than mix its files with the other run's.
        m_session = m_connection.sessionNumber();
        throw ModuleError(QStringLiteral("A sessão de banco de dados que reservava a empresa %1 para esta execução foi perdida"
                                         " depois dos primeiros arquivos: outra execução pode ter gravado arquivos da empresa"
                                         " nesse meio-tempo; os arquivos restantes não foram gravados.%2")
                              .arg(m_company)
                              .arg(reason));
    }
    // Nothing of the company written yet: the lock is taken again on a
    // session opened anew, unless another run has taken it meanwhile.
    m_connection.reopenIfLost();
    take();
    m_session = m_connection.sessionNumber();
}

void CompanyRunLock::release()
{
    m_released = true;
    if (!m_connection.isOpen() || m_connection.sessionNumber() != m_session)
        return; // the session that held the lock is gone, and the lock with it
    m_connection.kind().releaseRunLock(m_connection, m_company);
}

CompanyRunLock::~CompanyRunLock()
{
    if (m_released)
        return;
    try {
        release();
    } catch (...) {
        // lost just now: the lock went with the session
    }
}
