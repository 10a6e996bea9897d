#include "IntegracaoNeoGridReridediPeriodoSelecionado.h"

#include "DateEditor.h"
#include "IntegracaoNeoGridDataModule.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"
#include "ToolBarSeparator.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TF_IntegracaoNeoGridReridediPeriodoSelecionado::TF_IntegracaoNeoGridReridediPeriodoSelecionado(DbConnection &connection, QWidget *parent)
    : TCF_Single_FormXE(parent)
    , m_connection(connection)
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridReridediPeriodoSelecionado"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Reridedi - Período"));
    resize(431, 197 + Panel_ToolBar->height());
    B_Sair->setText(QStringLiteral("&Gerar"));
    setB_SairClick([this] { B_SairClick(B_Sair); });
    b_cancelar = new SpeedButton(QStringLiteral("b_cancelar"), QStringLiteral("&Cancelar"), QStringLiteral("Fechar a janela"), true, this);
    addToToolBar(b_cancelar);
    addToToolBar(new ToolBarSeparator(QStringLiteral("ToolButton1"), 8, this));
    connect(b_cancelar, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { b_cancelarClick(b_cancelar); }); });

    auto *body = new QWidget(this);
    // Captions end just before their editors, whatever the display's font.
    auto caption = [body](const QString &text, int top) {
        auto *l = new QLabel(text, body);
        l->adjustSize();
        l->move(std::min(32, 89 - l->width()), top);
    };
    caption(QStringLiteral("Data Inicial"), 75 - 37);
    cxDateEditInicial = new DateEditor(body);
    cxDateEditInicial->setObjectName(QStringLiteral("cxDateEditInicial"));
    cxDateEditInicial->setGeometry(93, 72 - 37, 121, 21);
    caption(QStringLiteral("Data Final"), 107 - 37);
    cxDateEditFinal = new DateEditor(body);
    cxDateEditFinal->setObjectName(QStringLiteral("cxDateEditFinal"));
    cxDateEditFinal->setGeometry(93, 101 - 37, 121, 21);
    setTabOrder(cxDateEditInicial, cxDateEditFinal);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, body, 1);

    OnShow = [this](QObject *sender) { FormShow(sender); };
    formCreated();
}

void TF_IntegracaoNeoGridReridediPeriodoSelecionado::FormShow(QObject *)
{
    cxDateEditInicial->setValue(QDate::currentDate());
    cxDateEditFinal->setValue(QDate::currentDate());
}

void TF_IntegracaoNeoGridReridediPeriodoSelecionado::B_SairClick(QObject *)
{
    v_confirmar = true;
    // The date being typed is taken over before the dates are read.
    if (cxDateEditInicial->hasFocus())
        cxDateEditFinal->setFocus();
    else if (cxDateEditFinal->hasFocus())
        cxDateEditInicial->setFocus();
    cxDateEditInicial->interpretText();
    cxDateEditFinal->interpretText();

    // An emptied field is no period: refused before it could reach a run.
    if (cxDateEditInicial->isEmpty() || cxDateEditFinal->isEmpty()) {
        ScreenSupport::notices().show(Notices::Kind::Warning, QStringLiteral("Informe a Data Inicial e a Data Final."), Notices::Buttons::Ok);
        v_confirmar = false;
        throw SilentAbort();
    }
    if (!(cxDateEditFinal->value() >= cxDateEditInicial->value())) {
        ScreenSupport::notices().show(Notices::Kind::Warning, QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!"),
                                      Notices::Buttons::Ok);
        v_confirmar = false;
        throw SilentAbort();
    }
    if (ScreenSupport::notices().show(Notices::Kind::Confirmation, QStringLiteral("Confirma a Geração dos Arquivos NeoGrid/Reridedi ?"),
                                      Notices::Buttons::YesNo)
        != Notices::Answer::Yes)
        return;
    QVector<CompanyOutcome> outcomes;
    {
        TF_IntegracaoNeoGridDataModule run(m_connection);
        outcomes = run.gerar_arquivos(vCodigoEmpresa, cxDateEditInicial->value(), cxDateEditFinal->value(), false);
    }
    TF_IntegracaoNeoGridDataModule::showClosingMessage(outcomes, ScreenSupport::notices());
    close();
}

void TF_IntegracaoNeoGridReridediPeriodoSelecionado::b_cancelarClick(QObject *)
{
    v_confirmar = false;
    close();
}
