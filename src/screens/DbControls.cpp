#include "DbControls.h"

#include "DataSource.h"
#include "DbQuery.h"
#include "ScreenSupport.h"

#include <QFocusEvent>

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

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        ScreenSupport::runHandler([this] { m_modified = startEdit(); });
    });
}

void DbEdit::bind(DataSource *source, const QString &fieldName)
{
    setDataSource(source);
    setDataField(fieldName);
    connect(source, &DataSource::dataChanged, this, &DbEdit::refresh);
    connect(source, &DataSource::stateChanged, this, &DbEdit::refresh);
    refresh();
}

void DbEdit::refresh()
{
    DbField *f = field();
    const QString current = f ? f->asString() : QString();
    // The user's text wins until it is written, unless the field itself was
    // given another value meanwhile (a folder picked with a button).
    if (m_modified && hasFocus() && current == m_shown)
        return;
    m_modified = false;
    m_shown = current;
    setText(current);
}

void DbEdit::updateRecord()
{
    if (!m_modified)
        return;
    DbField *f = field();
    if (f && startEdit())
        f->setString(text());
    m_modified = false;
    m_shown = f ? f->asString() : QString();
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the box for another control of the screen, not the window losing the focus.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    ScreenSupport::runHandler([this] {
        updateRecord();
        if (m_exitHandler)
            m_exitHandler(this);
    });
}

// --- DbText ---------------------------------------------------------------------------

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
