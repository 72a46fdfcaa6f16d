/*
 * Each public call first builds a Shown record of what it would show. In scripted mode it records
 * that record and takes the next queued Reply instead of opening a window; otherwise it opens the
 * matching Qt dialog, parented to the active window, or to the main window for notices. All
 * scripted state sits in one function-local static ScriptState: the mode flag, the answer queue,
 * the history and the handler for unanswered dialogs. File choosers rewrite their filters so
 * extensions match without regard to case, and FilterMatches applies the same rewriting so tests
 * can check it.
 */
#include "platform/Dialogs.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QColorDialog>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

#include <deque>

namespace Dialogs {

namespace {

// The queue is consumed front first, and history gains an entry for every scripted dialog,
// answered or not; an empty unexpected handler falls back to a debug warning.
struct ScriptState {
    bool on = false;
    std::deque<Reply> queue;
    std::vector<Shown> history;
    std::function<void(const Shown&, const QString&)> unexpected;
};

ScriptState& state()
{
    // Built on the first call, so scripted mode can be switched on before anything else has run.
    static ScriptState s;
    return s;
}

QString titleOrApp(const QString& title)
{
    return title.isEmpty() ? QString::fromLatin1(Settings::kAppTitle) : title;
}

QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

// Guarded: a test or the program may close its main window while a notice stands.
QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

// Takes the next queued answer of the given kind; reports and returns nothing when there is none.
bool takeReply(const Shown& shown, Reply& out)
{
    auto& s = state();
    // Recorded before any check, so a dialog that finds no answer still appears in History.
    s.history.push_back(shown);
    auto report = [&](const QString& why) {
        if (s.unexpected)
            s.unexpected(shown, why);
        else
            qWarning().noquote() << "unexpected dialog:" << why << shown.title << shown.text;
    };
    if (s.queue.empty()) {
        report(QStringLiteral("no answer queued"));
        return false;
    }
    const Kind want = s.queue.front().kind;
    // The three file kinds stand in for one another: a Reply queued as FileOpen also answers
    // SaveFile or ChooseFolder.
    const bool fileKinds = (want == Kind::FileOpen || want == Kind::FileSave || want == Kind::Folder);
    const bool shownFile = (shown.kind == Kind::FileOpen || shown.kind == Kind::FileSave || shown.kind == Kind::Folder);
    if (want != shown.kind && !(fileKinds && shownFile)) {
        // The mismatched answer stays at the front of the queue, so the next dialog of its kind
        // can still take it.
        report(QStringLiteral("the next queued answer is for another kind of dialog"));
        return false;
    }
    out = s.queue.front();
    s.queue.pop_front();
    return true;
}

// What a box answers when no scripted answer exists or the user closes it some other way: OK for a
// box whose only button is OK, No for Yes/No, Abort for Abort/Retry/Ignore, and Cancel for the
// rest.
Answer cancelAnswer(Buttons b)
{
    switch (b) {
    case Buttons::OK: return Answer::OK;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

// "*.txt" becomes "*.[tT][xX][tT]" so that extensions match without regard to case,
// and "*.*" becomes "*" so that files with no dot are listed too.
QString caseFreePattern(const QString& p)
{
    if (p == u"*.*" || p == u"*")
        return QStringLiteral("*");
    QString out;
    for (QChar c : p) {
        // Only letters whose lower and upper forms differ become a bracket pair; caseless letters,
        // digits and wildcard signs pass through unchanged, so "*.Mp3" becomes "*.[mM][pP]3".
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += u'[' + QString(c.toLower()) + QString(c.toUpper()) + u']';
        else
            out += c;
    }
    return out;
}

// Splits "Desc (*.a *.b);;Other (*)" into entries and their patterns.
struct FilterEntry {
    QString label; // the entry as given: what the chooser shows
    QStringList patterns;
};

std::vector<FilterEntry> parseFilter(const QString& filter)
{
    std::vector<FilterEntry> out;
    const QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // The greedy (.*) leaves the group to the last parentheses at the end of the entry, and [^()]*
    // rejects nested ones: "Text (*.txt;*.log)" yields the patterns "*.txt" and "*.log".
    static const QRegularExpression re(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    for (const QString& e : entries) {
        FilterEntry fe;
        fe.label = e.trimmed();
        const auto m = re.match(e);
        if (m.hasMatch()) {
            fe.patterns = m.captured(2).split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        } else {
            // An entry without parentheses is read as patterns itself: "*.csv" has the label
            // "*.csv" and the pattern "*.csv".
            fe.patterns = e.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        }
        out.push_back(fe);
    }
    return out;
}

// The chooser shows each entry as given ("All Files (*.txt)") and matches by
// the case-free patterns in a last pair of parentheses, which it hides.
QString qtFilter(const QString& filter)
{
    QStringList out;
    for (const auto& e : parseFilter(filter)) {
        QStringList pats;
        for (const QString& p : e.patterns)
            pats << caseFreePattern(p);
        // "Text (*.txt)" becomes "Text (*.txt) (*.[tT][xX][tT])"; with HideNameFilterDetails set,
        // the chooser hides that appended last pair and matches by it.
        out << e.label + QStringLiteral(" (") + pats.join(u' ') + u')';
    }
    return out.join(QStringLiteral(";;"));
}

QString runFileDialog(QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, const QString& title,
                      const QString& filter, const QString& startPath)
{
    QFileDialog dlg(parentWindow(), titleOrApp(title), StartFolder(startPath));
    // Qt's own chooser rather than the platform's, with the options set below.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setAcceptMode(accept);
    dlg.setFileMode(mode);
    // A folder chooser lists only folders, and any filter it is given is ignored.
    if (mode == QFileDialog::Directory)
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
    else if (!filter.isEmpty())
        dlg.setNameFilter(qtFilter(filter));
    // Cancel, or an accepted dialog with nothing selected, gives an empty text; the modes used
    // here select at most one path, so the first is the answer.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

} // namespace

QString StartFolder(const QString& startPath)
{
    // Given anything but a folder, the chooser would show the text as a file name.
    return !startPath.isEmpty() && QFileInfo(startPath).isDir() ? startPath : QString();
}

bool FilterMatches(const QString& filter, const QString& fileName)
{
    for (const auto& e : parseFilter(filter)) {
        for (const QString& p : e.patterns) {
            // wildcardToRegularExpression anchors the whole name, so "*.txt" matches "a.TXT" but
            // not "a.txt.bak"; a filter of "*.*" lets "README" through because it was rewritten to
            // "*".
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(caseFreePattern(p)));
            if (re.match(fileName).hasMatch())
                return true;
        }
    }
    return false;
}

static void setIcon(QMessageBox& box, Icon icon)
{
    switch (icon) {
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::None: break;
    }
}

Answer MsgBox(const QString& text, Buttons buttons, const QString& title, Icon icon)
{
    const Shown shown{Kind::Message, text, titleOrApp(title), buttons, {}, {}, true};
    if (state().on) {
        Reply r;
        // A scripted box with no fitting answer behaves as if the user cancelled it.
        if (!takeReply(shown, r))
            return cancelAnswer(buttons);
        return r.answer;
    }
    QMessageBox box(parentWindow());
    box.setWindowTitle(shown.title);
    box.setText(text);
    setIcon(box, icon);
    // Every Buttons value has a case, so sb is always set before use.
    QMessageBox::StandardButtons sb;
    switch (buttons) {
    case Buttons::OK: sb = QMessageBox::Ok; break;
    case Buttons::OKCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::RetryCancel: sb = QMessageBox::Retry | QMessageBox::Cancel; break;
    case Buttons::AbortRetryIgnore: sb = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(sb);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return cancelAnswer(buttons);
    }
}

void Notify(const QString& text, const QString& title, Icon icon)
{
    // waits is false: History tells this notice apart from a MsgBox that waited for its answer.
    const Shown shown{Kind::Message, text, titleOrApp(title), Buttons::OK, {}, {}, false};
    if (state().on) {
        Reply r;
        // A scripted notice consumes an answer just as MsgBox does, and reports when none is
        // queued, but the answer itself is ignored.
        takeReply(shown, r);
        return;
    }
    // Not the active window: a question box or file chooser open meanwhile
    // would take the notice with it as it closes, unread.
    auto* box = new QMessageBox(mainWindow().data());
    // The box lives on the heap because open() returns at once; closing the box deletes it.
    // Without a main window the box has no parent and stands on its own.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(shown.title);
    box->setText(text);
    setIcon(*box, icon);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

void SetMainWindow(QWidget* window) { mainWindow() = window; }

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const Shown shown{Kind::Input, prompt, titleOrApp(title), Buttons::OKCancel, defaultText, {}, true};
    if (state().on) {
        Reply r;
        // Cancel and a missing scripted answer both give an empty text, the same as an accepted
        // empty entry.
        if (!takeReply(shown, r) || !r.accepted)
            return QString();
        return r.text;
    }
    bool ok = false;
    const QString t = QInputDialog::getText(parentWindow(), shown.title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? t : QString();
}

static QString scriptedFile(Kind kind, const QString& title, const QString& filter, const QString& start)
{
    // The start path goes in value and the filter in filter, so tests can check what the chooser
    // would have opened with.
    const Shown shown{kind, QString(), titleOrApp(title), Buttons::OKCancel, start, filter, true};
    Reply r;
    // Pick with an empty path sets accepted to false, so it acts as Cancel.
    if (!takeReply(shown, r) || !r.accepted)
        return QString();
    return r.text;
}

QString OpenFile(const QString& title, const QString& filter, const QString& startPath)
{
    if (state().on)
        return scriptedFile(Kind::FileOpen, title, filter, startPath);
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, title, filter, startPath);
}

QString SaveFile(const QString& title, const QString& filter, const QString& startPath)
{
    if (state().on)
        return scriptedFile(Kind::FileSave, title, filter, startPath);
    return runFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, title, filter, startPath);
}

QString ChooseFolder(const QString& title, const QString& startPath)
{
    if (state().on)
        return scriptedFile(Kind::Folder, title, QString(), startPath);
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, title, QString(), startPath);
}

bool ChooseColor(uint32_t& color, const QString& title)
{
    // value holds the starting colour as a decimal number.
    const Shown shown{Kind::Color, QString(), titleOrApp(title), Buttons::OKCancel, QString::number(color), {}, true};
    if (state().on) {
        Reply r;
        if (!takeReply(shown, r) || !r.accepted)
            return false;
        color = r.color;
        return true;
    }
    // Red is the lowest byte, green the next and blue the third: 0xFF8040 opens with red 0x40,
    // green 0x80 and blue 0xFF.
    const QColor start(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    const QColor c = QColorDialog::getColor(start, parentWindow(), shown.title);
    // An invalid colour means the chooser was cancelled, and color keeps its value.
    if (!c.isValid())
        return false;
    // Packs the choice back the same way, so pure red comes back as 255.
    color = uint32_t(c.blue()) * 65536u + uint32_t(c.green()) * 256u + uint32_t(c.red());
    return true;
}

void SetScripted(bool on)
{
    auto& s = state();
    s.on = on;
    s.queue.clear();
    s.history.clear();
}

bool IsScripted() { return state().on; }
void Queue(const Reply& r) { state().queue.push_back(r); }
const std::vector<Shown>& History() { return state().history; }
int Pending() { return int(state().queue.size()); }

void SetUnexpectedHandler(std::function<void(const Shown&, const QString&)> handler)
{
    // An empty handler brings back the debug-warning report in takeReply.
    state().unexpected = std::move(handler);
}

} // namespace Dialogs
