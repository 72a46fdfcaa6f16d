// What modules without widgets reach of the main window: its status-bar
// panels, file dialog, progress value, data windows, window placement and the
// link controls. The main window implements it and registers itself in
// gMainForm while it lives; until then (and in tests of pure modules)
// gMainForm is null and these services do nothing.
#pragma once

#include <QString>
#include <cstdint>

class DataForm;
class QSerialPort;
class QTcpSocket;
class QTimer;
class QWidget;

class MainFormLink {
public:
    virtual ~MainFormLink() = default;
    // Panel 1: the session name; panel 2: the acquisition text; panel 3: the
    // percentage read by the raw-log reader.
    virtual void SetPanelText(int panel, const QString& text) = 0;
    virtual QString PanelText(int panel) const = 0;

    // The services below have do-nothing defaults so that small stand-ins in
    // tests need only the two panel functions.

    // File dialog: LMode "In" opens, "Out" saves, anything else shows nothing.
    // The chosen path, or "" when cancelled or not shown.
    virtual QString ExecComDlg(const QString& LTitle, const QString& LExt, const QString& LMode,
                               const QString& LPath)
    {
        (void)LTitle, (void)LExt, (void)LMode, (void)LPath;
        return QString();
    }
    // The same file dialog for a film to open: it lists every kind of film
    // the video windows play, then all files.
    virtual QString ExecVideoDlg(const QString& LTitle, const QString& LPath)
    {
        (void)LTitle, (void)LPath;
        return QString();
    }
    // Closes every child window tagged "D".
    virtual void CloseDForms() {}
    // Calls DrawData on every child window tagged "D".
    virtual void DrawDataForms() {}
    // Status-bar panel 2, painted at once.
    virtual void UpdateStatus(const QString& NewText) { (void)NewText; }
    // Paints the status bar now, for a long read that does not return to the event loop.
    virtual void RefreshStatusBar() {}
    // Opens a new data view on a file in a load mode (as fData02view::InitData
    // takes it) with a comment in its comment box, for windows below the
    // analysis layer (the live panels after a recording).
    virtual void OpenDataView(const QString& path, int16_t mode, const QString& comment)
    {
        (void)path, (void)mode, (void)comment;
    }
    // Puts a window made by a lower layer into the client area as a child
    // window and shows it; false, the window left alone, without a main window.
    virtual bool AddChildWindow(QWidget* window)
    {
        (void)window;
        return false;
    }
    // Progress value 0 to 100; false (value unchanged) outside that range.
    virtual bool UpdateProgress(int16_t value)
    {
        (void)value;
        return false;
    }
    // The main window's position and size in twips, as the settings file keeps them.
    virtual void GetWindowTwips(double& left, double& top, double& width, double& height) const
    {
        left = top = width = height = 0;
    }
    virtual void SetWindowTwips(double left, double top, double width, double height)
    {
        (void)left, (void)top, (void)width, (void)height;
    }
    // A recording started, stopped, began or gave up waiting for the unit,
    // whichever window or event did it (the disk taking no more packets, a
    // live panel, the link's answer): the commands that start and stop one
    // show whether one runs or waits.
    virtual void RecordingChanged() {}
    // Decodes, logs and dispatches every whole packet the link holds (the
    // serial port's and the socket's unread bytes taken in first), before the
    // link closes or a recording ends: the receive handlers keep the last one
    // waiting for more bytes.
    virtual void TakeWaitingPackets() {}
    // A live panel is closing during a recording: true when the recording
    // goes on without it, carried by another open live panel or belonging to
    // an open window that started it (the indicators of Log Channels). The
    // last live panel that carries a recording ends it.
    virtual bool RecordingCarriedOn(const DataForm* closing) const
    {
        (void)closing;
        return false;
    }
    // A replay ended, however (its end, its window closing, a recording the user chose over it).
    virtual void ReplayEnded() {}
    // A table changed (mGlobData::TablesChanged): every child window that
    // takes samples compares what it took with the tables as they are now.
    virtual void TablesChanged() {}
    // The telemetry link controls: serial port, TCP socket, replay timer.
    virtual QSerialPort* SerialPort() { return nullptr; }
    virtual QTcpSocket* TcpSocket() { return nullptr; }
    virtual QTimer* ReplayTimer() { return nullptr; }
};

inline MainFormLink* gMainForm = nullptr;

// Writes a status-bar panel when the main window is there.
inline void SetStatusPanel(int panel, const QString& text)
{
    if (gMainForm)
        gMainForm->SetPanelText(panel, text);
}
