#pragma once

#include "DbConnection.h"

#include <QObject>
#include <QString>

class DbConnection;

// The session object: owns the module's shared database connection and
// prepares every session opened on it (application role, national-language
// parameters, working company). One instance, Global_Library, lives from the
// module's start-up to LibExit. User-interface thread only.
class TGlobal_Library : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ePDVOFFLine READ ePDVOFFLine WRITE setEPDVOFFLine)

public:
    /// Creates both connections closed; the driver comes from NEOGRID_DRIVER.
    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    /// The shared connection on which every query of the module runs.
    DbConnection &DBXConnection() const { return *m_dbx; }
    /// A second connection that the module keeps closed.
    DbConnection &SQLconectionThreads() const { return *m_threads; }

    /// Offline point-of-sale flag; nothing in the module sets it.
    bool ePDVOFFLine() const { return m_pdvOffline; }
    void setEPDVOFFLine(bool on) { m_pdvOffline = on; }

    /// Makes `codigo_empresa` the working company of the current database
    /// session; the stored "DEFAULT COMPANY" stays as it is.
    void SetEmpresa(double codigo_empresa);

    /// Appends a notification to the day's log file in "LogPDV" beside the host's executable.
    void SaveLog(const QString &msg, const QString &Nome);

    /// The session set-up, run after every opening of `connection`: enables
    /// the role TELKA_USER, sets the national-language parameters and the
    /// working company from the connection's "DEFAULT COMPANY"; the first
    /// failing statement stops it with the database's message.
    static void DBXConnectionAfterConnect(DbConnection &connection);

    /// The role password: the setting NEOGRID_ROLE_PASSWORD, or else the
    /// one stored for the machine (RoleSecretStore); throws when neither
    /// is there or it holds anything but letters, digits and '_'.
    static QString rolePassword();
    /// Whether `password` may be a role password: letters, digits and '_'.
    static bool rolePasswordIsValid(const QString &password);
    /// NEOGRID_CONNECT_TIMEOUT: the longest wait for the server while
    /// connecting, in seconds (15 when unset); throws when it is no such number.
    static int connectTimeout();
    /// NEOGRID_LOCK_TIMEOUT (30 s when unset), NEOGRID_STATEMENT_TIMEOUT
    /// (600 s) and NEOGRID_DEAD_PEER_TIMEOUT (60 s): how long every session
    /// of the module waits for a lock, a statement and a silent server;
    /// throws when a setting is no such number.
    static DbConnection::WaitLimits waitLimits();
    /// NEOGRID_DRIVER, or the module's own Oracle driver (the host's Oracle database) when unset.
    static QString driverName();
    /// "DEFAULT COMPANY" of the connection as a number in the system's
    /// format; absent, empty or not a number gives 0; a number that is no
    /// company code ("nan", "inf", 1.5, 99999) throws.
    static double defaultCompany(const DbConnection &connection);

private:
    void SQLconectionThreadsBeforeConnect();

    DbConnection *m_dbx;
    DbConnection *m_threads;
    bool m_pdvOffline = false;
};

/// The module's session object (created at start-up, freed by LibExit).
extern TGlobal_Library *Global_Library;
