#pragma once

#include "SearchStatement.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

class DataSource;
class DbConnection;
class DbGrid;
class DbQuery;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QWidget;
class SpeedButton;

enum pgStyle { pgSingle, pgWordSearch };

// The search dialog: picks one row of any select statement and returns one
// of its columns. In the search style the user narrows the list by a
// condition on one column, always sent as a bound value; a click on a column
// title sorts by that column at the database. One instance is reused for
// every search; the search text and the letter-case choice persist between
// two Open calls. User-interface thread only; Open must not be re-entered.
class TF_PesquisaGlobalXE : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobalXE(DbConnection &connection, QWidget *parent = nullptr);

    /// Shows the dialog modally over the statement's whole result; returns
    /// the value of column `ResultField` (1-based) of the chosen row, or an
    /// invalid (null) value when the user cancels or the list is empty. A
    /// statement that the database refuses throws before the dialog shows.
    /// `Bound`: the values of the statement's own parameters, by name.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField, const QVariantMap &Bound = {});

    // The condition that follows the column expression, and the value to bind to it.
    using Condition = SearchStatement::Condition;
    /// The condition for an operator caption and a search text (trimmed of characters up to blank).
    static Condition Predicado(const QString &operador, const QString &valor);

    /// The statement lines as they stand (for tests and diagnostics).
    QStringList statementLines() const;

    // Handlers.
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Localizar1Click();
    void DBGrid1TitleClick(const QString &fieldName);
    void FormShow();

    SpeedButton *B_OK;
    SpeedButton *B_Cancela;
    SpeedButton *B_Localiza;
    QWidget *Panel1;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    DbGrid *DBGrid1;
    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Localizar1;
    DbQuery *cdsMain;
    DataSource *DataSource1;

protected:
    void showEvent(QShowEvent *event) override;
    /// Shows the dialog modally; tests may replace the display.
    virtual int showModal() { return exec(); }

private:
    /// The row-id column hidden, the others sized to their values.
    void presentColumns();

    DbConnection &m_connection;
    bool m_searchPanelInUse = false;
};

// The older search dialog: the same dialog under the names of its own unit;
// created at start-up and freed at exit, opened by no screen.
class TF_PesquisaGlobal7 : public TF_PesquisaGlobalXE
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(DbConnection &connection, QWidget *parent = nullptr);
};

/// The module's two search dialogs (created at start-up, freed by LibExit).
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;
extern TF_PesquisaGlobalXE *F_PesquisaGlobalXE;
