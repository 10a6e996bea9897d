#pragma once

#include "DbConnection.h"
#include "DeploymentSettings.h"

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
    /// Creates both connections closed, for the installation's `settings`
    /// (the driver, the waits' limits); they hold for the object's life.
    explicit TGlobal_Library(const DeploymentSettings &settings, QObject *parent = nullptr);
    ~TGlobal_Library() override;

    const DeploymentSettings &settings() const { return m_settings; }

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
    /// "DEFAULT COMPANY" of the connection as a number in the system's
    /// format; absent, empty or not a number gives 0; a number that is no
    /// company code ("nan", "inf", 1.5, 99999) throws.
    static double defaultCompany(const DbConnection &connection);

private:
    void SQLconectionThreadsBeforeConnect();

    const DeploymentSettings m_settings;
    DbConnection *m_dbx;
    DbConnection *m_threads;
    bool m_pdvOffline = false;
};

/// The module's session object (created at start-up, freed by LibExit).
extern TGlobal_Library *Global_Library;
