#pragma once

#include "GlobalForm.h"

#include <functional>

class QAction;
class QMenu;
class SpeedButton;

// A one-window dialog: an exit button and a pop-up menu whose "&Sair"
// (Ctrl+F4) clicks that button, whatever click action the dialog gave it.
class TCF_Single_FormXE : public TCF_Global_FormXE
{
    Q_OBJECT
public:
    explicit TCF_Single_FormXE(QWidget *parent = nullptr);

    /// Lends Localizar and LimparFiltro to the first filter panel the form owns; false when there is none.
    bool LocalizaFiltro();
    void FormCreate(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Sair1Click(QObject *Sender);

    /// Replaces the click action of B_Sair (the period dialog makes it "&Gerar").
    void setB_SairClick(std::function<void()> action) { m_sairAction = std::move(action); }

    SpeedButton *B_Sair;
    QMenu *Main_PopupMenu;
    QAction *Localizar;
    QAction *LimparFiltro;
    QAction *N2;
    QAction *Sair1;

private:
    std::function<void()> m_sairAction;
};
