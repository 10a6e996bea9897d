#pragma once

#include "GlobalForm.h"

#include <QPointer>
#include <QVector>

class DbGrid;
class DbQuery;

// One control that the read-only lock changed, with the state to give back.
struct TSavedObject
{
    QPointer<QObject> SavedObject;
    QString SavedClass; // "SpeedButton", "MenuItem" or "DbGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void(QObject *)> OnShow; // entry 0: the screen's show handler while the lock holds it
};

// The detail-entry screen: inserts, alters, shows or deletes one row of a
// list screen's dataset in place (the editors are bound to that dataset),
// saving its change log inside a transaction. A screen binds the handlers it
// wants (bindFormCreate() ...); an unbound handler never runs.
//
// The user's permission flags are checked: a user who may not insert gets no
// new row, one who may not delete deletes nothing, and a save of an altered
// row (a new row) is refused without the update (insert) permission.
class TCF_DetailGridXE : public TCF_Global_FormXE
{
    Q_OBJECT
public:
    static constexpr int MaxSavedObjects = 512;
    static constexpr int YesResult = 6;

    explicit TCF_DetailGridXE(QWidget *parent = nullptr);

    // --- entry operations (return when the screen has closed) --------------------------
    void NovoRegistro(DbQuery &MTable);
    void AlteraRegistro(DbQuery &MTable);
    void ConsultaRegistro(DbQuery &MTable);
    void ExcluiRegistro(DbQuery &MTable, bool Pergunta, int Retorno);

    // --- row operations on MainTable ----------------------------------------------------
    void Novo();
    void Altera();
    /// Posts the row and applies the change log in a transaction, commits and clears the log;
    /// on failure rolls back, puts the row back into edit state and throws.
    void Grava();
    void Cancela();
    /// Makes the focused edit box write its text and run its exit check once, before a save.
    void ExecutaOnExit();

    // --- handlers ----------------------------------------------------------------------
    void B_NovoClick(QObject *Sender);
    void B_GravaClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Novo1Click(QObject *Sender);
    void Grava1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    void FormCreate(QObject *Sender);
    void FormActivate(QObject *Sender);
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    void FormClose(QObject *Sender, CloseAction &Action);
    /// Sorts a standard data grid's query by the clicked column by rewriting its SQL.
    void CliqueTitulo(DbGrid *grid, const QString &fieldName);

    // --- bindings a derived screen chooses ---------------------------------------------
    void bindFormCreate() { OnCreate = [this](QObject *s) { FormCreate(s); }; }
    void bindFormShow() { OnShow = [this](QObject *s) { FormShow(s); }; }
    void bindFormActivate() { OnActivate = [this](QObject *s) { FormActivate(s); }; }
    void bindFormClose() { OnClose = [this](QObject *s, CloseAction &a) { FormClose(s, a); }; }
    void bindMenuItems();
    void bindCliqueTitulo(DbGrid *grid);

    DbQuery *MainTable = nullptr;
    int ButtonResult = 0;
    QPointer<QWidget> FirstTabField;
    std::function<void()> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    SpeedButton *B_Novo;
    SpeedButton *B_Grava;
    QWidget *Template_Separator2;
    SpeedButton *B_Sair;
    QMenu *Detail_PopupMenu;
    QAction *Novo1;
    QAction *Grava1;
    QAction *N1;
    QAction *Sair1;
    QMenu *Child_PopupMenu;
    QAction *Adiciona1;
    QAction *Modifica1;
    QAction *Exclui1;

    /// The table of saved controls (entries 0 to SavedObjectsCount - 1 in use).
    const QVector<TSavedObject> &savedObjects() const { return SavedObjects; }
    int savedObjectsCount() const { return SavedObjectsCount; }

protected:
    /// Shows the screen modally; tests may replace the display.
    virtual int showModal() { return exec(); }

private:
    void readPermissions();
    void giveBackSavedObjects();
    void cancelOpenEdit();

    QString LogTelka;
    QVector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
