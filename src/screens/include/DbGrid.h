#pragma once

#include "BoundTableView.h"

// The standard data grid: the kind that Enter navigation and the read-only
// lock of the detail screens recognise. Its selected index is the current column.
class DbGrid : public BoundTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    int selectedIndex() const;
    void setSelectedIndex(int column);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

signals:
    /// A click on a column title, with the column's field name.
    void titleClicked(const QString &fieldName);

private:
    bool m_readOnly = false;
};
