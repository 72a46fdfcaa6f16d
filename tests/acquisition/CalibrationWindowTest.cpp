// The calibration window in the main window: its controls and settings,
// points put by hand and automatically from samples handed over by the
// per-sample dispatch, the keys it takes before its boxes, saving into the
// channel table and the session data file, the analyses it shows, the raw
// calibration data file and the reference table it builds.
#include "acquisition/fCheckChans.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/mCalibFile.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mRefTable.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Dialogs::Answer;

void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}
// A letter typed as the user types it (Qt's key codes of letters are their capitals).
void Type(QWidget* w, QChar c) { Key(w, int(c.toUpper().unicode()), QString(c)); }

// The colour somewhere within one pixel of a plot position.
bool ColourNear(const PictureBox* box, const mCalibFit::PlotPoint& p, uint32_t colour)
{
    const QImage& img = box->Image();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(int(std::floor(p.X)) + dx, int(std::floor(p.Y)) + dy);
            if (img.rect().contains(q) && FromQColor(img.pixelColor(q)) == colour)
                return true;
        }
    return false;
}

QString Text(const QLineEdit* b) { return b->text(); }

// A sensor whose raw value follows a cubic of the load.
double Sensor(double p) { return 2000 + 30 * p + 0.05 * p * p - 0.0002 * p * p * p; }

// Points of that sensor every half unit from -60 to 60.
std::vector<CalPointRec> SensorPoints()
{
    std::vector<CalPointRec> pts;
    for (double p = -60; p <= 60; p += 0.5)
        pts.push_back({Sensor(p), p});
    return pts;
}

class CalibrWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        sessionPath = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Sess"), 61);
        gSess.Calibr.resize(5);
        for (int i = 1; i <= 4; ++i) {
            ChannelRec& r = gSess.Calibr[size_t(i)];
            r.Chan = i;
            r.ParamID = QStringLiteral("G%1").arg(i);
            r.SensorID = QStringLiteral("S%1").arg(i);
            r.Min = -50;
            r.Max = 150;
            r.ProcMode = 3;
            r.Q0 = 7;
            r.Q1 = 8;
        }
        ASSERT_TRUE(mTextIO::WriteSessionFile(sessionPath, gSess, QStringLiteral("Any")));
        original = TestEnv::ReadFile(sessionPath);
    }
    void TearDown() override { main.reset(); }

    void OpenSerial()
    {
        ASSERT_TRUE(pty.IsOpen());
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
        ASSERT_TRUE(main->MSComm1->isOpen());
    }

    fDoCalibr* Open()
    {
        auto* w = new fDoCalibr;
        main->AddChild(w);
        return w;
    }

    // One sample through the dispatch: raw values of channels by number.
    void Sample(std::initializer_list<std::pair<int, double>> values)
    {
        for (const auto& [c, v] : values)
            mComFast::gRawRow[size_t(c)] = v;
        main->DrawDataForms();
    }

    // Starts data on a channel as the user does: the number into box 0, then "a".
    void Start(fDoCalibr* w, int chan)
    {
        w->TBoxArr[0]->setText(QString::number(chan));
        Type(w->TBoxArr[0], u'a');
    }

    void ManualPoint(fDoCalibr* w, double raw, double phys)
    {
        w->TBoxArr[1]->setText(NumText::ShortText(phys));
        Sample({{2, raw}});
        Key(w->TBoxArr[1], Qt::Key_Space, QStringLiteral(" "));
    }

    // Writes a raw calibration data file and loads it through the "Load..." button.
    void LoadPoints(fDoCalibr* w, int chan, const std::vector<CalPointRec>& pts, const QString& sensor = "S2")
    {
        const QString path = TestEnv::ScratchFolder() + QStringLiteral("/in.xcl");
        mCalibFile::XclHeader h;
        h.Chan = int16_t(chan);
        h.SensorID = sensor;
        h.Q0 = 111;
        ASSERT_TRUE(mCalibFile::WriteXcl(path, h, pts, int32_t(pts.size())));
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, path));
        w->cmdArr[6]->click();
    }

    QStringList OpenWindows() const
    {
        QApplication::processEvents();
        QStringList names;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
            names << s->widget()->objectName();
        return names;
    }

    ChannelRec ReadBackRow(int chan)
    {
        SessionRec rec;
        EXPECT_TRUE(mTextIO::ReadSessionFile(sessionPath, rec, QStringLiteral("Any")));
        return size_t(chan) < rec.Calibr.size() ? rec.Calibr[size_t(chan)] : ChannelRec{};
    }

    std::unique_ptr<frmMain> main;
    UnitLink::PtyUnit pty;
    QString sessionPath;
    QByteArray original;
};

std::vector<CalPointRec> Line(int n, double q0, double q1, double x0 = 1000, double dx = 500)
{
    std::vector<CalPointRec> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({x0 + dx * i, q0 + q1 * (x0 + dx * i)});
    return pts;
}

} // namespace

// ---------------------------------------------------------------------------
// Controls, settings, caption

TEST_F(CalibrWindowTest, ControlsCarryTheirNamesAndCaptions)
{
    fDoCalibr* w = Open();
    const std::pair<const char*, const char*> captions[] = {
        {"LabArr1_0", "&Channel"},          {"LabArr1_1", "Physical &Value"},  {"LabArr1_2", "&Logical Value"},
        {"LabArr1_8", "Calculated Maximal"}, {"LabArr1_9", "CutOff / Overlap (%)"}, {"LabArr1_10", "Threshold "},
        {"LabArr1_11", "Sensor ID"},        {"LabArr1_14", "All"},             {"LabArr1_15", "Lin"},
        {"chArr_0", "A&utomatic"},          {"chArr_3", "Torque"},             {"opApply_2", "Square two lines"},
        {"opApply_4", "Ref.Table"},         {"cmdArr_0", "St&art Data   ( \"a\")"}, {"cmdArr_2", "&Put Point (Space)"},
        {"cmdArr_8", "Set as Auto-Calibr"}, {"cmdArr_11", "&Delete data"},     {"Frame1", "Apply:"},
        {"TBoxArr_2", "Logical Value"},     {"TBoxArr_8", "Calc Max"},         {"TBoxArr_9", "0"},
        {"txtLinMin", "-30"},               {"txtLinMax", "30"},               {"txtAnalys", "Analysis Data Empty"},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        QObject* o = w->findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_NE(o, nullptr);
        QString text;
        if (auto* l = qobject_cast<QLabel*>(o))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            text = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(o))
            text = e->text();
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            text = g->title();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(o))
            text = p->toPlainText();
        EXPECT_EQ(text, QString::fromUtf8(caption));
    }
    EXPECT_NE(w->findChild<PictureBox*>(QStringLiteral("CalGr")), nullptr);
    EXPECT_EQ(w->TBoxArr[10]->objectName(), QStringLiteral("TBoxArr_10"));
    EXPECT_EQ(w->cmdArr[3]->text(), QStringLiteral("&Save"));
    EXPECT_EQ(w->Tag, QString());
}

