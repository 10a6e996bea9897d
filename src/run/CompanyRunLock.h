#pragma once

#include <QtGlobal>

class DbConnection;

// One run at a time writes a company's files, across processes and
// machines: a lock in the database, taken without waiting when the company's
// run starts and held by the session until its history row is written. A
// second run meanwhile fails that company at once instead of interleaving
// its files with the first one's.
class CompanyRunLock
{
public:
    /// Takes the lock of `company` on `connection`'s session; throws
    /// ModuleError saying that another run holds it.
    CompanyRunLock(DbConnection &connection, int company);
    /// Gives the lock back (a lost session has given it back already).
    ~CompanyRunLock();

    CompanyRunLock(const CompanyRunLock &) = delete;
    CompanyRunLock &operator=(const CompanyRunLock &) = delete;

private:
    DbConnection &m_connection;
    int m_company;
    quint64 m_session = 0; // the session that holds the lock
};
