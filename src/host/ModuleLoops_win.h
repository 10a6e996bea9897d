#pragma once

#include <windows.h>

// The rule for every loop the module runs on the host's thread (a modal
// console, the settings screen, the search and period dialogs, message
// boxes, the error box), as a modal form of a VCL host behaves:
// - a top-level window of the module's belongs to the module's window the
//   user works in, or else to a window of the host's, from before it shows
//   (no taskbar button of its own);
// - while a modal window of the module's is shown, the host's windows of the
//   thread are disabled, and they are enabled again before it hides (so that
//   Windows gives the activation back to the host, not to another program);
// - a WM_QUIT that a loop of the module's retrieves (the ERP closing) closes
//   the module's windows and reaches the host's loop again, with its code,
//   once the module's code has returned.
// Driven from the procedure of Qt's windows and the thread's message hook.
namespace ModuleLoops {

/// A window Qt created (its classes, or its dispatcher's window).
bool isQtWindow(HWND window);

/// The host's window handed to the show export, used as the owner when the
/// host has no active window; ignored unless it is a window of this thread.
void setHostWindowHint(HWND window);

/// A Qt window's position is about to change: shows and hides among them.
void positionChanging(HWND window, const WINDOWPOS &position);
/// A Qt window is being destroyed.
void destroying(HWND window);

/// Whether a modal window of the module's is shown.
bool modalWindowShown();

/// A WM_QUIT retrieved while the module's code runs on the thread: taken
/// from the loop that retrieved it (a loop of the module's).
void takeQuit(MSG *message);
/// The module's outermost frame on the host's thread returns: a quit taken
/// meanwhile is posted again for the host's loop.
void moduleCodeReturned();

/// An error box of Windows' own, when the module has no Qt application to
/// show one (its platform plugin failed): owned by the host's window, the
/// host's windows disabled while it is open.
void showErrorBox(const wchar_t *title, const wchar_t *text);

/// The module unloads: host windows it disabled are enabled again.
void reset();

} // namespace ModuleLoops
