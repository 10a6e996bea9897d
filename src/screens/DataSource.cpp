#include "DataSource.h"

#include "DbQuery.h"

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

void DataSource::setDataSet(DbQuery *dataSet)
{
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_links << connect(dataSet, &DbQuery::currentChanged, this, &DataSource::dataChanged)
                << connect(dataSet, &DbQuery::stateChanged, this, &DataSource::stateChanged)
                << connect(dataSet, &DbQuery::rowsReset, this, &DataSource::rowsReset);
    }
    emit rowsReset();
    emit dataChanged();
    emit stateChanged();
}
