#pragma once

#include <QStringList>

#include <array>

class SqlDialect;

// The five files of a company, in the order a run writes and commits them:
// the one list of them. The run, the company selection (one file-name
// column each), neogrid-statements and the installer's check all read it.
struct SellOutFile
{
    const char *layout;     ///< "CADPROD": the layout, and the part of the file's name
    const char *nameColumn; ///< the company selection's column holding the file's name
    const char *queryName;  ///< the detail query's object name
    bool periodHeader;      ///< the header carries the period (else the day the file is made)
    QStringList (*detail)(const SqlDialect &d);
    const char *columns;    ///< what the file needs of each detail column (StatementCatalog's letters)

    /// The header statement of the file.
    QStringList header(const SqlDialect &d) const;
};

namespace SellOutFiles {

inline constexpr int Count = 5;

/// CADPROD, CADSITE, POSESTQ, SELLOUT, PDVS.
const std::array<SellOutFile, Count> &all();

} // namespace SellOutFiles
