#include "RunCheck.h"

#include "CompanyRunLock.h"
#include "DbConnection.h"
#include "ModuleError.h"
#include "SellOutFiles.h"
#include "SellOutRunSteps.h"
#include "TransactionGuard.h"

#include <optional>

namespace RunCheck {

namespace {

// The step's outcome: the error's message, or the detail `work` returned.
Step attempt(Step::Kind kind, const QString &title, const std::function<QString()> &work)
{
    try {
        return {kind, title, QString(), work()};
    } catch (const ModuleError &e) {
        return {kind, title, SellOutRunSteps::singleLine(e.message()), QString()};
    }
}

} // namespace

void run(DbConnection &connection, int company, const QDate &day, const std::function<void(const Step &)> &report)
{
    SellOutRunSteps steps(connection);
    std::optional<SellOutRunSteps::SelectedCompany> chosen;
    const QString dayText = day.toString(QStringLiteral("dd/MM/yyyy"));
    Step selection = attempt(Step::Kind::Companies, QStringLiteral("execução: empresas selecionadas"), [&] {
        const auto companies = steps.selectCompanies(company, day);
        if (!companies.isEmpty())
            chosen = companies.first();
        return QStringLiteral("%1 empresa(s)").arg(companies.size());
    });
    if (selection.problem.isEmpty() && !chosen && company != 0)
        selection.problem = QStringLiteral("a empresa %1 não foi selecionada: ela não existe ou não tem produtos habilitados").arg(company);
    if (selection.problem.isEmpty() && chosen && !chosen->codeProblem.isEmpty())
        selection.problem = chosen->codeProblem;
    report(selection);
    if (!selection.problem.isEmpty() || !chosen)
        return;

    const QString of = QStringLiteral(" da empresa %1").arg(chosen->code);
    std::optional<CompanyRunLock> lock;
    const Step taken = attempt(Step::Kind::RunLock, QStringLiteral("execução: reserva") + of, [&] {
        lock.emplace(connection, chosen->code);
        return QString();
    });
    report(taken);
    for (int i = 0; i < SellOutFiles::Count; ++i) {
        const QString layout = QLatin1String(SellOutFiles::all()[size_t(i)].layout);
        report(attempt(Step::Kind::File, QStringLiteral("execução: %1%2 em %3").arg(layout, of, dayText), [&] {
            return QStringLiteral("%1 linhas, nenhum arquivo gravado").arg(steps.readFile(i, *chosen, day, day));
        }));
    }
    report(attempt(Step::Kind::History, QStringLiteral("execução: histórico") + of, [&] {
        // Inserted inside a transaction of its own, rolled back when the scope ends.
        TransactionGuard transaction(connection);
        if (!transaction.startedHere())
            throw ModuleError(QStringLiteral("uma transação já estava aberta na sessão"));
        const QString refused = steps.recordHistory(chosen->code, chosen->folder, day, day, true, QString());
        if (!refused.isEmpty())
            throw ModuleError(refused);
        return QStringLiteral("inserido e desfeito");
    }));
    if (lock) {
        report(attempt(Step::Kind::RunLockRelease, QStringLiteral("execução: liberação da reserva") + of, [&] {
            lock->release();
            return QString();
        }));
    }
}

} // namespace RunCheck