TEST_F(CalibrWindowTest, LoadsItsSettingsAndWritesThemWhenItCloses)
{
    {
        // Defaults.
        fDoCalibr* w = Open();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Manual Calibration"));
        EXPECT_FALSE(w->fTorque);
        EXPECT_TRUE(w->fXisLog);
        EXPECT_TRUE(w->fAutoAxes);
        EXPECT_EQ(w->fApproxMode, 1);
        EXPECT_TRUE(w->opApply[1]->isChecked());
        EXPECT_EQ(w->fCutOff, 0);
        EXPECT_TRUE(w->chArr[1]->isChecked());
        EXPECT_FALSE(w->chArr[0]->isChecked());
        EXPECT_FALSE(w->fModified);
        EXPECT_FALSE(w->AutoPut);
        w->close();
    }
    // What the close wrote, defaults included.
    const QString sec = QStringLiteral("Calibration");
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("gAutoCalibr")), QStringLiteral("False"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fXisLog")), QStringLiteral("True"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fApproxMode")), QStringLiteral("1"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fCutOff")), QStringLiteral("0"));
    EXPECT_FALSE(Settings::HasSetting(sec, QStringLiteral("gAutoSwitchCal")));

    Settings::SaveSetting(sec, QStringLiteral("gAutoCalibr"), QStringLiteral("True"));
    Settings::SaveSetting(sec, QStringLiteral("fCutOff"), QStringLiteral("0.126"));
    Settings::SaveSetting(sec, QStringLiteral("fApproxMode"), QStringLiteral("2"));
    Settings::SaveSetting(sec, QStringLiteral("fTorque"), QStringLiteral("True"));
    gAutoCalCh = 7;
    fDoCalibr* w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Auto-Calibration with channel #7"));
    EXPECT_TRUE(gAutoCalibr);
    EXPECT_TRUE(w->chArr[0]->isChecked());
    EXPECT_TRUE(w->chArr[3]->isChecked());
    EXPECT_TRUE(w->opApply[2]->isChecked());
    // A stored cut-off comes back as a whole percent.
    EXPECT_EQ(Text(w->TBoxArr[9]), QStringLiteral("13"));
    EXPECT_DOUBLE_EQ(w->fCutOff, 0.13);

    // The user's changes go to the store when the window closes.
    w->chArr[1]->click();
    EXPECT_FALSE(w->fXisLog);
    w->opApply[4]->click();
    EXPECT_EQ(w->fApproxMode, 4);
    w->TBoxArr[9]->setText(QStringLiteral("25"));
    w->TBoxArr[10]->setText(QStringLiteral("812.5x"));
    EXPECT_DOUBLE_EQ(w->fThreshold, 812.5);
    w->chArr[0]->click();
    EXPECT_FALSE(gAutoCalibr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Auto-Calibration with channel #7")); // the caption stays
    w->cmdArr[4]->click(); // "E&xit": no question
    EXPECT_TRUE(OpenWindows().isEmpty());
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fXisLog")), QStringLiteral("False"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fApproxMode")), QStringLiteral("4"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fCutOff")), QStringLiteral("0.25"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("gAutoCalibr")), QStringLiteral("False"));
    EXPECT_EQ(Settings::GetSetting(sec, QStringLiteral("fTorque")), QStringLiteral("True"));

    // A stored mode that names no option falls back to the default.
    Settings::SaveSetting(sec, QStringLiteral("fApproxMode"), QStringLiteral("9"));
    EXPECT_EQ(Open()->fApproxMode, 1);
}

// ---------------------------------------------------------------------------
// Taking data

TEST_F(CalibrWindowTest, ManualPointsArePairedWithTheTypedValueAndRefitted)
{
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    EXPECT_EQ(Text(w->TBoxArr[0]), QStringLiteral("2")); // the "a" did not reach the box
    EXPECT_EQ(w->fChan, 2);
    EXPECT_EQ(Text(w->txtSensID), QStringLiteral("S2"));
    EXPECT_EQ(Text(w->txtArrMin), QStringLiteral("-50.0"));
    EXPECT_EQ(Text(w->txtArrMax), QStringLiteral("150.0"));

    // Only the logical value follows the samples in manual mode.
    Sample({{2, 1234}, {3, 99}});
    EXPECT_EQ(Text(w->TBoxArr[2]), QStringLiteral("1234"));
    EXPECT_EQ(w->fPntCnt, 0);

    ManualPoint(w, 1000, 10);                  // Space
    EXPECT_EQ(Text(w->TBoxArr[1]), QStringLiteral("10")); // the space did not reach the box
    EXPECT_EQ(w->fPntCnt, 1);
    EXPECT_EQ(Text(w->TBoxArr[3]), QStringLiteral("0.000000")); // one point: no line
    EXPECT_EQ(Text(w->TBoxArr[6]), QStringLiteral("10.00"));
    EXPECT_EQ(Text(w->TBoxArr[7]), QStringLiteral("10.00"));

    w->TBoxArr[1]->setText(QStringLiteral("50"));
    Sample({{2, 3000}});
    Key(w->TBoxArr[0], Qt::Key_Return);        // Enter
    w->TBoxArr[1]->setText(QStringLiteral("30"));
    Sample({{2, 2000}});
    w->cmdArr[2]->click();                     // "&Put Point (Space)"
    ASSERT_EQ(w->fPntCnt, 3);
    ASSERT_EQ(w->fPoints.size(), 3u);
    EXPECT_EQ(w->fPoints[1].Logical, 3000);
    EXPECT_EQ(w->fPoints[1].Physical, 50);
    EXPECT_EQ(Text(w->TBoxArr[3]), QStringLiteral("-10.000000"));
    EXPECT_EQ(Text(w->TBoxArr[4]), QStringLiteral("0.020000000"));
    EXPECT_EQ(Text(w->TBoxArr[5]), QStringLiteral("1.000000"));
    EXPECT_EQ(Text(w->TBoxArr[6]), QStringLiteral("10.00"));
    EXPECT_EQ(Text(w->TBoxArr[7]), QStringLiteral("50.00"));
    EXPECT_TRUE(w->fModified);

    // "d" in a box deletes every point and leaves the box as it was.
    Type(w->TBoxArr[1], u'd');
    EXPECT_EQ(Text(w->TBoxArr[1]), QStringLiteral("30"));
    EXPECT_EQ(w->fPntCnt, 0);
    EXPECT_TRUE(w->fPoints.empty());
    EXPECT_EQ(w->fSumX, 0);
    EXPECT_EQ(w->fPhysMin, mCalibFit::kPhysMinStart);
    // The next point starts a new fit.
    ManualPoint(w, 500, 5);
    ManualPoint(w, 1500, 25);
    EXPECT_EQ(Text(w->TBoxArr[4]), QStringLiteral("0.020000000"));
    EXPECT_EQ(Text(w->TBoxArr[3]), QStringLiteral("-5.000000"));

    // The unit's packets reach the window through the real receive path.
    UnitSimulator::MasterSample s;
    s.TimeMs = 5000;
    s.Chans[2] = 4321;
    ASSERT_TRUE(pty.Send(UnitSimulator::MasterPacket(s)));
    EXPECT_TRUE(UnitLink::WaitFor([&] { return Text(w->TBoxArr[2]) == QStringLiteral("4321"); }));
}

