// What modules without widgets reach of the main window: its status-bar
// panels and the like. The main window implements it and registers itself in
// gMainForm; until then (and in tests of pure modules) gMainForm is null and
// these services do nothing.
#pragma once

#include <QString>

class MainFormLink {
public:
    virtual ~MainFormLink() = default;
    // Panel 1: the session name; panel 2: the acquisition text.
    virtual void SetPanelText(int panel, const QString& text) = 0;
    virtual QString PanelText(int panel) const = 0;
};

inline MainFormLink* gMainForm = nullptr;

// Writes a status-bar panel when the main window is there.
inline void SetStatusPanel(int panel, const QString& text)
{
    if (gMainForm)
        gMainForm->SetPanelText(panel, text);
}
