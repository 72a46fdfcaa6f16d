/*
 * Drives the performance-monitor layer mPMI from a window with three buttons and two read-only log
 * boxes. Initialise calls PMInit and enables polling once at least one monitor is found. The
 * polling button starts and stops a 20 ms timer whose ticks call mPMI::Poll. Shutdown and closing
 * the window both stop the timer and store DDI_shutdown's code in gPMError. Messages go on top of
 * kept CR LF texts that the boxes show with plain line feeds.
 */
#include "acquisition/fPMI.h"

#include "acquisition/mPMI.h"
#include "platform/PMDevice.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The polling button's label follows the timer: Start while it is stopped, Stop while it runs.
const QString kStart = QStringLiteral("Start Polling");
const QString kStop = QStringLiteral("Stop Polling");

// Sets the object name and returns the same pointer, so creating, naming and storing a child fit
// one line.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

fPMI::fPMI(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fPMI"));
    setWindowTitle(QStringLiteral("Form1"));

    Command1 = named(new QPushButton(QStringLiteral("Initialise"), this), "Command1");
    Command2 = named(new QPushButton(kStart, this), "Command2");
    Command3 = named(new QPushButton(QStringLiteral("Shutdown"), this), "Command3");
    Text1 = named(new QPlainTextEdit(this), "Text1");
    Text2 = named(new QPlainTextEdit(this), "Text2");
    // The boxes are logs the window writes; their text is kept beside them with its CR LF line ends.
    Text1->setReadOnly(true);
    Text2->setReadOnly(true);
    Timer1 = named(new QTimer(this), "Timer1");
    // 20 ms between polls, about 50 polls a second while running.
    Timer1->setInterval(20);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(Text1);
    boxes->addWidget(Text2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(buttons);
    all->addLayout(boxes);
    resize(640, 400);

    connect(Command1, &QPushButton::clicked, this, &fPMI::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &fPMI::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &fPMI::Command3_Click);
    connect(Timer1, &QTimer::timeout, this, &fPMI::Timer1_Timer);
    // Runs after the signals are connected, so the window opens with polling disabled until
    // Initialise finds a monitor.
    Form_Load();
}

void fPMI::Form_Load()
{
    Timer1->stop();
    Command2->setEnabled(false);
    Command2->setText(kStart);
}

void fPMI::addLine(QPlainTextEdit* box, QString& text, const QString& message)
{
    // Newest first: text "A\r\n" with message "B" becomes "B\r\nA\r\n".
    text = message + QStringLiteral("\r\n") + text;
    QString shown = text;
    // Only the shown copy loses the CR, so Text1Text and Text2Text keep CR LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(shown);
}

void fPMI::Command1_Click()
{
    mPMI::PMInit();
    // A failed init writes nothing and leaves the polling button as it was.
    if (mPMI::gPMError != 0)
        return;
    QString message;
    // Only a count of one or more enables polling.
    if (mPMI::gPMCount < 1) {
        message = QStringLiteral("No PMs detected.....");
    } else {
        Command2->setEnabled(true);
        message = QStringLiteral("Initialised.....");
    }
    addLine(Text1, mText1, message);
    addLine(Text2, mText2, message);
}

void fPMI::Command2_Click()
{
    if (!Timer1->isActive()) {
        Timer1->start();
        Command2->setText(kStop);
    } else {
        Timer1->stop();
        Command2->setText(kStart);
    }
}

void fPMI::Command3_Click()
{
    Timer1->stop();
    Command2->setEnabled(false);
    Command2->setText(kStart);
    mPMI::gPMError = PMDevice::DDI_shutdown(0);
    const QString message =
        mPMI::gPMError == 0 ? QStringLiteral("Shutdown Complete.....") : QStringLiteral("No SDK Shutdown!.....");
    addLine(Text1, mText1, message);
    addLine(Text2, mText2, message);
}

void fPMI::Timer1_Timer()
{
    const mPMI::PollResult r = mPMI::Poll();
    // A failed poll changes neither box.
    if (!r.Ok)
        return;
    // When both changed, the same line goes into both boxes.
    if (r.StateChanged)
        addLine(Text1, mText1, r.Line);
    if (r.StatsChanged)
        addLine(Text2, mText2, r.Line);
}

void fPMI::Form_Unload()
{
    Timer1->stop();
    // The shutdown code replaces gPMError without any message, even after Shutdown was pressed.
    mPMI::gPMError = PMDevice::DDI_shutdown(0);
}

void fPMI::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();
}
