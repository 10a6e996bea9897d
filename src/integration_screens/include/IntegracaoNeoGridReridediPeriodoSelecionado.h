#pragma once

#include "SingleForm.h"

class DateEditor;
class DbConnection;

// The period dialog of a manual run: two dates, their order checked, a
// confirmation, then the run of the company's files. User-interface thread only.
class TF_IntegracaoNeoGridReridediPeriodoSelecionado : public TCF_Single_FormXE
{
    Q_OBJECT
public:
    /// The run goes on `connection` (the shared connection).
    explicit TF_IntegracaoNeoGridReridediPeriodoSelecionado(DbConnection &connection, QWidget *parent = nullptr);

    /// Both dates today, the focus on the first.
    void FormShow(QObject *Sender);
    /// "&Gerar" (and Ctrl+F4): checks, asks, runs, closes.
    void B_SairClick(QObject *Sender);
    /// "&Cancelar": closes without a run.
    void b_cancelarClick(QObject *Sender);

    bool v_confirmar = false;
    int vCodigoEmpresa = 0;

private:
    /// Refuses (a warning, then SilentAbort) a field empty or holding no date.
    void requireDates();

    // The dialog's parts, named as its users' tools and the tests find them.
    SpeedButton *b_cancelar;
    DateEditor *cxDateEditInicial;
    DateEditor *cxDateEditFinal;
    DbConnection &m_connection;
};
