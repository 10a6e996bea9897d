#pragma once

#include <QString>
#include <QStringList>

// What happened to one company of a run.
struct CompanyOutcome
{
    int codigoEmpresa = 0;
    QString folder;        // integracao_neogrid_caminho as stored
    QStringList files;     // the files written, in order
    QString message;       // empty on success, else "Erro: " and the error
    QString historyError;  // empty when the history row was written, else the database's message
    bool succeeded() const { return message.isEmpty(); }
};

// Follows a run as it goes (progress on a terminal, a dialog).
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void companyStarted(int codigoEmpresa, const QString &folder) { Q_UNUSED(codigoEmpresa); Q_UNUSED(folder); }
    virtual void fileStarted(const QString &path) { Q_UNUSED(path); }
    virtual void companyFinished(const CompanyOutcome &outcome) { Q_UNUSED(outcome); }
};
