#include "DateEditor.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");

// What may stand in the field while a date is typed: the digits alone
// (up to ddMMyyyy) or day, month and year split by slashes.
const QRegularExpression kTyping(QStringLiteral("^(\\d{0,8}|\\d{1,2}/\\d{0,2}|\\d{2}/\\d{3,6}|\\d{1,2}/\\d{1,2}/\\d{0,4})$"));

// A whole date: "1/2/2026", "01/02/2026" or "01022026".
QDate parsed(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    QRegularExpressionMatch m = digits.match(t);
    if (!m.hasMatch())
        m = slashed.match(t);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace

DateEditor::DateEditor(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(kTyping, this));
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));

    // The calendar drops down in a pop-up of its own, with a row of buttons under the month.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(2, 2, 2, 2);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(false);
    column->addWidget(m_calendar);
    auto *buttons = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("Limpar"), m_popup);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_today = new QPushButton(QStringLiteral("Hoje"), m_popup);
    m_today->setObjectName(QStringLiteral("todayButton"));
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_today);
    column->addLayout(buttons);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEditor::pick);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEditor::pick);
    connect(m_clear, &QPushButton::clicked, this, [this] { pick(QDate()); });
    connect(m_today, &QPushButton::clicked, this, [this] { pick(QDate::currentDate()); });

    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo ou F4)"));
    connect(open, &QAction::triggered, this, &DateEditor::showCalendar);

    connect(this, &QLineEdit::textEdited, this, &DateEditor::slashTypedDigits);
    // A whole date is shown in the one form once the field is left.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        const QDate date = value();
        if (date.isValid())
            setText(date.toString(kFormat));
    });
}

QDate DateEditor::value() const
{
    return parsed(text());
}

void DateEditor::setValue(const QDate &date)
{
    setText(date.isValid() ? date.toString(kFormat) : QString());
}

bool DateEditor::isEmpty() const
{
    return text().trimmed().isEmpty();
}

// Digits typed one after another get their slashes as they come
// ("011" becomes "01/1", "01/122" becomes "01/12/2"), so that "01122026"
// reads 01/12/2026; slashes the user typed ("1/2/2026") stay as they are.
void DateEditor::slashTypedDigits(const QString &typed)
{
    static const QRegularExpression unslashed(QStringLiteral("^(\\d{3,8}|\\d{2}/\\d{3,6})$"));
    if (!unslashed.match(typed).hasMatch() || cursorPosition() != typed.size())
        return;
    const QString digits = QString(typed).remove(QLatin1Char('/'));
    QString slashed = digits.left(2) + QLatin1Char('/') + digits.mid(2, 2);
    if (digits.size() > 4)
        slashed += QLatin1Char('/') + digits.mid(4);
    setText(slashed);
    setCursorPosition(slashed.size());
}

void DateEditor::showCalendar()
{
    const QDate date = value();
    m_calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    m_popup->adjustSize();
    // Under the field, kept on its screen.
    QPoint at = mapToGlobal(rect().bottomLeft());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(rect().topLeft()).y() - m_popup->height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

void DateEditor::pick(const QDate &date)
{
    setValue(date);
    m_popup->hide();
    setFocus();
    emit editingFinished();
}

void DateEditor::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
