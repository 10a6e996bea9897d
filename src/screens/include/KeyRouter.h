#pragma once

// Routes the keys of the whole application: the shortcut of a pop-up menu
// item first (the focused control's menu, then its parents', see
// PopupMenus), then the key preview of the form that holds the focus
// (TCF_Global_FormXE::previewKey). A key taken goes no further.
namespace KeyRouter {

/// Installed once, by the first screen.
void install();
/// Removes it again (the module is leaving a host's application).
void remove();

} // namespace KeyRouter
