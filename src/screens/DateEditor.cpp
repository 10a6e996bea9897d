#include "DateEditor.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The editor's empty state: its minimum date, shown as an empty text.
const QDate kEmpty(1752, 9, 14);

// The drop-down calendar with a row of buttons under the month. Qt sizes
// the drop-down from the calendar's own size hint, which counts the month
// alone: without the row's height the buttons would cover the last week.
class CalendarWithButtons : public QCalendarWidget
{
public:
    CalendarWithButtons(QWidget *parent, QLayout *buttons) : QCalendarWidget(parent), m_buttons(buttons) {}

    QSize sizeHint() const override { return withButtons(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return withButtons(QCalendarWidget::minimumSizeHint()); }

private:
    QSize withButtons(QSize size) const
    {
        const int spacing = layout() ? std::max(layout()->spacing(), 0) : 0;
        size.rheight() += m_buttons->sizeHint().height() + spacing;
        size.setWidth(std::max(size.width(), m_buttons->sizeHint().width()));
        return size;
    }

    QLayout *m_buttons;
};

} // namespace

DateEditor::DateEditor(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);

    auto *buttons = new QHBoxLayout;
    auto *calendar = new CalendarWithButtons(this, buttons);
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

void DateEditor::keyPressEvent(QKeyEvent *event)
{
    // An empty field shows a blank that typed digits would only follow
    // (" 20122026", never a date): the first digit starts from today's date
    // with the day selected, so that the typing replaces it section by section.
    if (isEmpty() && !event->text().isEmpty() && event->text().front().isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

QDate DateEditor::value() const
{
    return date() == kEmpty ? QDate() : date();
}

void DateEditor::setValue(const QDate &date)
{
    setDate(date.isValid() ? date : kEmpty);
}
