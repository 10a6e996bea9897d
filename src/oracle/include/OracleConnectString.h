#pragma once

#include <QString>

// The ERP's connect string (a TNS alias, an Easy Connect string or a
// connect descriptor) with a bound on the wait while connecting, where the
// client can take one in the string itself.
namespace OracleConnectString {

/// `target` with a connect timeout of `seconds` (0: unchanged): "?connect_timeout=N"
/// on an Easy Connect string (client 19 or later), "(CONNECT_TIMEOUT=N)" in a
/// descriptor (client 12.1 or later). A TNS alias, an older client or a
/// string that already names a timeout stays as it is (sqlnet.ora's
/// SQLNET.OUTBOUND_CONNECT_TIMEOUT bounds it there).
QString withConnectTimeout(const QString &target, int seconds, int clientMajor, int clientMinor);

} // namespace OracleConnectString
