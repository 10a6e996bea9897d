#include "SingleForm.h"

#include "FilterPanel.h"
#include "PopupMenus.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"

#include <QMenu>

TCF_Single_FormXE::TCF_Single_FormXE(QWidget *parent)
    : TCF_Global_FormXE(parent)
{
    setWindowTitle(QStringLiteral("<coloque um título aqui>"));
    B_Sair = new SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), true, this);
    addToToolBar(B_Sair);
    connect(B_Sair, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { m_sairAction(); }); });
    m_sairAction = [this] { B_SairClick(B_Sair); };

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"), Qt::Key_F9);
    LimparFiltro = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"), Qt::Key_F10);
    N2 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = PopupMenus::addItem(Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { Sair1Click(Sair1); });
    PopupMenus::attach(this, Main_PopupMenu);
    OnCreate = [this](QObject *sender) { FormCreate(sender); };
}

bool TCF_Single_FormXE::LocalizaFiltro()
{
    return lendFilterPanel(this, Localizar, LimparFiltro);
}

void TCF_Single_FormXE::FormCreate(QObject *)
{
    LocalizaFiltro();
}

void TCF_Single_FormXE::B_SairClick(QObject *)
{
    close();
}

void TCF_Single_FormXE::Sair1Click(QObject *)
{
    B_Sair->click();
}
