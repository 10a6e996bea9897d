// The screens' own input controls, as a user meets them: the date editor's
// drop-down calendar and typing, and how a button the user may not press looks.

#include "DateEditor.h"
#include "SpeedButton.h"

#include <QCalendarWidget>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTest>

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
    // can be picked with the mouse.
    void calendarShowsEveryWeekAboveItsButtons()
    {
        DateEditor editor;
        editor.setValue(QDate(2026, 8, 15)); // a month over six weeks
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.setFocus();
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(editor.width() - 6, editor.height() / 2)); // the drop-down arrow
        QCalendarWidget *calendar = editor.calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        auto *month = calendar->findChild<QTableView *>();
        QVERIFY(month);
        const QRect monthArea(month->mapTo(calendar, QPoint(0, 0)), month->size());
        const QRect buttons = editor.clearButton()->geometry().united(editor.todayButton()->geometry());
        QVERIFY2(monthArea.bottom() < buttons.top(),
                 qPrintable(QStringLiteral("month %1..%2, buttons from %3").arg(monthArea.top()).arg(monthArea.bottom()).arg(buttons.top())));
        // The title row and six weeks inside the view, none scrolled out under the buttons.
        const int lastWeek = month->model()->rowCount() - 1;
        QVERIFY2(month->rowViewportPosition(lastWeek) + month->rowHeight(lastWeek) <= month->viewport()->height(),
                 qPrintable(QStringLiteral("week %1 at %2..%3, view %4 high").arg(lastWeek).arg(month->rowViewportPosition(lastWeek))
                                .arg(month->rowViewportPosition(lastWeek) + month->rowHeight(lastWeek)).arg(month->viewport()->height())));
        QVERIFY(calendar->window()->geometry().contains(calendar->window()->mapToGlobal(buttons.bottomRight())));
    }

    // A field emptied with "Limpar" takes a date typed digit by digit, as an
    // empty field should; nothing of the empty text stays in front of it.
    void typingIntoAnEmptiedField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("with slashes") << QStringLiteral("20/12/2026");
        QTest::newRow("digits only") << QStringLiteral("20122026");
    }
    void typingIntoAnEmptiedField()
    {
        QFETCH(QString, typed);
        DateEditor editor;
        editor.setValue(QDate(2026, 11, 3));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.clearButton()->click();
        QVERIFY(editor.isEmpty());
        editor.setFocus();
        QTest::keyClicks(&editor, typed);
        editor.interpretText();
        QCOMPARE(editor.text(), QStringLiteral("20/12/2026"));
        QCOMPARE(editor.value(), QDate(2026, 12, 20));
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
