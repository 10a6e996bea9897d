// The screens' own input controls, as a user meets them: the date editor's
// drop-down calendar and typing, and how a button the user may not press looks.

#include "DateEditor.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pixels of the buttons' navy text (anti-aliased edges included).
int navyPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() >= 90 && c.red() <= 60 && c.green() <= 60)
                ++count;
        }
    }
    return count;
}

} // namespace

class InputControlsTest : public QObject
{
    Q_OBJECT

private slots:
    // The drop-down holds the whole month above its buttons: its last week
    // can be picked with the mouse. Alt+Down and F4 open it, as Windows'
    // date fields do; an empty field's opens at today.
    void calendarOpensWithTheKeysWindowsUsersExpect_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("selected");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << QDate(2026, 8, 15) << QDate(2026, 8, 15);
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << QDate(2026, 8, 15) << QDate(2026, 8, 15);
        QTest::newRow("F4 on an empty field") << int(Qt::Key_F4) << int(Qt::NoModifier) << QDate() << QDate::currentDate();
    }

    void calendarOpensWithTheKeysWindowsUsersExpect()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, shown);
        QFETCH(QDate, selected);
        DateEditor editor;
        editor.setValue(shown); // August 2026 spans six weeks
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.setFocus();
        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCalendarWidget *calendar = editor.calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), selected);
        QWidget *popup = calendar->window();
        auto *month = calendar->findChild<QTableView *>();
        QVERIFY(month);
        const QRect monthArea(month->mapTo(popup, QPoint(0, 0)), month->size());
        const QRect buttons = editor.clearButton()->geometry().united(editor.todayButton()->geometry());
        QVERIFY2(monthArea.bottom() < buttons.top(),
                 qPrintable(QStringLiteral("month %1..%2, buttons from %3").arg(monthArea.top()).arg(monthArea.bottom()).arg(buttons.top())));
        // The title row and six weeks inside the view, none scrolled out under the buttons.
        const int lastWeek = month->model()->rowCount() - 1;
        QVERIFY2(month->rowViewportPosition(lastWeek) + month->rowHeight(lastWeek) <= month->viewport()->height(),
                 qPrintable(QStringLiteral("week %1 at %2..%3, view %4 high").arg(lastWeek).arg(month->rowViewportPosition(lastWeek))
                                .arg(month->rowViewportPosition(lastWeek) + month->rowHeight(lastWeek)).arg(month->viewport()->height())));
        QVERIFY(popup->rect().contains(buttons.bottomRight()));
        editor.todayButton()->click();
        QVERIFY(!popup->isVisible());
        QCOMPARE(editor.value(), QDate::currentDate());
    }

    // What the keyboard does to a date field, as a user types: each row
    // starts on 03/11/2026 with the focus in the field, types, then leaves
    // the field with Tab. The text left and the date it makes (none: empty
    // or not a date, which the form refuses by name).
    void typing_data()
    {
        QTest::addColumn<QString>("keys"); // ^A: Ctrl+A, ^D: Delete, ^B: Backspace, ^E: End; other characters typed
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("select all, digits") << "^A01122026" << "01/12/2026" << QDate(2026, 12, 1);
        QTest::newRow("select all, with slashes") << "^A01/12/2026" << "01/12/2026" << QDate(2026, 12, 1);
        QTest::newRow("select all, short form") << "^A1/2/2026" << "01/02/2026" << QDate(2026, 2, 1);
        QTest::newRow("select all, Delete") << "^A^D" << "" << QDate();
        QTest::newRow("Backspace to the start") << "^E^B^B^B^B^B^B^B^B^B^B" << "" << QDate();
        QTest::newRow("emptied, then typed") << "^A^D20122026" << "20/12/2026" << QDate(2026, 12, 20);
        QTest::newRow("incomplete") << "^A3112" << "31/12" << QDate();
        QTest::newRow("no such day") << "^A31022026" << "31/02/2026" << QDate();
        QTest::newRow("year 0") << "^A0" << "0" << QDate();
        QTest::newRow("letters are not taken") << "^Aab" << "03/11/2026" << QDate(2026, 11, 3);
        QTest::newRow("nothing typed") << "" << "03/11/2026" << QDate(2026, 11, 3);
    }

    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QWidget form;
        auto *column = new QVBoxLayout(&form);
        auto *editor = new DateEditor(&form);
        auto *next = new QLineEdit(&form);
        column->addWidget(editor);
        column->addWidget(next);
        editor->setValue(QDate(2026, 11, 3));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        editor->setFocus();
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.at(i) == QLatin1Char('^') && i + 1 < keys.size()) {
                const QChar code = keys.at(++i);
                if (code == QLatin1Char('A'))
                    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                else if (code == QLatin1Char('D'))
                    QTest::keyClick(editor, Qt::Key_Delete);
                else if (code == QLatin1Char('B'))
                    QTest::keyClick(editor, Qt::Key_Backspace);
                else if (code == QLatin1Char('E'))
                    QTest::keyClick(editor, Qt::Key_End);
            } else {
                QTest::keyClicks(editor, QString(keys.at(i)));
            }
        }
        QTest::keyClick(editor, Qt::Key_Tab);
        QVERIFY(next->hasFocus()); // Tab goes to the next field, not to a section of the date
        QCOMPARE(editor->text(), text);
        QCOMPARE(editor->value(), date);
        QCOMPARE(editor->isEmpty(), text.isEmpty());
    }

    // A message box is at least as wide as its title, even for a short
    // message: the system would cut the caption otherwise.
    void messageBoxIsAsWideAsItsTitle()
    {
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                width = box->width();
                titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
                box->button(QMessageBox::Ok)->click();
            }
        });
        ScreenSupport::notices().show(Notices::Kind::Information, QStringLiteral("Ok."), Notices::Buttons::Ok);
        QVERIFY(titleWidth > 0);
        QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("box %1, title %2").arg(width).arg(titleWidth)));
    }

    // A speed button with the keyboard's focus shows a focus mark (a flat
    // tool button draws none of its own).
    void focusedSpeedButtonShowsAFocusMark()
    {
        QWidget form;
        auto *column = new QVBoxLayout(&form);
        auto *button = new SpeedButton(QStringLiteral("bCaminho"), QString(), QStringLiteral("Pasta"), false, &form);
        button->setIcon(form.style()->standardIcon(QStyle::SP_DirOpenIcon));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::StrongFocus);
        auto *other = new QLineEdit(&form);
        column->addWidget(button);
        column->addWidget(other);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        other->setFocus();
        const QImage unfocused = button->grab().toImage();
        QTest::keyClick(other, Qt::Key_Backtab); // by the keyboard, as the styles draw focus marks only then
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(button->grab().toImage() != unfocused);
    }

    // A speed button the user may not press is drawn grey, not in the navy
    // of one that works.
    void disabledSpeedButtonLooksDisabled()
    {
        SpeedButton button(QStringLiteral("B_Grava"), QStringLiteral("Grava"), QString(), false, nullptr);
        const int enabled = navyPixels(button.grab().toImage());
        QVERIFY2(enabled > 0, "an enabled button's caption is navy");
        button.setEnabled(false);
        QCOMPARE(navyPixels(button.grab().toImage()), 0);
    }
};

QTEST_MAIN(InputControlsTest)
#include "tst_inputcontrols.moc"
