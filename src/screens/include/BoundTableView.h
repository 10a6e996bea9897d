#pragma once

#include "DbTableModel.h"

#include <QTableView>

// A table view over a data source that keeps the dataset's current row and
// the view's current row in step.
class BoundTableView : public QTableView
{
    Q_OBJECT
public:
    explicit BoundTableView(QWidget *parent = nullptr);

    /// Shows `source` with `columns` (every field when empty).
    void bind(DataSource *source, const QVector<DbTableModel::Column> &columns = {});
    DbTableModel *tableModel() const { return m_model; }
    /// Fits the columns to the view's width: `stretchColumn` takes the room
    /// the others leave, and every other column keeps its given width but
    /// grows to its title and its widest shown value, so that no text is cut;
    /// a free-text column (a path) grows to its title only and shows a long
    /// value elided in the middle, whole in its tool tip.
    void fitColumns(int stretchColumn, const QList<int> &freeTextColumns = {});
    /// Sizes every shown column to its title and its widest value (the rows
    /// in view once shown), up to two thirds of the view; the last column takes the
    /// room left. Again whenever the view's width changes. For a grid whose
    /// columns come from its query (a search's).
    void fitColumnsToValues();
    /// True when the column grows to show its values whole.
    bool showsWholeValues(int column) const;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followDataSet();
    void widenToContents();

    DbTableModel *m_model = nullptr;
    QVector<int> m_givenWidths;
    int m_stretchColumn = -1;
    QList<int> m_freeTextColumns;
    bool m_following = false;
    bool m_fitsToValues = false;
};
