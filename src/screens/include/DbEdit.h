#pragma once

#include "FieldLink.h"

#include <QLineEdit>

#include <functional>

// Data-aware edit box: shows the field's text; typing puts the row into edit
// state; leaving the box writes the text into the field and then runs its
// exit handler, if it has one.
class DbEdit : public QLineEdit, public FieldLink
{
    Q_OBJECT
public:
    using ExitHandler = std::function<void(QObject *sender)>;

    explicit DbEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &field);

    void setExitHandler(ExitHandler handler) { m_exitHandler = std::move(handler); }
    ExitHandler exitHandler() const { return m_exitHandler; }
    /// Writes a changed text into the field (may throw the field's conversion error).
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refresh();

    ExitHandler m_exitHandler;
    bool m_modified = false;
    QString m_shown; // the field's text when it was last shown
};
