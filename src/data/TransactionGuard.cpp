#include "TransactionGuard.h"

#include "DbConnection.h"
#include "DbError.h"

TransactionGuard::TransactionGuard(DbConnection &connection, Open open)
    : m_connection(connection)
    , m_endsOpen(open == Open::EndedHere)
{
    if (!m_connection.inTransaction()) {
        m_connection.startTransaction();
        m_started = true;
    }
}

TransactionGuard::~TransactionGuard()
{
    if (m_done || !ends() || !m_connection.inTransaction())
        return;
    try {
        m_connection.rollback();
    } catch (const DbError &) {
        // the error that left the scope is the one to report
    }
}

bool TransactionGuard::ends() const
{
    return m_started || m_endsOpen;
}

void TransactionGuard::commit()
{
    if (ends() && m_connection.inTransaction())
        m_connection.commit();
    m_done = true;
}
