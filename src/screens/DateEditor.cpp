#include "DateEditor.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The editor's empty state: its minimum date, shown as an empty text.
const QDate kEmpty(1752, 9, 14);

} // namespace

DateEditor::DateEditor(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);

    auto *calendar = new QCalendarWidget(this);
    auto *buttons = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("Limpar"), calendar);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_today = new QPushButton(QStringLiteral("Hoje"), calendar);
    m_today->setObjectName(QStringLiteral("todayButton"));
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_today);
    if (auto *column = qobject_cast<QVBoxLayout *>(calendar->layout()))
        column->addLayout(buttons);
    setCalendarWidget(calendar);

    auto pick = [this, calendar](const QDate &date) {
        setValue(date);
        calendar->window()->hide(); // the drop-down closes as after a pick
    };
    connect(m_clear, &QPushButton::clicked, this, [pick] { pick(QDate()); });
    connect(m_today, &QPushButton::clicked, this, [pick] { pick(QDate::currentDate()); });
    setValue(QDate());
}

QDate DateEditor::value() const
{
    return date() == kEmpty ? QDate() : date();
}

void DateEditor::setValue(const QDate &date)
{
    setDate(date.isValid() ? date : kEmpty);
}
