#pragma once

// The objects of the host's database that the module calls, as its
// statements spell them.
namespace HostObjects {

inline constexpr const char *ApplicationRole = "TELKA_USER";
inline constexpr const char *SetNlsParameters = "TELKA.SET_NLS_PARAMETERS";
inline constexpr const char *SetEmpresa = "TELKA.PKG_TELKA.SET_EMPRESA";
inline constexpr const char *GetNoInsert = "telka.pkg_telka.get_NO_INSERT";
inline constexpr const char *GetNoUpdate = "telka.pkg_telka.get_NO_UPDATE";
inline constexpr const char *GetNoDelete = "telka.pkg_telka.get_NO_DELETE";
inline constexpr const char *CompanyTable = "telka_fis.empresa";
inline constexpr const char *EnabledProductTable = "telka_ven.produto_neogrid";
inline constexpr const char *HistoryTable = "telka_ven.historico_neogrid";
inline constexpr const char *HistorySequence = "telka_ven.sq_historico_neogrid";
inline constexpr const char *EnabledProductSequence = "telka_ven.sq_produto_neogrid";

} // namespace HostObjects
