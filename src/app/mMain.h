// The program's entry and exit: creating and loading the main window, reading
// the current session, choosing the targets, and the main window's shut-down.
#pragma once

class frmMain;

namespace mMain {

// Creates the main window (gMainForm), loads it, reads the current session
// file, chooses the targets and shows the window. The caller owns the window
// and runs the event loop.
frmMain* Main();

// The main window's load: language and window switches, the settings file,
// the current file name and the program-wide settings. Runs before the window shows.
void MDIForm_Load(frmMain& form);
// The main window's unload: runs when it closes, after its child windows.
void MDIForm_Unload(frmMain& form);

// Reads gCurrentFile into gSess and resolves the key and handle-force channels.
void LoadCurrentFile();

} // namespace mMain
