#include "EntryGrid.h"

#include "DataSource.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "FilterPanel.h"
#include "PopupMenus.h"
#include "ScreenStatements.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"
#include "ToolBarSeparator.h"

#include <QMenu>

TCF_EntryGridXE::TCF_EntryGridXE(DbConnection &connection, QWidget *parent)
    : TCF_Global_FormXE(parent)
{
    setWindowTitle(QStringLiteral("CF_EntryGridXE"));
    resize(852, 466);

    auto button = [this](const char *name, const char *caption, const char *hint, bool shown) {
        auto *b = new SpeedButton(QLatin1String(name), QString::fromUtf8(caption), QString::fromUtf8(hint), shown, this);
        addToToolBar(b);
        return b;
    };
    btnNovo = button("btnNovo", "&Novo", "Cria um novo registro", false);
    btnAltera = button("btnAltera", "&Altera", "Altera o registro corrente", true);
    btnExclui = button("btnExclui", "&Exclui", "Exclui o registro corrente", true);
    Template_Separator2 = new ToolBarSeparator(QStringLiteral("Template_Separator2"), 8, this);
    addToToolBar(Template_Separator2);
    btnLocaliza = button("btnLocaliza", "&Localiza", "Localiza um registro", false);
    btnPesquisa = button("btnPesquisa", "&Pesquisa", "Localiza um registro", false);
    btnPesquisa->hide();
    btnFiltro = button("btnFiltro", "&Filtro", "Filtra os dados", true);
    btnImprime = button("btnImprime", "&Imprime", "Imprime relatório de conferência", true);
    Template_Separator3 = new ToolBarSeparator(QStringLiteral("Template_Separator3"), 8, this);
    addToToolBar(Template_Separator3);
    btnSair = button("btnSair", "&Sair", "Fechar a janela", true);
    connect(btnSair, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { btnSairClick(btnSair); }); });
    cxButton1 = button("cxButton1", "", "", false);
    cxButton1->setFixedSize(38, 29);
    cxButton1->hide();

    MainTable = new DbQuery(&connection, this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setAfterOpen([this](DbQuery &ds) { MainTableAfterOpen(ds); });
    MainTable->setAfterPost([this](DbQuery &ds) { MainTableAfterPost(ds); });
    MainTable->setAfterDelete([this](DbQuery &ds) { MainTableAfterDelete(ds); });
    dsMainTable = new DataSource(this);
    dsMainTable->setObjectName(QStringLiteral("dsMainTable"));

    // The companies the session's user may see, by display name.
    qryEmpresa = new DbQuery(&connection, this);
    qryEmpresa->setObjectName(QStringLiteral("qryEmpresa"));
    qryEmpresa->setSql(ScreenStatements::empresasDoUsuario(connection.dialect()));
    dsEmpresa = new DataSource(this);
    dsEmpresa->setObjectName(QStringLiteral("dsEmpresa"));

    // Not the pop-up menu of the form or of any control: its shortcuts do nothing.
    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Novo1 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
    Altera1 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Altera1"), QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenus::addItem(Main_PopupMenu, QStringLiteral("N3"), QStringLiteral("-"));
    Localizar = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"), Qt::Key_F9);
    LimparFiltro = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"), Qt::Key_F10);
    PopupMenus::addItem(Main_PopupMenu, QStringLiteral("N1"), QStringLiteral("-"));
    Imprime1 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenus::addItem(Main_PopupMenu, QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));

    OnCreate = [this](QObject *sender) { FormCreate(sender); };
}

void TCF_EntryGridXE::FormCreate(QObject *)
{
    lendFilterPanel(this, Localizar, LimparFiltro);
}

void TCF_EntryGridXE::MainTableAfterOpen(DbQuery &)
{
    HabilitaBotoes();
}

void TCF_EntryGridXE::MainTableAfterPost(DbQuery &)
{
    HabilitaBotoes();
}

void TCF_EntryGridXE::MainTableAfterDelete(DbQuery &)
{
    HabilitaBotoes();
}

void TCF_EntryGridXE::HabilitaBotoes()
{
    btnNovo->setEnabled(!notInsert);
    if (MainTable->isEmpty()) {
        for (SpeedButton *b : {btnAltera, btnExclui, btnImprime}) {
            if (!b->isHidden())
                b->setEnabled(false);
        }
    } else {
        if (!btnAltera->isHidden())
            btnAltera->setEnabled(true);
        if (!btnExclui->isHidden() && !notDelete)
            btnExclui->setEnabled(true);
        if (!btnImprime->isHidden())
            btnImprime->setEnabled(true);
    }
    Novo1->setEnabled(btnNovo->isEnabled());
    Altera1->setEnabled(btnAltera->isEnabled());
    Exclui1->setEnabled(btnExclui->isEnabled());
    Imprime1->setEnabled(btnImprime->isEnabled());
}

void TCF_EntryGridXE::btnSairClick(QObject *)
{
    close();
}