// Do Calibration over USB-COM: after its own Stop Data the window says that
// Start Data takes the unit's samples again, and Start Data does, whether the
// channel indicator beside it kept the port open or the port closed with the
// calibration's data. Over TCP it says to choose USB-COM first. (It said to
// choose "USB-COM" and open the calibration again while "USB-COM" was chosen,
// and Start Data took no sample.)
TEST_F(CalibrWindowTest, AfterStopDataStartDataTakesTheUnitsSamplesAgain)
{
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    main->opConnection_Click(0); // USB-COM
    auto send = [this](int raw) {
        UnitSimulator::MasterSample s;
        s.TimeMs = 5000 + raw;
        s.Chans[2] = raw;
        ASSERT_TRUE(pty.Send(UnitSimulator::MasterPacket(s)));
    };
    for (const bool indicator : {true, false}) {
        SCOPED_TRACE(indicator ? "the indicator open beside it" : "the indicator closed");
        main->mnuCalibrDo_Click();
        QMdiSubWindow* profile = main->mdiArea->subWindowList(QMdiArea::CreationOrder).first();
        auto* w = qobject_cast<fDoCalibr*>(main->mdiArea->subWindowList(QMdiArea::CreationOrder).last()->widget());
        ASSERT_NE(w, nullptr);
        if (!indicator) {
            profile->close();
            QApplication::processEvents();
        }
        Start(w, 2);
        w->TBoxArr[1]->setText(QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(send(1000));
        ASSERT_TRUE(UnitLink::WaitFor([&] { return Text(w->TBoxArr[2]) == QStringLiteral("1000"); }));
        w->cmdArr[2]->click(); // "Put Point"
        ASSERT_EQ(w->fPntCnt, 1);

        Type(w->TBoxArr[3], u'o'); // Stop Data
        EXPECT_EQ(main->MSComm1->isOpen(), indicator);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdArr[2]->click();
        EXPECT_EQ(w->fPntCnt, 1);
        ASSERT_FALSE(Dialogs::History().empty());
        const QString said = Dialogs::History().back().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("No point was put: "))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("Press \"Start Data\" (\"a\") to take the unit's samples again.")))
            << said.toStdString();

        Type(w->TBoxArr[3], u'a'); // Start Data
        EXPECT_TRUE(main->MSComm1->isOpen());
        ASSERT_NO_FATAL_FAILURE(send(3000));
        ASSERT_TRUE(UnitLink::WaitFor([&] { return Text(w->TBoxArr[2]) == QStringLiteral("3000"); }));
        w->TBoxArr[1]->setText(QStringLiteral("50"));
        w->cmdArr[2]->click();
        EXPECT_EQ(w->fPntCnt, 2);
        EXPECT_EQ(w->fPoints[1].Logical, 3000);

        Key(w, Qt::Key_Escape); // while data run: Stop Data, then closed at once
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
        EXPECT_FALSE(main->MSComm1->isOpen());
    }

    // Over TCP the remedy begins with the link.
    main->opConnection_Click(1);
    fDoCalibr* w = Open();
    Start(w, 2);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdArr[2]->click();
    EXPECT_TRUE(Dialogs::History().back().text.endsWith(
        QStringLiteral("Choose \"USB-COM\" on the tool bar, then press \"Start Data\".")));
}

TEST_F(CalibrWindowTest, NothingIsPutWhileTheSerialPortIsClosed)
{
    main->opConnection_Click(1); // Wi-Fi TCP/IP: the serial port stays closed
    fDoCalibr* w = Open();
    w->TBoxArr[0]->setText(QStringLiteral("2"));
    w->cmdArr[0]->click(); // "St&art Data"
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    w->TBoxArr[1]->setText(QStringLiteral("10"));
    Sample({{2, 1000}});
    EXPECT_EQ(Text(w->TBoxArr[2]), QStringLiteral("1000"));
    // Both say why nothing was put (over TCP the user would otherwise wait for points in vain).
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    Key(w->TBoxArr[1], Qt::Key_Space, QStringLiteral(" "));
    w->cmdArr[2]->click();
    EXPECT_EQ(w->fPntCnt, 0);
    ASSERT_EQ(Dialogs::History().size(), 2u);
    for (const Dialogs::Shown& shown : Dialogs::History()) {
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("No point was put: ")));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("\"USB-COM\"")));
    }
    EXPECT_EQ(Text(w->TBoxArr[1]), QStringLiteral("10"));
    // Enter starts data again instead of putting.
    w->Tag.clear();
    Key(w->TBoxArr[1], Qt::Key_Return);
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    EXPECT_EQ(w->fPntCnt, 0);
}

TEST_F(CalibrWindowTest, AChannelOutsideTheTableIsRefused)
{
    OpenSerial();
    fDoCalibr* w = Open();
    for (const char* chan : {"9", "0", "-1", "", "x"}) {
        SCOPED_TRACE(chan);
        w->TBoxArr[0]->setText(QString::fromLatin1(chan));
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdArr[0]->click();
        EXPECT_EQ(Dialogs::History().back().text,
                  QStringLiteral("Channel ") + QString::number(w->fChan) + QStringLiteral(" is not in the channel table."));
        EXPECT_EQ(w->Tag, QString());
    }
    // Saving into a channel the table lacks writes nothing.
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    Type(w->TBoxArr[0], u's');
    EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);
    EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(sessionPath)));
}

