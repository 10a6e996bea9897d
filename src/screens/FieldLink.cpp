#include "FieldLink.h"

#include "DbField.h"
#include "DbQuery.h"

DbQuery *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

DbField *FieldLink::field() const
{
    DbQuery *ds = dataSet();
    return ds && ds->isActive() ? ds->findField(m_fieldName) : nullptr;
}

bool FieldLink::startEdit() const
{
    DbQuery *ds = dataSet();
    if (!ds || !ds->isActive())
        return false;
    if (ds->state() == DbQuery::State::Browse)
        ds->edit();
    return ds->state() == DbQuery::State::Edit || ds->state() == DbQuery::State::Insert;
}

// --- DbEdit ---------------------------------------------------------------------------
