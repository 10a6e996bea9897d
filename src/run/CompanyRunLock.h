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
    enum class Written { Nothing, Some };
    /// Before each of the company's files is committed: the lock is still
    /// this run's. A session lost meanwhile (killed, a network fault) took
    /// the lock with it: with nothing of the company written yet, the lock is
    /// taken again on a session opened anew; once some of its files are
    /// written, or when another run holds the lock now, throws ModuleError
    /// and the company fails with nothing more written.
    void confirm(Written written);
    /// Gives the lock back now; throws DbError when the database refuses.
    void release();
    /// Gives the lock back unless release() did (a lost session has given it back already).
    ~CompanyRunLock();

    CompanyRunLock(const CompanyRunLock &) = delete;
    CompanyRunLock &operator=(const CompanyRunLock &) = delete;

private:
    /// Takes the lock on the connection's current session, or confirms it
    /// when that session holds it; throws when another session holds it.
    void take();

    DbConnection &m_connection;
    int m_company;
    quint64 m_session = 0; // the session that holds the lock
    bool m_released = false;
};