TEST_F(CalibrWindowTest, AutomaticPointsComeFromTheReferenceSensorOnEverySample)
{
    OpenSerial();
    gAutoCalCh = 3;
    gAutoCalQ0 = 1;
    gAutoCalQ1 = 0.5;
    fDoCalibr* w = Open();
    w->chArr[0]->click(); // "A&utomatic"
    w->chArr[3]->click(); // "Torque": box 1 holds the lever when data start
    w->chArr[2]->click(); // fixed axes, so plot positions are known
    w->TBoxArr[1]->setText(QStringLiteral("2"));
    Start(w, 2);
    EXPECT_EQ(w->fLever, 2);
    EXPECT_EQ(w->fRefQ1, 0.5);

    // Samples before Space only show the logical value.
    Sample({{2, 1000}, {3, 100}});
    EXPECT_EQ(w->fPntCnt, 0);
    // Space toggles automatic putting and puts nothing itself.
    Key(w->TBoxArr[1], Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(w->AutoPut);
    EXPECT_EQ(w->fPntCnt, 0);
    EXPECT_EQ(Text(w->TBoxArr[1]), QStringLiteral("2"));

    Sample({{2, 1000}, {3, 100}}); // (0.5 * 100 + 1) * 2
    Sample({{2, 0}, {3, 60}});     // a raw 0 is drawn, never stored
    Sample({{2, 2000}, {3, 200}});
    ASSERT_EQ(w->fPntCnt, 2);
    EXPECT_EQ(w->fPoints[0].Logical, 1000);
    EXPECT_EQ(w->fPoints[0].Physical, 102);
    EXPECT_EQ(w->fPoints[1].Physical, 202);
    EXPECT_EQ(Text(w->TBoxArr[1]), QStringLiteral("202.00"));
    EXPECT_EQ(Text(w->TBoxArr[4]), QStringLiteral("0.100000000"));
    // The raw 0 sample left its black circle at logical 0 (the plot's left edge).
    const mCalibFit::PlotPoint p = mCalibFit::PlotPosition(w->Axes(), 0, 62);
    const QImage& img = w->CalGr->Image();
    int dark = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = 0; dx <= 2; ++dx)
            if (qGray(img.pixel(int(p.X) + dx, int(std::lround(p.Y)) + dy)) < 160)
                ++dark;
    EXPECT_GT(dark, 0);

    // The reference value is taken as a single-precision number.
    Sample({{2, 3000}, {3, 100.1}});
    EXPECT_EQ(w->fPoints[2].Physical, (0.5 * double(float(100.1)) + 1) * 2);

    // Space again stops putting.
    Key(w, Qt::Key_Space, QStringLiteral(" "));
    Sample({{2, 4000}, {3, 300}});
    EXPECT_EQ(w->fPntCnt, 3);
}

