#pragma once

#include "DriverKind.h"

// The host's Oracle database through the module's own driver on ODPI-C: it
// is registered with Qt SQL, takes the connect and call timeouts as options,
// and its session's waits are watched (a break, and the call timeout).
class OracleKind : public DriverKind
{
public:
    QString name() const override;
    const SqlDialect &dialect() const override;
    void makeAvailable() const override;
    CurrentText currentText() const override;
    void configure(QSqlDatabase &db, const ConnectSettings &settings) const override;
    std::unique_ptr<ServerWaitWatch> sessionOpened(const QSqlDatabase &db, int serverWaitSeconds) const override;
};

// Oracle through Qt's own QOCI plugin, for a user who has one built for the
// client: neither timeout reaches it (the client's sqlnet.ora bounds them).
class QociKind : public DriverKind
{
public:
    QString name() const override;
    const SqlDialect &dialect() const override;
    void configure(QSqlDatabase &db, const ConnectSettings &settings) const override;
};
