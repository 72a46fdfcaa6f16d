// Message box, input box, file chooser and colour chooser. Every window and
// module asks the user through these, so tests can script the answers: in
// scripted mode no real dialog opens, answers come from a queue, and every
// dialog shown is recorded.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace Dialogs {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Critical, Question, Exclamation, Information };
// The classic message-box return codes, which callers compare against.
enum class Answer { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class Kind { Message, Input, FileOpen, FileSave, Folder, Color };

// What a dialog showed.
struct Shown {
    Kind kind = Kind::Message;
    QString text;     // message or prompt
    QString title;    // window title as shown
    Buttons buttons = Buttons::OK;
    QString value;    // input box default text, file chooser start path, colour as number
    QString filter;   // file chooser filter
    bool waits = true; // false: shown without waiting for its answer
};

// Message box; an empty title shows the program's title.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK, const QString& title = QString(),
              Icon icon = Icon::None);

// An OK message box that does not wait for its answer: shown, it returns at
// once (the box stays until the user closes it). For what an event says, so
// the event never waits inside itself. The box belongs to the main window, not
// to whatever dialog is open as it is said, so it outlives that dialog's
// closing. Scripted, it takes an answer as MsgBox does.
void Notify(const QString& text, const QString& title = QString(), Icon icon = Icon::None);

// The program's main window, which notices belong to; the program gives it as
// it starts. Without one (none given, or gone) a notice stands on its own.
void SetMainWindow(QWidget* window);

// Input box: the typed text, or an empty text on Cancel.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// File chooser: the chosen path, or an empty text on Cancel. `filter` is
// "Description (*.ext)" (several separated by ";;"); extensions match without
// regard to case, and "*" also lists files with no dot.
QString OpenFile(const QString& title, const QString& filter, const QString& startPath = QString());
QString SaveFile(const QString& title, const QString& filter, const QString& startPath = QString());
QString ChooseFolder(const QString& title, const QString& startPath = QString());

// Colour chooser: colour packed as blue * 65536 + green * 256 + red. False on Cancel (colour unchanged).
bool ChooseColor(uint32_t& color, const QString& title = QString());

// ---- scripted mode, for tests ----

// A scripted answer: for a message box its Answer; for an input box or file
// chooser the text (accepted = false stands for Cancel); for the colour chooser the colour.
struct Reply {
    Kind kind = Kind::Message;
    Answer answer = Answer::OK;
    QString text;
    uint32_t color = 0;
    bool accepted = true;
};

inline Reply Say(Answer a) { return Reply{Kind::Message, a, {}, 0, true}; }
inline Reply Type(const QString& t) { return Reply{Kind::Input, Answer::OK, t, 0, true}; }
inline Reply CancelInput() { return Reply{Kind::Input, Answer::Cancel, {}, 0, false}; }
inline Reply Pick(Kind k, const QString& path) { return Reply{k, Answer::OK, path, 0, !path.isEmpty()}; }
inline Reply PickColor(uint32_t c) { return Reply{Kind::Color, Answer::OK, {}, c, true}; }
inline Reply CancelColor() { return Reply{Kind::Color, Answer::Cancel, {}, 0, false}; }

// Turns scripted mode on or off; either way clears the queue and the record.
void SetScripted(bool on);
bool IsScripted();
void Queue(const Reply& r);
// Dialogs shown since scripted mode was turned on.
const std::vector<Shown>& History();
// Answers still queued.
int Pending();
// Called for a dialog that has no queued answer, or whose queued answer is of
// another kind; the dialog then answers Cancel (No for Yes/No boxes, empty texts).
void SetUnexpectedHandler(std::function<void(const Shown&, const QString& why)> handler);

// Name of the files a filter lets through, as the file chooser applies it; exposed for tests.
bool FilterMatches(const QString& filter, const QString& fileName);
// The folder a file chooser opens in: startPath when it names a folder, else
// none, so the platform chooses and the file name box stays empty; exposed for tests.
QString StartFolder(const QString& startPath);

} // namespace Dialogs