TEST_F(CalibrWindowTest, AutomaticSwitchingTakesTheSensorListedForTheChannel)
{
    OpenSerial();
    gAutoSwitchCal = true;
    gAutoCalCh = 1;
    gCalibrSens[2] = {false, QStringLiteral("Ref"), 4, -3, 0.25, 2};
    Settings::SaveSetting(QStringLiteral("Calibration"), QStringLiteral("gAutoCalibr"), QStringLiteral("True"));
    Settings::SaveSetting(QStringLiteral("Calibration"), QStringLiteral("gAutoSwitchCal"), QStringLiteral("True"));
    fDoCalibr* w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Auto-Calibration with channel #1"));
    Start(w, 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Auto-Calibration with channel #4"));
    EXPECT_EQ(w->fRefQ0, -3);
    EXPECT_EQ(w->fRefQ1, 0.25);
    Key(w, Qt::Key_Space, QStringLiteral(" "));
    Sample({{2, 800}, {4, 40}});
    ASSERT_EQ(w->fPntCnt, 1);
    EXPECT_EQ(w->fPoints[0].Physical, 7);
}

TEST_F(CalibrWindowTest, StopDataEndsTheLinkAndShowsTheCalculatedMaximum)
{
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    ManualPoint(w, 1000, 10);
    ManualPoint(w, 3000, 50);
    Type(w->TBoxArr[3], u'o');
    EXPECT_EQ(w->Tag, QString());
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(Text(w->TBoxArr[8]), NumText::ShortText(0.02 * 16384 - 10));
    EXPECT_EQ(Text(w->TBoxArr[3]), QStringLiteral("-10.000000"));
    // No longer in the dispatch.
    Sample({{2, 5555}});
    EXPECT_EQ(Text(w->TBoxArr[2]), QStringLiteral("3000"));
    // With the port closed the repaint shows the points and their line in grey.
    w->opApply[0]->click();
    EXPECT_TRUE(ColourNear(w->CalGr, mCalibFit::PlotPosition(w->Axes(), 2000, 30), fDoCalibr::kGridColor));
    EXPECT_FALSE(ColourNear(w->CalGr, mCalibFit::PlotPosition(w->Axes(), 2000, 60), fDoCalibr::kGridColor));
}

TEST_F(CalibrWindowTest, EscClosesAtOnceWhileDataRunAndAsksOtherwise)
{
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    ManualPoint(w, 1000, 10);
    ASSERT_TRUE(w->fModified);
    QPointer<fDoCalibr> guard(w);
    Key(w->TBoxArr[1], Qt::Key_Escape);
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_TRUE(OpenWindows().isEmpty());

    // Port closed and data modified: the question; No keeps the window.
    fDoCalibr* v = Open();
    v->fModified = true;
    Dialogs::Queue(Dialogs::Say(Answer::No));
    Key(v, Qt::Key_Escape);
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("The calibration data was modified. Do you realy want to discard it?"));
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning"));
    EXPECT_EQ(Dialogs::History().back().buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(OpenWindows(), QStringList{QStringLiteral("fDoCalibr")});
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    Key(v, Qt::Key_Escape);
    EXPECT_TRUE(OpenWindows().isEmpty());
    // Unmodified: no question.
    Open();
    Key(main->mdiArea->subWindowList().first()->widget(), Qt::Key_Escape);
    EXPECT_TRUE(OpenWindows().isEmpty());
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(CalibrWindowTest, SaveWritesTheBoxesIntoTheRowAndTheSessionFileAfterABackup)
{
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    ManualPoint(w, 1000, 10);
    ManualPoint(w, 2000, 31);
    ManualPoint(w, 4000, 70);
    w->txtSensID->setText(QStringLiteral("NEW"));
    Type(w->TBoxArr[1], u's'); // the "s" key: coefficients only, no raw data file
    const ChannelRec& row = gSess.Calibr[2];
    // What the boxes show is what is saved.
    EXPECT_EQ(row.Q0, NumText::Val(Text(w->TBoxArr[3])));
    EXPECT_EQ(row.Q1, NumText::Val(Text(w->TBoxArr[4])));
    EXPECT_EQ(row.Rmain, NumText::Val(Text(w->TBoxArr[5])));
    EXPECT_EQ(Text(w->TBoxArr[4]).size(), 11); // 9 decimals
    EXPECT_EQ(row.SensorID, QStringLiteral("S2")); // the key does not take the box: the window's Sensor ID
    EXPECT_EQ(row.ProcMode, 3);                    // no analysis: mode and curves untouched
    EXPECT_FALSE(w->fModified);
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(sessionPath)), original);
    const ChannelRec back = ReadBackRow(2);
    EXPECT_NEAR(back.Q1, row.Q1, 1e-12);
    EXPECT_NEAR(back.Q0, row.Q0, 1e-9);
    EXPECT_EQ(back.ProcMode, 3);
    EXPECT_TRUE(QDir(TestEnv::ScratchFolder()).entryList({QStringLiteral("*.xcl")}).isEmpty());

    // A value typed into a box is saved as typed.
    w->TBoxArr[4]->setText(QStringLiteral("0.5"));
    w->TBoxArr[3]->setText(QStringLiteral("-1.25"));
    const QByteArray before = TestEnv::ReadFile(sessionPath);
    w->cmdArr[3]->click(); // "&Save": the row, then the raw data file under the automatic name
    EXPECT_EQ(gSess.Calibr[2].Q1, 0.5);
    EXPECT_EQ(gSess.Calibr[2].Q0, -1.25);
    EXPECT_EQ(gSess.Calibr[2].SensorID, QStringLiteral("NEW")); // a button click takes the box
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(sessionPath)), before);
    const QString xcl = TestEnv::ScratchFolder() + QStringLiteral("/Sess_02_NEW.xcl");
    EXPECT_EQ(w->AutoFileName(), xcl);
    ASSERT_TRUE(QFile::exists(xcl));
    const QByteArray bytes = TestEnv::ReadFile(xcl);
    EXPECT_TRUE(bytes.startsWith("Raw Calibration Data\r\n"));
    EXPECT_TRUE(bytes.contains("\t02\tG2\tManual\tFreq=\t25.0000\tQ0=\t-1.25000\tQ1=\t0.500000000\t"));
    EXPECT_TRUE(bytes.endsWith("2\t70.0000\t4000.00\t\r\n"));
    w->cmdArr[3]->click();
    w->cmdArr[3]->click();
    EXPECT_TRUE(QFile::exists(TestEnv::ScratchFolder() + QStringLiteral("/Sess_02_NEW_01.xcl")));
    EXPECT_TRUE(QFile::exists(TestEnv::ScratchFolder() + QStringLiteral("/Sess_02_NEW_02.xcl")));

    // "Store..." asks for the name; cancelled, nothing is written.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileSave, QString()));
    w->cmdArr[5]->click();
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Save Raw Calibration Data"));
    EXPECT_EQ(QDir(TestEnv::ScratchFolder()).entryList({QStringLiteral("*.xcl")}).size(), 3);
    const QString chosen = TestEnv::ScratchFolder() + QStringLiteral("/mine.xcl");
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileSave, chosen));
    w->cmdArr[5]->click();
    EXPECT_EQ(TestEnv::ReadFile(chosen), TestEnv::ReadFile(xcl));
}

TEST_F(CalibrWindowTest, SaveAfterAnAnalysisAlsoWritesModeThresholdAndCurves)
{
    fDoCalibr* w = Open();
    w->chArr[2]->click(); // fixed axes: mode 1 takes its band from the channel's limits
    w->TBoxArr[10]->setText(QStringLiteral("1200"));
    // A quadratic sensor: physical = 2 + 0.01 x + 1e-6 x^2.
    std::vector<CalPointRec> pts;
    for (double x : {500.0, 1500.0, 3000.0, 4500.0, 6000.0})
        pts.push_back({x, 2 + 0.01 * x + 1e-6 * x * x});
    LoadPoints(w, 2, pts);
    w->AnalyseArr(); // mode 1 over the channel's range -50 .. 150
    EXPECT_TRUE(w->fAnalysed);
    EXPECT_NEAR(w->fUpCoef[2], 1e-6, 1e-12);
    EXPECT_NEAR(w->fRup, 1, 1e-12);
    w->opApply[0]->click(); // the selected mode is stored, even 0
    Type(w, u's');
    const ChannelRec& row = gSess.Calibr[2];
    EXPECT_EQ(row.ProcMode, 0);
    EXPECT_EQ(row.Threshold, 1200);
    EXPECT_NEAR(row.Qup0, 2, 1e-7);
    EXPECT_NEAR(row.Qup1, 0.01, 1e-10);
    EXPECT_NEAR(row.Qup2, 1e-6, 1e-12);
    EXPECT_NEAR(row.Rup, 1, 1e-12);
    EXPECT_EQ(row.Qdn0, 0);
    const ChannelRec back = ReadBackRow(2);
    EXPECT_EQ(back.ProcMode, 0);
    EXPECT_NEAR(back.Qup2, 1e-6, 1e-12);
}

TEST_F(CalibrWindowTest, SaveInReferenceTableModeKeepsTheChannelsTableSlot)
{
    // There the field holds the slot of the channel's reference table, not a threshold.
    gSess.Calibr[2].ProcMode = 4;
    gSess.Calibr[2].Threshold = 3;
    fDoCalibr* w = Open();
    w->chArr[2]->click();
    w->TBoxArr[10]->setText(QStringLiteral("1200"));
    LoadPoints(w, 2, Line(5, 2, 0.01));
    w->AnalyseArr();
    ASSERT_TRUE(w->fAnalysed);
    w->opApply[4]->click();
    Type(w, u's');
    EXPECT_EQ(gSess.Calibr[2].ProcMode, 4);
    EXPECT_EQ(gSess.Calibr[2].Threshold, 3);
    EXPECT_EQ(ReadBackRow(2).Threshold, 3);

    // Any other mode takes the threshold typed.
    w->opApply[1]->click();
    Type(w, u's');
    EXPECT_EQ(gSess.Calibr[2].Threshold, 1200);
}

