#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;
class QPushButton;

// A date field as Windows users type one: a line of text "dd/mm/aaaa" that
// takes a date typed whole ("01122026" or "01/12/2026", the slashes put in
// as the digits come), replaced by what is typed over a selection, emptied
// with Delete; Tab moves to the next field. Alt+Down and F4 (or the button
// at its end) open a calendar with a button to empty the field and one for
// today's date. What does not make a date is kept as typed, for the form
// to refuse by name: it never turns into another date on its own.
class DateEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEditor(QWidget *parent = nullptr);

    /// The date the field holds, or a null QDate when it is empty or what
    /// it holds is no date (see isEmpty()).
    QDate value() const;
    /// Shows `date` as dd/MM/yyyy; a null date empties the field.
    void setValue(const QDate &date);
    /// Nothing typed (blanks aside).
    bool isEmpty() const;

    /// Opens the calendar at the field's date, or at today's when it holds none.
    void showCalendar();
    QCalendarWidget *calendarWidget() const { return m_calendar; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *todayButton() const { return m_today; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void slashTypedDigits(const QString &text);
    void pick(const QDate &date);

    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QPushButton *m_clear;
    QPushButton *m_today;
};
