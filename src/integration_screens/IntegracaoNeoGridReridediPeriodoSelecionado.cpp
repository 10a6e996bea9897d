/*
 * Asks for a period and runs the export of one company for it. The caller sets vCodigoEmpresa
 * before exec and reads v_confirmar afterwards. Showing the dialog fills in today's date twice;
 * the "Gerar" button then checks both fields, compares them, asks for confirmation, runs the
 * export, reports the outcome and closes. A refused date shows a notice, sets v_confirmar back to
 * false and throws SilentAbort, which leaves the dialog open for correction.
 */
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
    // The base's exit button serves as "Gerar" here, so its click must lead to the run.
    // B_SairClick closes the window itself, and only once the run has been reported.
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
        // The width is final only after adjustSize. A caption 50 pixels wide starts at 32 and ends
        // at 82; one of 70 starts at 19 and ends at 89, still 4 pixels before the editors at 93.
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
    // Set at each show, so dates from an earlier showing do not stay. The two equal dates form a
    // valid period of one day.
    cxDateEditInicial->setValue(QDate::currentDate());
    cxDateEditFinal->setValue(QDate::currentDate());
    // The user types the first date first: the focus starts there, its date selected.
    cxDateEditInicial->setFocus();
    cxDateEditInicial->selectAll();
}

// A field that is empty, incomplete or no date is refused by name, never
// replaced by another date: the run must take the dates the user sees.
void TF_IntegracaoNeoGridReridediPeriodoSelecionado::requireDates()
{
    // The first date is checked first and the loop stops at the first problem, so the user gets
    // one notice and the focus goes to the field it concerns.
    for (DateEditor *field : {cxDateEditInicial, cxDateEditFinal}) {
        const QString name = field == cxDateEditInicial ? QStringLiteral("Data Inicial") : QStringLiteral("Data Final");
        QString problem;
        // Tested before the date itself, so an empty field gets the request for both dates and not
        // a message quoting an empty text.
        if (field->isEmpty())
            problem = QStringLiteral("Informe a Data Inicial e a Data Final.");
        else if (!field->value().isValid())
            problem = QStringLiteral("A %1 \"%2\" não é uma data: informe-a como dd/mm/aaaa.").arg(name, field->text());
        if (!problem.isEmpty()) {
            ScreenSupport::notices().show(Notices::Kind::Warning, problem, Notices::Buttons::Ok);
            field->setFocus();
            field->selectAll();
            v_confirmar = false;
            throw SilentAbort();
        }
    }
}

void TF_IntegracaoNeoGridReridediPeriodoSelecionado::B_SairClick(QObject *)
{
    // Set before the checks; each check that refuses the period sets it back to false before it
    // throws.
    v_confirmar = true;
    // The fields are read as they stand, the one being typed included.
    requireDates();
    // requireDates has made sure that both values are valid dates, so they can be compared. Equal
    // dates pass: a period may be a single day.
    if (!(cxDateEditFinal->value() >= cxDateEditInicial->value())) {
        ScreenSupport::notices().show(Notices::Kind::Warning, QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!"),
                                      Notices::Buttons::Ok);
        v_confirmar = false;
        throw SilentAbort();
    }
    // The period and the company in the question: the user confirms what will run.
    const QString question = QStringLiteral("Confirma a geração dos arquivos de %1 a %2 da empresa %3?")
                                 .arg(cxDateEditInicial->value().toString(QStringLiteral("dd/MM/yyyy")),
                                      cxDateEditFinal->value().toString(QStringLiteral("dd/MM/yyyy")))
                                 .arg(vCodigoEmpresa, 2, 10, QLatin1Char('0'));
    // The question pads the company code to two digits: 7 appears as 07 and 123 stays 123.
    // Answering no runs nothing and leaves the dialog open with its dates.
    if (ScreenSupport::notices().show(Notices::Kind::Confirmation, question, Notices::Buttons::YesNo)
        != Notices::Answer::Yes)
        return;
    QVector<CompanyOutcome> outcomes;
    {
        // The block ends the run object's life before the closing message is shown; the outcomes
        // are declared outside it to survive. If the run throws, neither the message nor close is
        // reached and the dialog stays open.
        TF_IntegracaoNeoGridDataModule run(m_connection);
        outcomes = run.gerar_arquivos(vCodigoEmpresa, cxDateEditInicial->value(), cxDateEditFinal->value(), false);
    }
    TF_IntegracaoNeoGridDataModule::showClosingMessage(outcomes, ScreenSupport::notices());
    close();
}

void TF_IntegracaoNeoGridReridediPeriodoSelecionado::b_cancelarClick(QObject *)
{
    // Also undoes a true left by an earlier click on "Gerar" whose question was answered with no.
    v_confirmar = false;
    close();
}