TEST_F(CalibrWindowTest, AFailedSessionWriteKeepsTheDataModified)
{
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    ManualPoint(w, 1000, 10);
    // The session's folder goes away under it (a memory stick pulled out).
    const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(dir));
    TestEnv::OpenSession(QStringLiteral("Sess"), dir);
    ASSERT_TRUE(QDir(dir).removeRecursively());
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    Type(w, u's');
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + gCurrentFile);
    EXPECT_TRUE(w->fModified);
}

TEST_F(CalibrWindowTest, SetAsAutoCalibrTakesBoxZeroAsTypedAndRewritesTheSettingsFile)
{
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    ManualPoint(w, 1000, 10);
    ManualPoint(w, 3000, 50);
    w->TBoxArr[0]->setText(QStringLiteral("4"));
    w->cmdArr[8]->click();
    EXPECT_EQ(gAutoCalCh, 4);
    EXPECT_EQ(gAutoCalQ0, -10);
    EXPECT_EQ(gAutoCalQ1, 0.02);
    const QByteArray ini = TestEnv::ReadFile(ProgramFolder::Path() + QStringLiteral("/Quorvel.ini"));
    EXPECT_TRUE(ini.contains("AutoCalCh=4\r\n"));
    EXPECT_TRUE(ini.contains("AutoCalQ0=-10.00000000\r\n"));
    EXPECT_TRUE(ini.contains("AutoCalQ1=0.02000000\r\n"));
}

// ---------------------------------------------------------------------------
// Analyses in the window

TEST_F(CalibrWindowTest, AnalysisByModeAndItsReport)
{
    fDoCalibr* w = Open();
    w->chArr[2]->click(); // fixed axes: mode 1 takes its band from the channel's limits
    LoadPoints(w, 2, Line(3, 10, 0.01));
    const QString box8 = Text(w->TBoxArr[8]);

    // Modes 3 and 4 change nothing; 0 refreshes box 8 only.
    for (int mode : {3, 4}) {
        w->opApply[size_t(mode)]->click();
        w->cmdArr[7]->click();
        EXPECT_EQ(Text(w->TBoxArr[8]), box8);
        EXPECT_FALSE(w->fAnalysed);
    }
    w->opApply[0]->click();
    w->cmdArr[7]->click();
    EXPECT_EQ(Text(w->TBoxArr[8]), NumText::ShortText(0.01 * 16384 + 10));
    EXPECT_FALSE(w->fAnalysed);

    // Mode 1 with three points: nothing.
    w->opApply[1]->click();
    w->cmdArr[7]->click();
    EXPECT_FALSE(w->fAnalysed);
    EXPECT_EQ(w->txtAnalys->toPlainText(), QStringLiteral("Analysis Data Empty"));

    // Mode 1: the band of the channel's range with its limits; the report.
    LoadPoints(w, 2, {{1000, -60}, {2000, -50}, {3000, 0}, {4000, 150}, {5000, 40}, {6000, 151}});
    w->cmdArr[7]->click();
    ASSERT_TRUE(w->fAnalysed);
    ASSERT_EQ(w->fUpPoints.size(), 4u);
    EXPECT_EQ(w->fUpPoints.front().Physical, -50);
    using mGlobFunc::FormatDigits;
    EXPECT_EQ(w->txtAnalys->toPlainText(),
              QStringLiteral("Calibration Analysis:\nQ0 = ") + FormatDigits(w->fUpCoef[0], 6) +
                  QStringLiteral("\nQ1 = ") + FormatDigits(w->fUpCoef[1], 8) + QStringLiteral("\nQ2 = ") +
                  FormatDigits(w->fUpCoef[2], 8) + QStringLiteral("\nR2 = ") + FormatDigits(w->fRup, 8) +
                  QStringLiteral("\n"));

    // Mode 2: rising red and falling blue sets, limits of the points' range excluded.
    const std::vector<CalPointRec> loop = {{1000, 0},  {2000, 20}, {3000, 40}, {4000, 60}, {5000, 80},
                                           {6000, 100}, {5100, 80}, {4100, 60}, {3100, 40}, {2100, 20},
                                           {1100, 0}};
    LoadPoints(w, 2, loop);
    w->opApply[2]->click();
    w->cmdArr[7]->click();
    EXPECT_EQ(w->fUpPoints.size(), 4u);
    EXPECT_EQ(w->fDnPoints.size(), 4u);
    EXPECT_NEAR(w->fUpCoef[1], 0.02, 1e-12);
    EXPECT_NEAR(w->fDnCoef[1], 0.02, 1e-12);
    using mGlobFunc::FormatAuto;
    const QString report = w->txtAnalys->toPlainText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Calibration Analysis:\nUp: Q0 = ") + FormatAuto(w->fUpCoef[0]) +
                                  QStringLiteral("\nUp: Q1 = ")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nDown: R2 = ") + FormatAuto(w->fRdn) + QStringLiteral("\n")));
    // The rising curve red, the falling one blue.
    EXPECT_TRUE(ColourNear(w->CalGr, mCalibFit::PlotPosition(w->Axes(), 3500, 50), fDoCalibr::kRed));
    EXPECT_TRUE(ColourNear(w->CalGr, mCalibFit::PlotPosition(w->Axes(), 3600, 50), fDoCalibr::kBlue));

    // A set that determines no curve changes nothing and says so.
    const auto coef = w->fUpCoef;
    LoadPoints(w, 2, {{1000, 0}, {1000, 10}, {1000, 20}, {1000, 10}, {1000, 0}, {1000, 30}, {1000, 40}});
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdArr[7]->click();
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("Not enough points to fit a curve: it needs three of different logical value."));
    EXPECT_EQ(w->fUpCoef, coef);
    EXPECT_EQ(w->fUpPoints.size(), 4u);

    // By threshold (no control calls it): split by logical value, the overlap in both sets.
    LoadPoints(w, 2, loop);
    w->TBoxArr[10]->setText(QStringLiteral("3500"));
    w->Analyse3();
    EXPECT_EQ(w->fThreshold, 3500);
    EXPECT_EQ(w->fUpPoints.size(), 5u);
    EXPECT_EQ(w->fDnPoints.size(), 4u);
    EXPECT_TRUE(w->txtAnalys->toPlainText().startsWith(QStringLiteral("Calibration Analysis:\nUp: Q0 = ")));
}

