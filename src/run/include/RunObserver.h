#pragma once

#include "CompanyOutcome.h"

#include <QString>

// Follows a run as it goes (progress on a terminal, a dialog).
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void companyStarted(int codigoEmpresa, const QString &folder) { Q_UNUSED(codigoEmpresa); Q_UNUSED(folder); }
    virtual void fileStarted(const QString &path) { Q_UNUSED(path); }
    virtual void companyFinished(const CompanyOutcome &outcome) { Q_UNUSED(outcome); }
};
