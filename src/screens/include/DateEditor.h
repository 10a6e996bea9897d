#pragma once

#include <QDate>
#include <QDateEdit>

class QCalendarWidget;
class QPushButton;

// A date editor of the grid toolkit's kind: a date without time of day, or
// no date at all (the field is empty), with a drop-down calendar that offers
// a button to empty the field and one to set today's date.
class DateEditor : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEditor(QWidget *parent = nullptr);

    /// The date, or a null QDate when the field is empty.
    QDate value() const;
    /// Shows `date`; a null date empties the field.
    void setValue(const QDate &date);
    bool isEmpty() const { return !value().isValid(); }

    QPushButton *clearButton() const { return m_clear; }
    QPushButton *todayButton() const { return m_today; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *m_clear;
    QPushButton *m_today;
};
