// The console and the settings screen on a 1024×768 display, at 100 % and at
// 150 % (QT_SCALE_FACTOR, set by ctest): every button and grid the user
// needs lies on the screen, and a screen that cannot be resized offers no
// maximize button.

#include "IntegrationScreensFixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

class ScreenSizesTest : public IntegrationScreensFixture
{
    Q_OBJECT
public:
    ScreenSizesTest()
        : IntegrationScreensFixture(QStringLiteral("tst_screensizes"))
    {
    }

private:
    // What lies off the screen's available area: the window, a visible
    // button, a grid's visible part or its header (columns beyond it are
    // reached by the grid's scroll bar).
    static QStringList offScreen(const QWidget &window)
    {
        const QRect area = window.screen()->availableGeometry();
        QStringList off;
        auto check = [&](const QWidget *w, const QString &what) {
            const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!area.contains(global))
                off << QStringLiteral("%1 at %2,%3 %4×%5").arg(what).arg(global.x()).arg(global.y()).arg(global.width()).arg(global.height());
        };
        check(&window, QStringLiteral("the window"));
        for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (button->isVisibleTo(&window) && button->window() == &window)
                check(button, QStringLiteral("button %1 \"%2\"").arg(button->objectName(), button->text()));
        }
        for (const QTableView *grid : window.findChildren<QTableView *>()) {
            if (grid->isVisibleTo(&window) && grid->window() == &window) {
                check(grid->viewport(), QStringLiteral("grid %1").arg(grid->objectName()));
                check(grid->horizontalHeader(), QStringLiteral("header of %1").arg(grid->objectName()));
            }
        }
        return off;
    }

    static bool resizable(const QWidget &window) { return window.minimumSize() != window.maximumSize(); }

private slots:
    void initTestCase() { setUpScreens(); }
    void cleanupTestCase() { tearDownScreens(); }
    void init() { resetScreens(); }

    void consoleAndSettingsFitTheScreen()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        qInfo("screen %dx%d available, scale %s", screen->availableGeometry().width(), screen->availableGeometry().height(),
              qgetenv("QT_SCALE_FACTOR").constData());
        consoleOn(3);
        QVERIFY2(offScreen(*m_console).isEmpty(), qPrintable(offScreen(*m_console).join(QLatin1String("; "))));
        QCOMPARE(bool(m_console->windowFlags() & Qt::WindowMaximizeButtonHint), resizable(*m_console));
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &settings) {
            QVERIFY2(offScreen(settings).isEmpty(), qPrintable(offScreen(settings).join(QLatin1String("; "))));
            QCOMPARE(bool(settings.windowFlags() & Qt::WindowMaximizeButtonHint), resizable(settings));
            if (resizable(settings)) {
                // Made larger, its grids take the room.
                auto *products = part<QTableView>(settings, "cxGridDBTV");
                const int before = products->height();
                settings.resize(settings.width(), settings.height() + 100);
                QApplication::processEvents();
                QVERIFY2(products->height() > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(products->height())));
            }
        });
    }
};

QTEST_MAIN(ScreenSizesTest)
#include "tst_screensizes.moc"
