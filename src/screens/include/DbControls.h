#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

#include "DataSource.h"
class DbField;
class DbQuery;

// A control bound to one field of a data source's dataset.
class FieldLink
{
public:
    void setDataSource(DataSource *source) { m_source = source; }
    DataSource *dataSource() const { return m_source.data(); }
    void setDataField(const QString &name) { m_fieldName = name; }
    QString dataField() const { return m_fieldName; }

protected:
    DbQuery *dataSet() const;
    /// The bound field of an open dataset, or nullptr.
    DbField *field() const;
    /// Puts the dataset into edit state (a browsing row starts an edit); false when it cannot be edited.
    bool startEdit() const;

    QPointer<DataSource> m_source;
    QString m_fieldName;
};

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

// Data-aware text: shows the field's text.
class DbText : public QLabel, public FieldLink
{
    Q_OBJECT
public:
    explicit DbText(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &field);

private:
    void refresh();
};

// Data-aware check box: checked while the field holds the checked value,
// and writes the checked or unchecked value when clicked.
class DbCheckBox : public QCheckBox, public FieldLink
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &field, const QString &checkedValue = QStringLiteral("1"),
              const QString &uncheckedValue = QStringLiteral("0"));

private:
    void refresh();
    void write(bool checked);

    QString m_checked = QStringLiteral("1");
    QString m_unchecked = QStringLiteral("0");
    bool m_refreshing = false;
};
