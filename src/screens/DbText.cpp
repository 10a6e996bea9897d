#include "DbText.h"

#include "DbField.h"
#include "DbQuery.h"

DbText::DbText(QWidget *parent)
    : QLabel(parent)
{
}

void DbText::bind(DataSource *source, const QString &fieldName)
{
    setDataSource(source);
    setDataField(fieldName);
    connect(source, &DataSource::dataChanged, this, &DbText::refresh);
    refresh();
}

void DbText::refresh()
{
    DbField *f = field();
    setText(f ? f->asString() : QString());
}

// --- DbCheckBox -----------------------------------------------------------------------
