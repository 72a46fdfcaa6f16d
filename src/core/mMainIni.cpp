/*
 * Loads and saves the program's settings file as "key=value" lines. ReadIniFile walks the lines
 * with one TextLines::Reader and hands it to ReadCalibrSens at "CalibrSens=", which consumes the
 * sensor lines through "End" before the key loop goes on. The window geometry is remembered in
 * gLastTwips, updated by each read and each successful write. WriteIniFile() without arguments
 * asks the registered source first. A save builds the whole list and replaces the file in one
 * atomic write.
 */
#include "core/mMainIni.h"

#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/ProgramFolder.h"

namespace mMain {

namespace {

std::function<WindowTwips()> gTwipsSource;
WindowTwips gLastTwips;

QString iniPath() { return ProgramFolder::File(QStringLiteral("Quorvel.ini")); }

// Any text NumText::Val reads as nonzero counts as true.
bool valBool(const QString& v) { return NumText::Val(v) != 0.0; }

// A sensor name must stay on its line and in its field.
QString oneField(QString s)
{
    // Tabs separate the sensor fields and line breaks end a line, so each becomes a space.
    for (QChar& c : s)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}

QString q8(double v) { return NumText::Format(v, QStringLiteral("0.00000000")); }

} // namespace

void ReadCalibrSens(TextLines::Reader& file)
{
    if (file.AtEnd())
        return;
    QString line = file.ReadLine();
    int i = 0;
    // The line read last is taken only when more follow: a block cut off without "End" loses its last line.
    while (!file.AtEnd() && !line.startsWith(QStringLiteral("End"))) {
        // Only the first five lines fill gCalibrSens; later ones are read and dropped. An empty
        // line fills nothing but still uses up its slot, so the next sensor goes one slot further.
        if (i <= 4 && !line.isEmpty()) {
            const QStringList f = line.split(u'\t');
            CalibrSensRec& s = gCalibrSens[std::size_t(i)];
            const qsizetype n = f.size();
            // Fields the line lacks keep the sensor's earlier values; "1\tLeft\t3" sets only
            // IsActive, Name and Chan.
            if (n > 0)
                s.IsActive = valBool(f[0]);
            if (n > 1)
                s.Name = f[1];
            if (n > 2)
                s.Chan = NumText::ValInt16(f[2]);
            if (n > 3)
                s.Q0 = NumText::Val(f[3]);
            if (n > 4)
                s.Q1 = NumText::Val(f[4]);
            if (n > 5)
                s.ChToCal = NumText::ValInt16(f[5]);
        }
        line = file.ReadLine();
        ++i;
    }
}

WindowTwips ReadIniFile()
{
    WindowTwips w;
    QStringList lines;
    // An unreadable file gives a WindowTwips with no set flags and leaves gLastTwips as it was.
    if (!TextLines::Read(iniPath(), lines))
        return w;
    TextLines::Reader file(std::move(lines));
    while (!file.AtEnd()) {
        const QString line = file.ReadLine();
        // The key runs to the first "=" and is matched exactly, case included; the value may
        // itself hold "=", and unknown keys are ignored.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString v = line.mid(eq + 1);
        if (key == u"SysID")
            gSysID = v;
        else if (key == u"Current File")
            gCurrentFile = v;
        else if (key == u"Base Folder")
            gBaseFolder = v;
        else if (key == u"Background")
            gBackground = v;
        else if (key == u"Models")
            gModelsFN = v;
        else if (key == u"Left") {
            w.Left = float(NumText::Val(v));
            w.set[0] = true;
        } else if (key == u"Top") {
            w.Top = float(NumText::Val(v));
            w.set[1] = true;
        } else if (key == u"Width") {
            w.Width = float(NumText::Val(v));
            w.set[2] = true;
        } else if (key == u"Height") {
            w.Height = float(NumText::Val(v));
            w.set[3] = true;
        } else if (key == u"COM port")
            gCOMport = NumText::ValInt16(v);
        else if (key == u"AutoCalCh")
            gAutoCalCh = NumText::ValInt16(v);
        else if (key == u"AutoCalQ0")
            gAutoCalQ0 = NumText::Val(v);
        else if (key == u"AutoCalQ1")
            gAutoCalQ1 = NumText::Val(v);
        else if (key == u"IsCurves")
            gIsCurves = valBool(v);
        else if (key == u"IsValue")
            gIsValue = valBool(v);
        else if (key == u"IsScore")
            gIsScore = valBool(v);
        else if (key == u"IsInd")
            gIsInd = valBool(v);
        else if (key == u"IsSound")
            gIsSound = valBool(v);
        else if (key == u"IsGrid")
            gIsGrid = valBool(v);
        else if (key == u"CalibrSens")
            ReadCalibrSens(file);
    }
    // Later writes by callers without the window keep what the file held.
    if (w.set[0])
        gLastTwips.Left = w.Left;
    if (w.set[1])
        gLastTwips.Top = w.Top;
    if (w.set[2])
        gLastTwips.Width = w.Width;
    if (w.set[3])
        gLastTwips.Height = w.Height;
    return w;
}

void WriteCalibrSens(QStringList& file)
{
    file.append(QStringLiteral("CalibrSens="));
    // All five slots are written, inactive ones too, so the block always holds five lines before
    // "End".
    for (const CalibrSensRec& s : gCalibrSens) {
        QString l;
        // Each sensor line ends with a tab, so on reading it splits into seven fields, the last
        // one empty and unused.
        l += NumText::BoolFileText(s.IsActive) + u'\t';
        l += oneField(s.Name) + u'\t';
        l += NumText::Format(s.Chan, QStringLiteral("0")) + u'\t';
        l += q8(s.Q0) + u'\t';
        l += q8(s.Q1) + u'\t';
        l += NumText::Format(s.ChToCal, QStringLiteral("0")) + u'\t';
        file.append(l);
    }
    file.append(QStringLiteral("End"));
}

bool WriteIniFile(const WindowTwips& window)
{
    QStringList f;
    f << QStringLiteral("SysID=") + gSysID;
    f << QStringLiteral("Left=") + NumText::ShortText(window.Left);
    f << QStringLiteral("Top=") + NumText::ShortText(window.Top);
    f << QStringLiteral("Width=") + NumText::ShortText(window.Width);
    f << QStringLiteral("Height=") + NumText::ShortText(window.Height);
    f << QStringLiteral("Current File=") + gCurrentFile;
    f << QStringLiteral("Base Folder=") + gBaseFolder;
    f << QStringLiteral("COM port=") + NumText::Format(gCOMport, QStringLiteral("0"));
    f << QStringLiteral("Background=") + gBackground;
    f << QStringLiteral("Models=") + gModelsFN;
    f << QStringLiteral("AutoCalCh=") + NumText::Format(gAutoCalCh, QStringLiteral("0"));
    f << QStringLiteral("AutoCalQ0=") + q8(gAutoCalQ0);
    f << QStringLiteral("AutoCalQ1=") + q8(gAutoCalQ1);
    WriteCalibrSens(f);
    f << QStringLiteral("IsCurves=") + NumText::BoolFileText(gIsCurves);
    f << QStringLiteral("IsValue=") + NumText::BoolFileText(gIsValue);
    f << QStringLiteral("IsScore=") + NumText::BoolFileText(gIsScore);
    f << QStringLiteral("IsInd=") + NumText::BoolFileText(gIsInd);
    f << QStringLiteral("IsSound=") + NumText::BoolFileText(gIsSound);
    f << QStringLiteral("IsGrid=") + NumText::BoolFileText(gIsGrid);

    const QString path = iniPath();
    if (!TextLines::WriteAtomic(path, f)) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return false;
    }
    // Remembered only after a successful write, so a failed save leaves gLastTwips at what the
    // file still holds.
    gLastTwips = window;
    return true;
}

bool WriteIniFile()
{
    // Without a source this rewrites the geometry last read or written, so a save made away from
    // the main window does not move it.
    return WriteIniFile(gTwipsSource ? gTwipsSource() : gLastTwips);
}

void SetWindowTwipsSource(std::function<WindowTwips()> source)
{
    gTwipsSource = std::move(source);
}

void SelectAutoCalSensor(int16_t channel)
{
    // Matching is by ChToCal alone, inactive sensors included; sensors 1 and 3 that both have
    // ChToCal 2 leave sensor 3's Chan, Q0 and Q1.
    for (const CalibrSensRec& s : gCalibrSens) {
        if (s.ChToCal == channel) {
            gAutoCalCh = s.Chan;
            gAutoCalQ0 = s.Q0;
            gAutoCalQ1 = s.Q1;
        }
    }
}

void ResetIniFileState()
{
    // With the source cleared, WriteIniFile() falls back to this all-zero geometry.
    gTwipsSource = nullptr;
    gLastTwips = WindowTwips{};
}

} // namespace mMain
