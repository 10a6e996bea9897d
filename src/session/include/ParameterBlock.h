#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DbConnection;

// The connection parameter block that the host passes to DBSyncXE: lines of
// NAME=VALUE in the ANSI code page, separated by CR LF, LF or CR. Names match
// without regard to letter case and nothing is trimmed; the value is what
// follows the first '='; the first line of a name counts; other lines are ignored.
struct ParameterBlock
{
    static constexpr const char *ServerName = "SERVER NAME";
    static constexpr const char *UserName = "USER NAME";
    static constexpr const char *Password = "PASSWORD";
    static constexpr const char *DefaultCompany = "DEFAULT COMPANY";

    std::optional<QString> serverName;
    std::optional<QString> userName;
    std::optional<QString> password;
    std::optional<QString> defaultCompany;

    static ParameterBlock parse(const QByteArray &ansiText);
    /// The same block already decoded from the host's code page.
    static ParameterBlock parseText(const QString &text);

    /// Stores the values in the connection, in the order server, user,
    /// password, default company; a missing line empties its setting (the
    /// default company is removed).
    void applyTo(DbConnection &connection) const;
};
