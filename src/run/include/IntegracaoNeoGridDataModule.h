#pragma once

#include "SellOutRunSteps.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class CompanyRunLock;
class DbConnection;
class Notices;

// A generation run: for one company, or every company with enabled
// products, the five sell-out files in the company's folder and one history
// row per company, one company after another, on the run's steps and
// queries (SellOutRunSteps), all on the shared connection. Lives for one
// run. User-interface thread (or the tool's main thread) only.
class TF_IntegracaoNeoGridDataModule : public QObject, public SellOutRunSteps
{
    Q_OBJECT
public:
    /// `notices` shows the closing message of a manual run (may be null for automatic runs).
    TF_IntegracaoNeoGridDataModule(DbConnection &connection, Notices *notices, QObject *parent = nullptr);
    ~TF_IntegracaoNeoGridDataModule() override;

    /// Runs the generation for `codigo_empresa` (0: every company with
    /// enabled products) and the period, both dates inclusive. A company's
    /// failure is recorded in its history row and the run goes on; a manual
    /// run (`Automatico` false) ends with one message box. Returns each
    /// company's outcome. Throws when the companies cannot be selected.
    QVector<CompanyOutcome> gerar_arquivos(int codigo_empresa, const QDate &data_inicial, const QDate &data_final,
                                           bool Automatico);

    /// True when a stop of the process failed a company of the last run or
    /// kept one from starting; false when it came after the run's last commit.
    bool interrupted() const { return m_interrupted; }

    /// The closing message of a manual run: the error box listing every
    /// failed company, or the success box when all succeeded.
    static QString closingMessage(const QVector<CompanyOutcome> &outcomes, bool *failed);

private:
    void gerar_arquivo_produtos(int codigo_empresa, const QString &caminho, const QString &arquivo);
    void gerar_arquivo_cds(int codigo_empresa, const QString &caminho, const QString &arquivo);
    void gerar_arquivo_estoque(int codigo_empresa, const QString &caminho, const QString &arquivo,
                               const QDate &data_inicial, const QDate &data_final);
    void gerar_arquivo_vendas(int codigo_empresa, const QString &caminho, const QString &arquivo,
                              const QDate &data_inicial, const QDate &data_final);
    void gerar_arquivo_clientes(int codigo_empresa, const QString &caminho, const QString &arquivo,
                                const QDate &data_inicial, const QDate &data_final);

    /// fillFile, then the file replaces the earlier one.
    void writeFile(const QString &caminho, const QString &arquivo, DbQuery &header, DbQuery &detail);

    Notices *m_notices;
    QStringList m_filesOfCompany;
    CompanyRunLock *m_runLock = nullptr; // the company's, while its files are written
    bool m_interrupted = false;
};
