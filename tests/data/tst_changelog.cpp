// The change log of a dataset's rows, without a database: what is logged,
// in which order, and how commit and revert leave the rows.

#include "ChangeLog.h"

#include <QTest>

using Status = ChangeLog::Status;

// Every slot starts from its own log built by threeRows(), so no test depends on what another left
// behind. Rows are addressed by their current position, which shifts with each insert and remove,
// while names() lists column 1 so that a whole order can be compared at once.
class ChangeLogTest : public QObject
{
    Q_OBJECT

    static QVector<QVariant> row(int id, const QString &name) { return {id, name}; }

    static ChangeLog threeRows()
    {
        ChangeLog log;
        log.load(row(1, "um"));
        log.load(row(2, "dois"));
        log.load(row(3, "tres"));
        return log;
    }

    static QStringList names(const ChangeLog &log)
    {
        QStringList result;
        for (int i = 0; i < log.size(); ++i)
            result << log.row(i).values.at(1).toString();
        return result;
    }

private slots:
    void changesInTheOrderTheyWereMade()
    {
        ChangeLog log = threeRows();
        QVERIFY(log.modify(2, row(3, "TRES")));
        // Removing position 0 moves the later rows down to dois, TRES, and the insert at 1 makes
        // that dois, quatro, TRES. The indexes 0 and 2 used next therefore mean ids 2 and 3.
        QVERIFY(log.remove(0));
        log.insert(1, row(4, "quatro"));
        QVERIFY(log.modify(0, row(2, "DOIS")));
        QVERIFY(log.modify(2, row(3, "três"))); // a second change keeps the row's first place in the order

        QStringList order;
        for (const ChangeLog::Row *r : log.changesInOrder())
            order << r->values.at(1).toString();
        QCOMPARE(order, (QStringList{"três", "um", "quatro", "DOIS"}));
        // Five calls touched the log, but the two modifications of id 3 count as one change.
        QCOMPARE(log.changeCount(), 4);
        QCOMPARE(log.changeCount(Status::Modified), 2);
        QCOMPARE(log.changeCount(Status::Inserted), 1);
        QCOMPARE(log.changeCount(Status::Deleted), 1);
        QCOMPARE(log.row(2).original.at(1).toString(), QStringLiteral("tres")); // the original stays until commit
    }

    void unchangedValuesAreNoChange()
    {
        ChangeLog log = threeRows();
        QVERIFY(!log.modify(1, row(2, "dois")));
        QCOMPARE(log.changeCount(), 0);
        QVERIFY(log.modify(1, {2, QVariant()})); // NULL differs from a value
        QCOMPARE(log.row(1).status, Status::Modified);
    }

    void anInsertedRowRemovedLeavesNoTrace()
    {
        ChangeLog log = threeRows();
        log.insert(3, row(4, "quatro"));
        QVERIFY(log.modify(3, row(4, "QUATRO")));
        QCOMPARE(log.row(3).status, Status::Inserted); // still a new row
        // For a row never committed remove() answers false, where it answers true for a loaded
        // one, and the insertion stops counting too.
        QVERIFY(!log.remove(3));
        QCOMPARE(log.changeCount(), 0);
    }

    void commitMakesTheCurrentValuesTheOriginalOnes()
    {
        ChangeLog log = threeRows();
        log.modify(0, row(1, "UM"));
        log.remove(1);
        log.insert(0, row(5, "cinco"));
        log.commit();
        QCOMPARE(log.changeCount(), 0);
        QCOMPARE(names(log), (QStringList{"cinco", "UM", "tres"}));
        for (int i = 0; i < log.size(); ++i) {
            QCOMPARE(log.row(i).status, Status::Unmodified);
            QCOMPARE(log.row(i).original, log.row(i).values);
        }
    }

    void revertPutsEveryRowBackWhereItStood()
    {
        ChangeLog log = threeRows();
        // Position 0 is taken after the list has already shrunk, and nove then pushes dois to 1.
        // Rows put back at the wrong place would show in the order compared below.
        log.remove(2);
        log.remove(0);
        log.insert(0, row(9, "nove"));
        log.modify(1, row(2, "DOIS"));
        log.revert();
        QCOMPARE(names(log), (QStringList{"um", "dois", "tres"}));
        QCOMPARE(log.changeCount(), 0);
    }

    // A write that failed takes its change back; the rest of the log stays.
    void failedWritesAreTakenBack()
    {
        ChangeLog log = threeRows();
        log.modify(0, row(1, "UM"));
        // This has to be a copy taken before modify(), because restore() needs the row's earlier
        // values and status.
        const ChangeLog::Row before = log.row(1);
        log.modify(1, row(2, "DOIS"));
        log.restore(1, before);
        QCOMPARE(log.row(1).status, Status::Unmodified);
        log.remove(2);
        log.undoLastRemove(2);
        log.insert(0, row(7, "sete"));
        log.undoInsert(0);
        QCOMPARE(names(log), (QStringList{"UM", "dois", "tres"}));
        // Only the change of id 1 to UM is left; the modification, the removal and the insertion
        // after it were each taken back.
        QCOMPARE(log.changeCount(), 1);
    }
};

QTEST_GUILESS_MAIN(ChangeLogTest)
#include "tst_changelog.moc"
