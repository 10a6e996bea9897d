#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DbConnection;
class DbQuery;
class SqlDialect;

// The statements of the helpers below, as they are sent.
namespace HelperStatements {
QStringList buscaValor(const QString &tabela, const QString &coluna, const QString &chave, const QString &condicao);
QString proximoSequencial(const SqlDialect &d, const QString &sequencia);
QString dataServidor(const SqlDialect &d);
QStringList entidadeAtiva();
} // namespace HelperStatements

// Small questions to the database. Each routine uses a query of its own on
// `connection` and frees it before returning, also on an error. Table, column
// and sequence names are the calling code's fixed texts; values from data
// always travel as bound parameters.

/// The text form of `coluna` of the first row of `tabela` whose `chave`
/// equals `valor` (bound with its own type), further restricted by
/// `condicao` when that is not empty; no value when no row matches, the
/// empty text when the column is NULL. Database errors are thrown as they are.
std::optional<QString> BuscaValor(DbConnection &connection, const QString &tabela, const QString &coluna,
                                  const QString &chave, const QString &condicao, const QVariant &valor);

/// The next value of the sequence (name trimmed of blanks and control
/// characters); any failure becomes "Sequence NAME não existe!".
double ProximoSequencial(DbConnection &connection, const QString &sequencia);

/// The database server's current date and time, to the second.
QDateTime DataServidor(DbConnection &connection);

/// Whether the query's current row holds unsaved changes: a large object
/// whose modified mark is set; while editing, a field whose text form
/// changed; while inserting, a field that holds a value.
bool RegistroAlterado(const DbQuery *query);

/// The entity's "ativa" flag; 0 (inactive) when there is no such entity or the flag is empty.
qint32 EntidadeAtiva(DbConnection &connection, double idEntidade);
