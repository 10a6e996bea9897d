#pragma once

#include "Dpi.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <vector>

class OracleSqlDriver;

// One statement on an Oracle session: prepared by Oracle, bound by name,
// and read forward in arrays of rows (the data layer reads every result
// forward, also the ones it keeps in memory), so that memory stays flat at
// any size of result.
class OracleSqlResult final : public QSqlResult
{
public:
    explicit OracleSqlResult(const OracleSqlDriver *driver);
    ~OracleSqlResult() override;

    QVariant handle() const override;

    /// Rows fetched per round trip for a row of `rowBytes` bytes: up to 1000
    /// rows, within 4 MiB of buffers.
    static quint32 fetchArraySize(quint64 rowBytes);

    /// The current row's NUMBER (its plain digits, `number` set) or text
    /// (UTF-8) in `column`, as the client handed it over, without a copy;
    /// false for NULL and every other type.
    bool currentText(int column, QByteArrayView *text, bool *number);

protected:
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool fetch(int row) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override { return -1; }
    int numRowsAffected() override { return int(m_rowsAffected); }
    QSqlRecord record() const override { return m_record; }
    void detachFromResultSet() override;

private:
    bool prepareStatement();
    void releaseStatement();
    bool fail(const QString &doing, QSqlError::ErrorType type);
    bool bindParameters();
    bool describeColumns(quint32 count);
    const dpiData *value(int column, dpiNativeTypeNum *nativeType);

    const OracleSqlDriver *m_driver;
    dpiStmt *m_stmt = nullptr;
    QSqlRecord m_record;
    std::vector<dpiOracleTypeNum> m_oracleTypes;
    // Each column's array of fetched values and its native type, asked of
    // ODPI once per execute; the current row is at m_bufferRow in each.
    std::vector<std::pair<dpiData *, dpiNativeTypeNum>> m_columnData;
    quint32 m_bufferRow = 0;
    qint64 m_rowsAffected = -1;
};
