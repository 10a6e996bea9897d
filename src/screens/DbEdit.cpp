#include "DbEdit.h"

#include "DbField.h"
#include "DbQuery.h"
#include "ScreenSupport.h"

#include <QFocusEvent>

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
