// A child window that takes live samples. The main window hands every decoded
// sample to each open child window whose Tag is exactly "D" by calling its
// DrawData, and closes them all together (frmMain::CloseDForms). A window
// inherits this beside QWidget and sets or clears Tag as it starts and stops
// taking data.
#pragma once

#include <QString>

class DataForm {
public:
    virtual ~DataForm() = default;
    QString Tag;
    virtual void DrawData() = 0;
};