TEST_F(CalibrWindowTest, PointsPutWhileDataRunHaveNoEmptyEntriesBehindThem)
{
    // Analyses, limits and the table build may run before "Stop Data": they
    // see the points put and nothing else.
    OpenSerial();
    fDoCalibr* w = Open();
    Start(w, 2);
    // Up from 10 to 50 and down again.
    for (int i = 1; i <= 5; ++i)
        ManualPoint(w, 1000.0 * i, 10.0 * i);
    for (int i = 4; i >= 1; --i)
        ManualPoint(w, 1000.0 * i + 100, 10.0 * i);
    ASSERT_EQ(w->fPoints.size(), 9u);
    w->cmdArr[10]->click(); // "Find Limits"
    EXPECT_EQ(Text(w->txtArrMin), QStringLiteral("14.0"));
    EXPECT_EQ(Text(w->txtArrMax), QStringLiteral("46.0"));
    w->opApply[2]->click();
    w->cmdArr[7]->click();
    ASSERT_TRUE(w->fAnalysed);
    EXPECT_EQ(w->fUpPoints.size(), 3u); // 20, 30, 40
    EXPECT_EQ(w->fDnPoints.size(), 3u); // 40, 30, 20: the last entry is the real last point
    EXPECT_NEAR(w->fDnCoef[1], 0.01, 1e-12);
    // The linear range after a table build keeps no (0, 0) point.
    w->cmdArr[9]->click();
    EXPECT_EQ(w->fPntCnt, 6); // 10, 20, 30 each way within -30 .. 30
    for (const CalPointRec& p : w->fPoints)
        EXPECT_NE(p.Logical, 0);
}

TEST_F(CalibrWindowTest, ASensorIDThatCannotNameAFileInTheSessionFolderIsRefused)
{
    fDoCalibr* w = Open();
    const std::vector<CalPointRec> pts = SensorPoints();
    LoadPoints(w, 2, pts);
    const ChannelRec row = gSess.Calibr[2];
    const QDir scratch(TestEnv::ScratchFolder());
    auto refused = [&](const QString& id) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(Dialogs::History().back().text,
                  QStringLiteral("The Sensor ID \"") + id
                      + QStringLiteral("\" can not be used as a file name: it must not be empty or hold "
                                       "\"/\", \"\\\" or \"..\"."));
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        // Nothing written anywhere, nothing changed in the row.
        EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);
        EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(sessionPath)));
        EXPECT_TRUE(scratch.entryList({QStringLiteral("*.ref")}).isEmpty());
        EXPECT_EQ(scratch.entryList({QStringLiteral("*.xcl")}), QStringList{QStringLiteral("in.xcl")});
        EXPECT_TRUE(QFileInfo(scratch.absolutePath()).dir().entryList({QStringLiteral("*.ref")}).isEmpty());
        EXPECT_EQ(gSess.Calibr[2].SensorID, row.SensorID);
        EXPECT_EQ(gSess.Calibr[2].RefTabFN, row.RefTabFN);
        EXPECT_EQ(gSess.Calibr[2].Min, row.Min);
        EXPECT_EQ(gSess.Calibr[2].Q1, row.Q1);
    };

    // Typed: "Save Ref.Table" and "&Save" both name a file after it.
    for (const QString& id : {QStringLiteral("../escaped"), QString(), QStringLiteral("  "), QStringLiteral("a/b"),
                             QStringLiteral("a\\b"), QStringLiteral("..")}) {
        w->txtSensID->setText(id);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdArr[9]->click();
        refused(id);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdArr[3]->click();
        refused(id);
    }
    EXPECT_EQ(w->fPntCnt, int32_t(pts.size())); // the points are kept for a better name

    // Read from a raw calibration data file: shown, and refused the same way.
    LoadPoints(w, 2, pts, QStringLiteral("../escaped"));
    EXPECT_EQ(Text(w->txtSensID), QStringLiteral("../escaped"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdArr[9]->click();
    refused(QStringLiteral("../escaped"));
    EXPECT_EQ(Dialogs::Pending(), 0);
}

// ---------------------------------------------------------------------------
// Raw calibration data file

TEST_F(CalibrWindowTest, LoadSwitchesChannelAndSensorAndRefitsThePoints)
{
    fDoCalibr* w = Open();
    w->chArr[2]->click(); // fixed axes: boxes 6 and 7 show the channel's limits
    LoadPoints(w, 3, Line(5, -4, 0.03), QStringLiteral("LOADED"));
    EXPECT_EQ(w->fChan, 3);
    EXPECT_EQ(Text(w->TBoxArr[0]), QStringLiteral("3"));
    EXPECT_EQ(Text(w->txtSensID), QStringLiteral("LOADED"));
    EXPECT_EQ(w->fPntCnt, 5);
    // The header's Q0 (111) shows only until the refit replaces it.
    EXPECT_EQ(Text(w->TBoxArr[3]), QStringLiteral("-4.000000"));
    EXPECT_EQ(Text(w->TBoxArr[4]), QStringLiteral("0.030000000"));
    EXPECT_EQ(Text(w->TBoxArr[5]), QStringLiteral("1.000000"));
    EXPECT_EQ(Text(w->TBoxArr[6]), QStringLiteral("-50.00"));
    EXPECT_EQ(Text(w->TBoxArr[7]), QStringLiteral("150.00"));
    EXPECT_TRUE(w->fModified);

    // Cancelled: nothing changes. A file of another kind: its message, nothing changes.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    w->cmdArr[6]->click();
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Load Raw Calibration Data"));
    const QString bad = TestEnv::ScratchFolder() + QStringLiteral("/bad.xcl");
    TestEnv::WriteFile(bad, "Raw calibration data\r\n");
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, bad));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdArr[6]->click();
    EXPECT_EQ(Dialogs::History().back().text, bad + QStringLiteral(" is not a Calibration Data File."));
    EXPECT_EQ(w->fPntCnt, 5);
    EXPECT_EQ(w->fChan, 3);

    // A following "&Save" writes into the loaded channel's row.
    w->cmdArr[3]->click();
    EXPECT_EQ(gSess.Calibr[3].Q1, 0.03);
    EXPECT_EQ(gSess.Calibr[3].SensorID, QStringLiteral("LOADED"));
    EXPECT_TRUE(QFile::exists(TestEnv::ScratchFolder() + QStringLiteral("/Sess_03_LOADED.xcl")));
}

