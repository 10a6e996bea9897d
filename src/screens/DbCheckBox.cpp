#include "DbCheckBox.h"

#include "DbField.h"
#include "DbQuery.h"
#include "ScreenSupport.h"

DbCheckBox::DbCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { ScreenSupport::runHandler([this, checked] { write(checked); }); });
}

void DbCheckBox::bind(DataSource *source, const QString &fieldName, const QString &checkedValue, const QString &uncheckedValue)
{
    setDataSource(source);
    setDataField(fieldName);
    m_checked = checkedValue;
    m_unchecked = uncheckedValue;
    connect(source, &DataSource::dataChanged, this, &DbCheckBox::refresh);
    refresh();
}

void DbCheckBox::refresh()
{
    m_refreshing = true;
    DbField *f = field();
    setChecked(f && f->asString() == m_checked);
    m_refreshing = false;
}

void DbCheckBox::write(bool checked)
{
    if (m_refreshing)
        return;
    DbField *f = field();
    if (!f || !startEdit()) {
        refresh();
        return;
    }
    f->setString(checked ? m_checked : m_unchecked);
}
