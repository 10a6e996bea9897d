#pragma once

class DbConnection;

// A transaction for a scope: started unless one is open; commit() commits
// it, and leaving the scope without it rolls it back, keeping the error that
// left (a failed rollback never hides it). A transaction that was open
// before is the caller's: it is committed or rolled back only when the
// guard is told to end an open transaction too (a save ends whatever is open).
class TransactionGuard
{
public:
    enum class Open { LeftToCaller, EndedHere };

    explicit TransactionGuard(DbConnection &connection, Open open = Open::LeftToCaller);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    /// Commits the transaction this guard ends. Throws DbError.
    void commit();
    /// True when this guard started the transaction.
    bool startedHere() const { return m_started; }

private:
    bool ends() const;

    DbConnection &m_connection;
    bool m_started = false;
    bool m_endsOpen = false;
    bool m_done = false;
};
