#pragma once

#include <QString>
#include <QStringList>

// What happened to one company of a run.
struct CompanyOutcome
{
    int codigoEmpresa = 0;
    QString storedCode;    // the code as stored, when it is no company code ("NaN", "12.5"); else empty
    QString folder;        // integracao_neogrid_caminho as stored
    QStringList files;     // the files written, in order
    QString message;       // empty on success, else "Erro: " and the error
    QString historyError;  // empty when the history row was written, else the database's message
    QStringList warnings;  // what the run did on its own that the report should say (a stale lock file replaced)
    bool succeeded() const { return message.isEmpty(); }
    /// The company's code as the report and the closing message show it.
    QString shownCode() const { return storedCode.isEmpty() ? QString::number(codigoEmpresa) : storedCode; }
};
