#include "IntegrationScreensFixture.h"

#include <QMultiHash>
#include <QRegularExpression>

#include <optional>
#include <utility>

QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    auto isControl = [](QWidget *w) {
        if (auto *label = qobject_cast<QLabel *>(w))
            return !label->text().isEmpty();
        return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w)
            || qobject_cast<QAbstractSpinBox *>(w);
    };
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !isControl(w))
            continue;
        bool inner = false; // a part of another control (a grid's corner button, a date box's line edit)
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inner = inner || isControl(p) || qobject_cast<QTabBar *>(p) || qobject_cast<QHeaderView *>(p);
        if (!inner)
            controls << w;
    }
    auto name = [](QWidget *w) {
        const auto *label = qobject_cast<QLabel *>(w);
        return w->objectName().isEmpty() ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), label ? label->text() : QString())
                                         : w->objectName();
    };
    auto rectOf = [window](QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *w = controls.at(i);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                faults << QStringLiteral("%1 is cut").arg(name(w));
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            if (box->sizeHint().width() > box->width())
                faults << QStringLiteral("%1 is cut").arg(name(w));
        }
        for (int j = i + 1; j < controls.size(); ++j) {
            if (rectOf(w).intersects(rectOf(controls.at(j))))
                faults << QStringLiteral("%1 overlaps %2").arg(name(w), name(controls.at(j)));
        }
        if (auto *grid = qobject_cast<QTableView *>(w)) {
            QHeaderView *header = grid->horizontalHeader();
            // What the columns need at least (titles, and whole values where they are
            // kept whole): a font too large for the window may leave no room.
            auto *fitted = qobject_cast<BoundTableView *>(grid);
            int least = 0;
            for (int c = 0; c < header->count(); ++c) {
                const int values = fitted && fitted->showsWholeValues(c) ? static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c) : 0;
                least += std::max(header->sectionSizeHint(c), values);
            }
            if (header->length() > grid->viewport()->width() && least <= grid->viewport()->width())
                faults << QStringLiteral("%1: the columns do not fit (%2 > %3)").arg(name(w)).arg(header->length()).arg(grid->viewport()->width());
            auto *dataGrid = qobject_cast<BoundTableView *>(grid);
            for (int c = 0; c < header->count(); ++c) {
                const bool wholeValues = dataGrid ? dataGrid->showsWholeValues(c) : header->sectionResizeMode(c) != QHeaderView::Stretch;
                if (header->sectionSizeHint(c) > header->sectionSize(c)
                    || (wholeValues && static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c) > header->sectionSize(c)))
                    faults << QStringLiteral("%1: column %2 is cut (width %3; title %4, values %5; widths %6)")
                                  .arg(name(w)).arg(c).arg(header->sectionSize(c)).arg(header->sectionSizeHint(c))
                                  .arg(static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c))
                                  .arg([header] { QStringList all; for (int i = 0; i < header->count(); ++i) all << QString::number(header->sectionSize(i)); return all.join(QLatin1Char(',')); }());
            }
        }
    }
    return faults;
}

QStringList statementsMissingFromTheCatalogue(const SqlDialect &dialect, const QSet<QString> &sent)
{
    // Quoted names and the numbers of the generated DML's parameters may differ.
    static const QRegularExpression quotedName(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression numbered(QStringLiteral(":(NEW|OLD)_[0-9]+"));
    const auto shape = [](QString sql) {
        return sql.replace(quotedName, QStringLiteral("\"?\"")).replace(numbered, QStringLiteral(":\\1"));
    };
    // An UPDATE writes the columns that changed: held when the catalogue's
    // UPDATE of the same table and key writes each of them.
    static const QRegularExpression update(QStringLiteral("^UPDATE (\\S+) SET (.*) WHERE (.*)$"));
    const auto updateParts = [](const QString &shaped) -> std::optional<std::pair<QString, QSet<QString>>> {
        const QRegularExpressionMatch m = update.match(shaped);
        if (!m.hasMatch())
            return std::nullopt;
        const QStringList columns = m.captured(2).split(QStringLiteral(", "));
        return std::pair{m.captured(1) + QStringLiteral(" WHERE ") + m.captured(3), QSet<QString>(columns.begin(), columns.end())};
    };
    QSet<QString> known;
    QMultiHash<QString, QSet<QString>> knownUpdates;
    for (const auto &entries : {StatementCatalog::run(dialect), StatementCatalog::others(dialect, true)}) {
        for (const StatementCatalog::Entry &entry : entries) {
            known.insert(shape(entry.sql));
            if (const auto parts = updateParts(shape(entry.sql)))
                knownUpdates.insert(parts->first, parts->second);
        }
    }
    QStringList missing;
    for (const QString &statement : sent) {
        if (statement == DbConnection::withheldStatement() || known.contains(shape(statement)))
            continue;
        bool held = false;
        if (const auto parts = updateParts(shape(statement))) {
            for (const QSet<QString> &columns : knownUpdates.values(parts->first))
                held = held || columns.contains(parts->second);
        }
        if (!held)
            missing << statement;
    }
    missing.sort();
    return missing;
}
