// The module's own application: an error thrown by an event handler that a
// host's loop reached is shown in the error box, and the application goes on.

#include "ModuleApplication.h"
#include "ModuleError.h"
#include "ScreenSupport.h"
#include "ScriptedNotices.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

// Throws from its event handler what the test asks for.
class Thrower : public QObject
{
public:
    // May be empty; the event is then counted and nothing else happens.
    std::function<void()> onEvent;
    int delivered = 0;

protected:
    bool event(QEvent *e) override
    {
        // Only the test's own event type is counted, so events that Qt sends to the object by
        // itself do not disturb the numbers.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before the handler runs, so a delivery that ends in an exception counts too.
        ++delivered;
        if (onEvent)
            onEvent();
        return true;
    }
};

class ThrowingEditor : public QLineEdit
{
protected:
    void keyPressEvent(QKeyEvent *) override { throw std::runtime_error("tecla recusada"); }
};

} // namespace

class ModuleApplicationTest : public QObject
{
    Q_OBJECT

    ScriptedNotices m_notices;

private slots:
    void init()
    {
        // The recorder is shared by all tests and data rows, so boxes from an earlier one would
        // spoil the counts.
        m_notices.clear();
        ScreenSupport::setNotices(&m_notices);
    }
    void cleanup() { ScreenSupport::setNotices(nullptr); }

    void postedEventErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown"); // empty: no box
        QTest::newRow("module error") << 0 << QStringLiteral("Empresa não encontrada");
        QTest::newRow("standard exception") << 1 << QStringLiteral("falha interna");
        QTest::newRow("anything else") << 2 << QStringLiteral("Erro desconhecido no módulo NeoGrid.");
        QTest::newRow("silent abort") << 3 << QString();
    }

    void postedEventErrors()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        Thrower target;
        // Each kind stands for one row of the data table, with the silent abort as the default
        // case.
        target.onEvent = [kind] {
            switch (kind) {
            case 0: throw ModuleError(QStringLiteral("Empresa não encontrada"));
            case 1: throw std::runtime_error("falha interna");
            case 2: throw 42;
            default: throw SilentAbort();
            }
        };
        // Posted and delivered by the loop, as the host's loop delivers them.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        // Delivers within this call, so an exception that the application did not stop would come
        // out here and end the test.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(target.delivered, 1);
        if (shown.isEmpty()) {
            QVERIFY(m_notices.shown().isEmpty());
        } else {
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Error);
            QCOMPARE(m_notices.shown().first().text, shown);
        }
        // The application goes on delivering.
        target.onEvent = nullptr;
        // With the handler removed the second event can only be counted, which takes the total
        // from 1 to 2.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(target.delivered, 2);
    }

    void keyHandlerError()
    {
        ThrowingEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The same boundary is met through a widget's key handler, without a posted event.
        QTest::keyClick(&editor, Qt::Key_A);
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("tecla recusada"));
    }
};

int main(int argc, char **argv)
{
    // QTEST_MAIN would create a plain QApplication, so main is written out to run the tests under
    // the module's own class. It must exist before any widget is created.
    ModuleApplication app(argc, argv);
    ModuleApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moduleapplication.moc"