// ---------------------------------------------------------------------------
// Reference table

TEST_F(CalibrWindowTest, SaveRefTableWritesTableRowAndSessionAndKeepsTheLinearRange)
{
    fDoCalibr* w = Open();
    const std::vector<CalPointRec> pts = SensorPoints();
    LoadPoints(w, 2, pts);
    w->cmdArr[10]->click(); // "Find Limits"
    EXPECT_EQ(Text(w->txtArrMin), QStringLiteral("-56.0"));
    EXPECT_EQ(Text(w->txtArrMax), QStringLiteral("56.0"));
    w->txtArrMin->setText(QStringLiteral("-50"));
    w->txtArrMax->setText(QStringLiteral("50"));
    w->txtLinMin->setText(QStringLiteral("-10"));
    w->txtLinMax->setText(QStringLiteral("10"));
    w->cmdArr[9]->click(); // "Save Ref.Table"

    const ChannelRec& row = gSess.Calibr[2];
    EXPECT_EQ(row.Min, -50);
    EXPECT_EQ(row.Max, 50);
    EXPECT_EQ(row.RefTabFN, QStringLiteral("S2.ref"));
    EXPECT_EQ(row.ProcMode, 3); // the mode is left to the user
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(sessionPath)), original);
    EXPECT_EQ(ReadBackRow(2).RefTabFN, QStringLiteral("S2.ref"));

    RefTableRec t;
    ASSERT_TRUE(QFile::exists(gSessionFolder + QStringLiteral("S2.ref")));
    mRefTable::ReadRefTable(gSessionFolder + QStringLiteral("S2.ref"), t);
    EXPECT_EQ(t.N, 255);
    EXPECT_EQ(t.Name, QStringLiteral("S2"));
    EXPECT_NEAR(t.Y[0], -50, 1e-6);
    EXPECT_NEAR(t.Y[255], 50, 1e-6);
    for (int k : {0, 64, 128, 255})
        EXPECT_NEAR(t.X[size_t(k)], Sensor(t.Y[size_t(k)]), 0.01) << k;

    // Only the points from -10 to 10 stay, refitted.
    EXPECT_EQ(w->fPntCnt, 41);
    ASSERT_EQ(w->fPoints.size(), 41u);
    EXPECT_EQ(w->fPoints.front().Physical, -10);
    EXPECT_EQ(w->fPoints.back().Physical, 10);
    EXPECT_NEAR(NumText::Val(Text(w->TBoxArr[4])), 1 / 30.0, 2e-3);
    EXPECT_EQ(Text(w->TBoxArr[6]), NumText::Format(w->fChMin, QStringLiteral("0.00")));

    // A following "&Save" stores the line of the kept points.
    w->cmdArr[3]->click();
    EXPECT_EQ(gSess.Calibr[2].Q1, NumText::Val(Text(w->TBoxArr[4])));
}

TEST_F(CalibrWindowTest, TheRowLimitsChangeEvenWhenTheTableCannotBeWritten)
{
    fDoCalibr* w = Open();
    LoadPoints(w, 2, Line(10, 0, 0.01));
    gSessionFolder = TestEnv::ScratchFolder() + QStringLiteral("/gone/");
    w->txtArrMin->setText(QStringLiteral("1"));
    w->txtArrMax->setText(QStringLiteral("9"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdArr[9]->click();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + gSessionFolder + QStringLiteral("S2.ref"));
    EXPECT_EQ(gSess.Calibr[2].Min, 1);
    EXPECT_EQ(gSess.Calibr[2].Max, 9);
    EXPECT_EQ(ReadBackRow(2).Max, 9);
}

// ---------------------------------------------------------------------------
// Picture

TEST_F(CalibrWindowTest, Screenshot)
{
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KESTANE_SCREENSHOTS to a folder to write the pictures";
    fDoCalibr* w = Open();
    main->resize(900, 800);
    main->show();
    QMdiSubWindow* sub = main->mdiArea->subWindowList().first();
    sub->resize(830, 760);
    QApplication::processEvents();
    ASSERT_GE(w->width(), 800);
    ASSERT_GE(w->height(), 700);
    std::vector<CalPointRec> pts;
    for (int i = 0; i <= 40; ++i) {
        const double p = -40 + 4.0 * i;
        pts.push_back({Sensor(p) + 15 * std::sin(i * 1.7), p});
    }
    LoadPoints(w, 2, pts);
    w->opApply[0]->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fDoCalibr_linear.png")));

    std::vector<CalPointRec> loop;
    for (int i = 0; i <= 40; ++i) {
        const double p = i <= 20 ? 5.0 * i : 5.0 * (40 - i);
        loop.push_back({Sensor(p) + (i <= 20 ? -40 : 40), p});
    }
    LoadPoints(w, 2, loop);
    w->opApply[2]->click();
    w->cmdArr[7]->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fDoCalibr_twolines.png")));

    // Live: points put by hand while the unit streams, the line redrawn after each.
    w->close();
    OpenSerial();
    fDoCalibr* v = Open();
    main->mdiArea->subWindowList().last()->resize(830, 760);
    Start(v, 2);
    for (int i = 0; i <= 8; ++i)
        ManualPoint(v, Sensor(-40 + 20.0 * i) + 30 * std::cos(i), -40 + 20.0 * i);
    QApplication::processEvents();
    ASSERT_TRUE(v->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fDoCalibr_live.png")));
}

// The steps of the main window's "&Do Calibration" command, as it runs them.
TEST_F(CalibrWindowTest, DoCalibrationStepsLeaveTheFocusInTheChannelBox)
{
    OpenSerial();
    main->show();
    QApplication::setActiveWindow(main.get());
    main->AddChild(new fCheckChans);
    auto* calibr = new fDoCalibr;
    main->AddChild(calibr);
    calibr->TBoxArr[0]->setFocus();
    main->Arrange(2);
    QApplication::processEvents();
    EXPECT_EQ(OpenWindows(), (QStringList{QStringLiteral("fCheckChans"), QStringLiteral("fDoCalibr")}));
    EXPECT_EQ(QApplication::focusWidget(), calibr->TBoxArr[0]);
    // Typed digits go into the box; "a" starts the data on that channel.
    Key(QApplication::focusWidget(), Qt::Key_3, QStringLiteral("3"));
    Type(QApplication::focusWidget(), u'a');
    EXPECT_EQ(calibr->TBoxArr[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(calibr->Tag, QStringLiteral("D"));
    EXPECT_EQ(calibr->fChan, 3);
}
