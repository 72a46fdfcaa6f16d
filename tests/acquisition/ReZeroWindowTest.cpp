// The re-zeroing window in the main window: its controls, rows made by group
// and by parameter ID, samples handed over by the per-sample dispatch (and one
// through the real serial receive path), re-zeroing, the questions before
// unsaved zeros are dropped, the keys it takes before its boxes, zeros taken
// from a raw log, saving into the session and, for the calibrator, into the
// settings file.
#include "acquisition/fCheckChans.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mRefTable.h"
#include "acquisition/mZQRRaw.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/ProgramFolder.h"
#include "platform/VbColor.h"
#include "support/CutLog.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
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
// A character typed as the user types it (Qt's key codes of letters are their capitals).
void Type(QWidget* w, QChar c) { Key(w, int(c.toUpper().unicode()), QString(c)); }
void TypeText(QWidget* w, const QString& s)
{
    for (QChar c : s)
        Type(w, c);
}

ChannelRec Row(int chan, const char* id, double q0, double q1, int16_t mode = 0)
{
    ChannelRec r;
    r.Chan = chan;
    r.ParamID = QString::fromLatin1(id);
    r.Q0 = q0;
    r.Q1 = q1;
    r.ProcMode = mode;
    return r;
}

uint32_t Fore(const QWidget* w) { return FromQColor(w->palette().color(QPalette::WindowText)); }

class ReZeroWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        sessionPath = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Zero"), 61);
        gSess.Main.ChanCount = 16;
        gSess.Calibr = {ChannelRec{},
                        Row(1, "A1", 1, 0.01),
                        Row(2, "H1", 3, 0.5),
                        Row(3, "H2", 0, 0.25, 2),
                        Row(4, "G1", 0, 1, 4),
                        Row(5, "G2", 0, 2),
                        Row(6, "S1", 0.126, 0.0123456789)};
        gSess.Calibr[2].Log0 = 10;
        ChannelRec& h2 = gSess.Calibr[3];
        h2.Qup0 = 1, h2.Qup1 = 10;
        h2.Qdn0 = -1, h2.Qdn1 = 20;
        ChannelRec& g1 = gSess.Calibr[4];
        g1.SensorID = QStringLiteral("REF1");
        g1.Side = 1;
        // Y = X / 2 over X = 0 to 400.
        RefTableRec t;
        t.N = 8;
        t.Name = QStringLiteral("REF1");
        for (int i = 0; i <= 8; ++i) {
            t.X[size_t(i)] = 50.0 * i;
            t.Y[size_t(i)] = 25.0 * i;
        }
        ASSERT_TRUE(mRefTable::WriteRefTable(gSessionFolder + QStringLiteral("REF1.ref"), t));
        // As the session reader leaves them.
        mRefTable::LoadRefTables();
        mRefTable::ReZeroRefChannels();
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

    fDoReZero* Open(bool calibrator = false)
    {
        auto* w = new fDoReZero;
        w->setCalibrator(calibrator);
        if (calibrator)
            w->setWindowTitle(QStringLiteral("Setting Calibrator"));
        main->AddChild(w);
        return w;
    }

    // One sample through the dispatch: raw values of elements by number.
    void Sample(std::initializer_list<std::pair<int, double>> values)
    {
        for (const auto& [c, v] : values)
            mComFast::gRawRow[size_t(c)] = v;
        main->DrawDataForms();
    }

    bool IsOpen(QWidget* w) const
    {
        QApplication::processEvents();
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (s->widget() == w)
                return true;
        return false;
    }

    SessionRec ReadBack()
    {
        SessionRec rec;
        EXPECT_TRUE(mTextIO::ReadSessionFile(sessionPath, rec, QStringLiteral("Non")));
        return rec;
    }

    // A raw log of master packets, channel values by element.
    QString WriteLog(const std::vector<std::map<int, int32_t>>& packets)
    {
        QByteArray bytes;
        int64_t t = 1000;
        for (const auto& values : packets) {
            UnitSimulator::MasterSample s;
            s.TimeMs = t += 40;
            for (const auto& [c, v] : values)
                s.Chans[size_t(c)] = v;
            bytes += UnitSimulator::MasterPacket(s);
        }
        const QString path = TestEnv::ScratchFolder() + QStringLiteral("/Zero_001.zqr");
        TestEnv::WriteFile(path, bytes);
        mComFast::gPacketLen = int16_t(UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}).size());
        return path;
    }

    std::unique_ptr<frmMain> main;
    UnitLink::PtyUnit pty;
    QString sessionPath;
    QByteArray original;
};

} // namespace

// ---------------------------------------------------------------------------
// Controls and rows

TEST_F(ReZeroWindowTest, ControlsCarryTheirNamesAndCaptions)
{
    fDoReZero* w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ReZeroing Channels"));
    const std::pair<const char*, const char*> captions[] = {
        {"cmdArr_0", "St&art Data"},   {"cmdArr_1", "St&op Data"},      {"cmdArr_2", "Re&Zero"},
        {"cmdArr_3", "&Save Data"},    {"cmdArr_4", "&Cancel"},         {"cmdArr_5", "Add Channel"},
        {"cmdArr_6", "Get from Logger file"},
        {"opParGr_0", "&Horiz. Angles"}, {"opParGr_1", "&Vert. Angles"}, {"opParGr_2", "Handle &Forces"},
        {"opParGr_3", "Seats"},        {"opParGr_4", "&Gates"},
        {"Label1_0", "Name(s)"},       {"Label1_1", "Channel"},         {"Label1_2", "Logical Value"},
        {"Label1_3", "Physical Value"}, {"Label1_4", "Old Q0"},         {"Label1_5", "New Q0"},
        {"Label1_6", "Q1"},            {"Label1_7", "Logical Zero"},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        QObject* o = w->findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_NE(o, nullptr);
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            EXPECT_EQ(b->text(), QString::fromLatin1(caption));
        else
            EXPECT_EQ(qobject_cast<QLabel*>(o)->text(), QString::fromLatin1(caption));
    }
    auto* frame = w->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("&Groups"));
    EXPECT_EQ(w->opParGr[3]->parentWidget(), frame);

    // Element 0 of every row array is there from the start, red and blue on the value labels.
    for (const char* name : {"txtNames_0", "txtChans_0", "LogVals_0", "PhysVals_0", "txtOldQ0_0", "txtNewQ0_0",
                             "txtQ1_0", "txtLZero_0"})
        EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("txtNames_1")), nullptr);
    EXPECT_EQ(Fore(w->LogVals[0]), fDoReZero::kRed);
    EXPECT_EQ(Fore(w->PhysVals[0]), fDoReZero::kBlue);
    EXPECT_FLOAT_EQ(w->mRowHeight, 1.2f * float(w->txtNames[0]->height()));
    EXPECT_EQ(w->mParamIDs[1][1], QStringLiteral("A1"));
    EXPECT_EQ(w->mParamIDs[2][8], QStringLiteral("V8"));
    EXPECT_EQ(w->mParamIDs[5][3], QStringLiteral("G3"));
    EXPECT_EQ(w->mRowCount, 0);
    EXPECT_FALSE(w->mModified);
    EXPECT_TRUE(w->Tag.isEmpty());
}

TEST_F(ReZeroWindowTest, GroupsAddTheirChannelsBelowTheRowsShown)
{
    fDoReZero* w = Open();
    // The table has H1 and H2 of the handle forces: two rows.
    w->opParGr[2]->click();
    ASSERT_EQ(w->mRowCount, 2);
    EXPECT_EQ(w->txtNames[0]->text(), QStringLiteral("H1"));
    EXPECT_EQ(w->txtNames[1]->text(), QStringLiteral("H2"));
    EXPECT_EQ(w->txtChans[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(w->txtChans[1]->text(), QStringLiteral("3"));
    EXPECT_EQ(w->mRows[0], 2);
    EXPECT_EQ(w->mRows[1], 3);
    EXPECT_EQ(w->mNewQ0[0], 3);
    EXPECT_EQ(w->mLogZero[0], 10);
    EXPECT_EQ(w->txtOldQ0[0]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(w->txtNewQ0[0]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(w->txtLZero[0]->text(), QStringLiteral("10.0"));
    EXPECT_TRUE(w->txtQ1[0]->text().isEmpty()); // filled when data start

    // The gates follow below them.
    w->opParGr[4]->click();
    ASSERT_EQ(w->mRowCount, 4);
    EXPECT_EQ(w->txtNames[2]->text(), QStringLiteral("G1"));
    EXPECT_EQ(w->txtNames[3]->text(), QStringLiteral("G2"));
    EXPECT_EQ(w->mRows[3], 5);
    for (int r = 1; r < 4; ++r) {
        SCOPED_TRACE(r);
        const int dy = int(std::lround(r * double(w->mRowHeight)));
        const std::pair<QWidget*, QWidget*> cells[] = {{w->txtNames[size_t(r)], w->txtNames[0]},
                                                       {w->PhysVals[size_t(r)], w->PhysVals[0]},
                                                       {w->txtLZero[size_t(r)], w->txtLZero[0]}};
        for (const auto& [cell, model] : cells) {
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(cell->isHidden());
            EXPECT_EQ(cell->geometry(), model->geometry().translated(0, dy));
        }
        EXPECT_EQ(w->LogVals[size_t(r)]->objectName(), QStringLiteral("LogVals_%1").arg(r));
        EXPECT_EQ(Fore(w->LogVals[size_t(r)]), fDoReZero::kRed);
        EXPECT_EQ(Fore(w->PhysVals[size_t(r)]), fDoReZero::kBlue);
    }
    // A group the table lacks adds nothing; choosing a group again adds its rows again.
    w->opParGr[1]->click();
    EXPECT_EQ(w->mRowCount, 4);
    w->opParGr[2]->click();
    EXPECT_EQ(w->mRowCount, 6);
    // With rows made the window keeps its mode.
    w->setCalibrator(true);
    EXPECT_FALSE(w->IsCalibrator());
    EXPECT_EQ(w->mRowCount, 6);
    EXPECT_EQ(w->txtNames[0]->text(), QStringLiteral("H1"));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(ReZeroWindowTest, AddChannelAsksForOneParameterID)
{
    fDoReZero* w = Open();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("S1")));
    w->cmdArr[5]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].kind, Dialogs::Kind::Input);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Input the name of parameter"));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Creation of new data view"));
    ASSERT_EQ(w->mRowCount, 1);
    EXPECT_EQ(w->mRows[0], 6);
    EXPECT_EQ(w->txtOldQ0[0]->text(), QStringLiteral("0.13"));

    // Cancelled, unknown and lower-case IDs add nothing.
    Dialogs::Queue(Dialogs::CancelInput());
    w->AddNewContr();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("Z9")));
    w->AddNewContr();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("h1")));
    w->AddNewContr();
    EXPECT_EQ(w->mRowCount, 1);
}

TEST_F(ReZeroWindowTest, NineRowsAtMost)
{
    for (int c = 2; c <= 8; ++c) {
        const QByteArray id = "A" + QByteArray::number(c);
        gSess.Calibr.push_back(Row(int(gSess.Calibr.size()), id.constData(), 0, 1));
    }
    fDoReZero* w = Open();
    w->opParGr[0]->click(); // A1 to A8
    EXPECT_EQ(w->mRowCount, 8);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->opParGr[2]->click(); // H1 fits, H2 has no place
    EXPECT_EQ(w->mRowCount, 9);
    EXPECT_EQ(w->txtNames[8]->text(), QStringLiteral("H1"));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("No room for more channels: the window shows 9 at most."));
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("txtNames_9")), nullptr);
}

// ---------------------------------------------------------------------------
// Taking data, re-zeroing, saving

TEST_F(ReZeroWindowTest, ReZeroTakesTheLiveValueAndSaveStoresIt)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    w->cmdArr[0]->click(); // "St&art Data"
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    EXPECT_EQ(w->txtOldQ0[0]->text(), QStringLiteral("3.0"));
    EXPECT_EQ(w->txtNewQ0[0]->text(), QStringLiteral("3.0"));
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.500000"));
    EXPECT_EQ(w->txtLZero[0]->text(), QStringLiteral("10.0"));

    // The logical value is the raw value rounded (halves to even), the physical one converted.
    Sample({{2, 200.5}, {3, 12}});
    EXPECT_EQ(w->mLogVal[0], 200);
    EXPECT_EQ(w->LogVals[0]->text(), QStringLiteral("0200"));
    EXPECT_EQ(w->PhysVals[0]->text(), QStringLiteral("103.00"));
    EXPECT_EQ(w->LogVals[1]->text(), QStringLiteral("0012"));
    EXPECT_EQ(w->PhysVals[1]->text(), QStringLiteral("121.00"));

    w->cmdArr[2]->click(); // "Re&Zero"
    EXPECT_TRUE(w->mModified);
    EXPECT_EQ(w->mNewQ0[0], -100);
    EXPECT_EQ(w->txtNewQ0[0]->text(), QStringLiteral("-100.0000"));
    EXPECT_EQ(w->mLogZero[0], 200);
    EXPECT_EQ(w->txtLZero[0]->text(), QStringLiteral("200.0"));
    EXPECT_EQ(w->txtNewQ0[1]->text(), QStringLiteral("-03.0000"));
    // Nothing reaches the channel table before the save.
    EXPECT_EQ(gSess.Calibr[2].Q0, 3);
    EXPECT_EQ(gSess.Calibr[2].Log0, 10);

    w->cmdArr[3]->click(); // "&Save Data"
    EXPECT_FALSE(w->mModified);
    EXPECT_EQ(gSess.Calibr[2].Q0, -100);
    EXPECT_EQ(gSess.Calibr[2].Log0, 200);
    EXPECT_EQ(gSess.Calibr[3].Q0, -3);
    EXPECT_EQ(gSess.Calibr[3].Log0, 12);
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(sessionPath)), original);
    const SessionRec rec = ReadBack();
    ASSERT_EQ(rec.Calibr.size(), gSess.Calibr.size());
    EXPECT_EQ(rec.Calibr[2].Q0, -100);
    EXPECT_EQ(rec.Calibr[2].Log0, 200);
    EXPECT_EQ(rec.Calibr[2].Q1, 0.5);
    EXPECT_EQ(rec.Calibr[3].Log0, 12);
    EXPECT_EQ(rec.Calibr[1].Q0, 1);

    // The channel now reads 0 at its zero.
    Sample({{2, 200}});
    EXPECT_EQ(w->PhysVals[0]->text(), QStringLiteral("00.00"));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(ReZeroWindowTest, SaveWithoutReZeroKeepsTheZerosButRewritesTheFile)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    w->StartData();
    Sample({{2, 500}, {3, 600}});
    w->SaveData();
    EXPECT_EQ(gSess.Calibr[2].Q0, 3);
    EXPECT_EQ(gSess.Calibr[2].Log0, 10);
    EXPECT_EQ(gSess.Calibr[3].Q0, 0);
    EXPECT_EQ(gSess.Calibr[2].Q1, 0.5);
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(sessionPath)), original);
    EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);
    // The file is written anew, not merely left.
    QFile::remove(sessionPath);
    w->SaveData();
    ASSERT_TRUE(QFile::exists(sessionPath));
    EXPECT_EQ(ReadBack().Calibr[2].Q0, 3);
}

TEST_F(ReZeroWindowTest, StartingDataKeepsTheGainsAsStored)
{
    fDoReZero* w = Open();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("S1")));
    w->AddNewContr();
    w->StartData();
    // The box shows six digits; the gain itself keeps every digit.
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.012346"));
    EXPECT_EQ(gSess.Calibr[6].Q1, 0.0123456789);
    w->SaveData();
    EXPECT_EQ(ReadBack().Calibr[6].Q1, 0.012345679); // the file keeps nine decimals

    // What the user types goes into the channel table at once, read leniently.
    w->txtQ1[0]->selectAll();
    TypeText(w->txtQ1[0], QStringLiteral("0.25"));
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.25"));
    EXPECT_EQ(gSess.Calibr[6].Q1, 0.25);
    TypeText(w->txtQ1[0], QStringLiteral("x"));
    EXPECT_EQ(gSess.Calibr[6].Q1, 0.25);
    w->txtQ1[0]->selectAll();
    Type(w->txtQ1[0], u'x');
    EXPECT_EQ(gSess.Calibr[6].Q1, 0);
    EXPECT_FALSE(w->mModified);
}

TEST_F(ReZeroWindowTest, AChannelBoxThatNamesNoChannelIsRefused)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    // The channel box wins over the name when it names a channel.
    w->txtChans[1]->setText(QStringLiteral("5"));
    w->txtChans[0]->setText(QStringLiteral("99"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->StartData();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Channel 99 is not in the channel table."));
    EXPECT_EQ(w->mRows[0], 2);
    EXPECT_EQ(w->txtChans[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.500000"));
    EXPECT_EQ(w->mRows[1], 5);
    EXPECT_EQ(w->txtQ1[1]->text(), QStringLiteral("2.00000"));
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    // Row 0 (the time) is no channel either.
    w->txtChans[0]->setText(QStringLiteral("0"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->StartData();
    EXPECT_EQ(w->mRows[0], 2);
    Sample({{0, 777}, {2, 40}});
    EXPECT_EQ(w->LogVals[0]->text(), QStringLiteral("0040"));
}

TEST_F(ReZeroWindowTest, ASquareTwoLinesChannelShowsTheCurveOfTheValuesSign)
{
    fDoReZero* w = Open();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("H2")));
    w->AddNewContr();
    w->StartData();
    const std::pair<double, const char*> cases[] = {{5, "51.00"}, {-5, "-101.00"}, {0, "00.00"}, {5, "51.00"}};
    for (const auto& [raw, shown] : cases) {
        Sample({{3, raw}});
        EXPECT_EQ(w->PhysVals[0]->text(), QString::fromLatin1(shown)) << raw;
    }
    EXPECT_EQ(w->LogVals[0]->text(), QStringLiteral("0005"));
}

TEST_F(ReZeroWindowTest, AReferenceTableChannelIsShiftedAtTheReZero)
{
    fDoReZero* w = Open();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("G1")));
    w->AddNewContr();
    w->StartData();
    Sample({{4, 40}});
    EXPECT_EQ(w->PhysVals[0]->text(), QStringLiteral("20.00"));
    w->ReZero();
    // The zero and the shifted table are in force at once.
    EXPECT_EQ(gSess.Calibr[4].Log0, 40);
    EXPECT_NEAR(gRefTable[1].Y[0], -20, 1e-9);
    Sample({{4, 40}});
    EXPECT_EQ(w->PhysVals[0]->text(), QStringLiteral("00.00"));
    // A second re-zero at the same value starts again from the file.
    w->ReZero();
    EXPECT_NEAR(gRefTable[1].Y[0], -20, 1e-9);
    w->SaveData();
    const SessionRec rec = ReadBack();
    EXPECT_EQ(rec.Calibr[4].Log0, 40);
    EXPECT_EQ(rec.Calibr[4].Q0, -40);
    EXPECT_NEAR(gRefTable[1].Y[0], -20, 1e-9);
}

// ---------------------------------------------------------------------------
// Questions, keys, closing

TEST_F(ReZeroWindowTest, AGroupAfterAnUnsavedReZeroAsksFirst)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    w->StartData();
    Sample({{2, 100}});
    w->ReZero();
    Dialogs::Queue(Dialogs::Say(Answer::No));
    w->opParGr[4]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Are you sure to discard changes?"));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(w->mRowCount, 2);
    EXPECT_EQ(w->mNewQ0[0], -50);

    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    w->opParGr[4]->click();
    EXPECT_EQ(w->mRowCount, 4);
}

TEST_F(ReZeroWindowTest, ClosingAfterAnUnsavedReZeroAsksFirst)
{
    QPointer<fDoReZero> w = Open();
    w->opParGr[2]->click();
    // Nothing to lose: the window closes without a question.
    fDoReZero* other = Open();
    other->cmdArr[4]->click();
    EXPECT_FALSE(IsOpen(other));

    w->ReZero();
    Dialogs::Queue(Dialogs::Say(Answer::No));
    Key(w->txtChans[0], Qt::Key_Escape);
    EXPECT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(IsOpen(w));
    EXPECT_TRUE(w->mModified);

    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    w->cmdArr[4]->click(); // "&Cancel"
    EXPECT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("Are you sure to discard changes?"));
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    // Closing saves nothing.
    EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);
}

TEST_F(ReZeroWindowTest, KeysActBeforeTheBoxes)
{
    OpenSerial();
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    Type(w->txtChans[0], u'a');
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    EXPECT_EQ(w->txtChans[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.500000"));
    // Space and "s" are taken and do nothing.
    Sample({{2, 300}});
    for (QChar c : {QChar(u's'), QChar(u'S')})
        Type(w->txtQ1[0], c);
    Key(w->txtQ1[0], Qt::Key_Space, QStringLiteral(" "));
    Key(w->cmdArr[2], Qt::Key_Space, QStringLiteral(" ")); // not even the focused button
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.500000"));
    EXPECT_FALSE(w->mModified);
    EXPECT_EQ(gSess.Calibr[2].Q1, 0.5);
    EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);

    Type(w->txtChans[1], u'O');
    EXPECT_TRUE(w->Tag.isEmpty());
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(w->txtChans[1]->text(), QStringLiteral("3"));
    EXPECT_TRUE(IsOpen(w));
    Key(w, Qt::Key_Escape);
    EXPECT_FALSE(IsOpen(w));
    EXPECT_TRUE(Dialogs::History().empty());
}

// ---------------------------------------------------------------------------
// The calibrator

TEST_F(ReZeroWindowTest, TheCalibratorIsZeroedIntoTheSettingsFile)
{
    gAutoCalCh = 2; // wired to a channel the session also has
    gAutoCalQ0 = -4;
    gAutoCalQ1 = 0.0125;
    fDoReZero* w = Open(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Setting Calibrator"));
    EXPECT_TRUE(w->property("Calibrator").toBool());
    EXPECT_EQ(w->mRowCount, 1);
    EXPECT_EQ(w->txtNames[0]->text(), QStringLiteral("2"));

    // A save before any data keeps the calibrator as it is.
    w->SaveData();
    EXPECT_EQ(gAutoCalCh, 2);
    EXPECT_EQ(gAutoCalQ0, -4);

    w->StartData();
    EXPECT_EQ(w->Tag, QStringLiteral("D"));
    EXPECT_EQ(w->txtOldQ0[0]->text(), QStringLiteral("-4.0"));
    EXPECT_EQ(w->txtQ1[0]->text(), QStringLiteral("0.012500"));
    EXPECT_TRUE(w->txtQ1[0]->isReadOnly());
    // The calibrator's box leaves the channel table alone.
    EXPECT_EQ(gSess.Calibr[2].Q1, 0.5);
    w->txtQ1_Change(0);
    EXPECT_EQ(gSess.Calibr[2].Q1, 0.5);

    Sample({{2, 200}});
    EXPECT_EQ(w->LogVals[0]->text(), QStringLiteral("0200"));
    EXPECT_EQ(w->PhysVals[0]->text(), QStringLiteral("-01.50")); // 200 * 0.0125 - 4
    w->ReZero();
    EXPECT_EQ(w->txtLZero[0]->text(), QStringLiteral("200.0"));
    EXPECT_EQ(w->txtNewQ0[0]->text(), QStringLiteral("-2.5000"));
    w->SaveData();
    EXPECT_FALSE(w->mModified);
    EXPECT_EQ(gAutoCalCh, 2);
    EXPECT_EQ(gAutoCalQ0, -2.5);
    EXPECT_EQ(gAutoCalQ1, 0.0125);
    const QString ini = QString::fromUtf8(TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Quorvel.ini"))));
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoCalCh=2\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoCalQ0=-2.50000000\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoCalQ1=0.01250000\r\n")));
    // The session is not touched.
    EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);
    EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(sessionPath)));
    EXPECT_EQ(gSess.Calibr[2].Q0, 3);
    EXPECT_TRUE(Dialogs::History().empty());
}

// ---------------------------------------------------------------------------
// Zeros from a raw log

TEST_F(ReZeroWindowTest, ZerosComeFromTheLastPacketOfALog)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    // The link's packet length is set: the last packet is read all the same.
    const QString log = WriteLog({{{2, 100}, {3, 50}}, {{2, 300}, {3, 60}}, {{2, 401}, {3, 80}}});

    // Cancelled: nothing.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    w->cmdArr[6]->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Load Raw Calibration Data"));
    EXPECT_EQ(Dialogs::History()[0].filter, QStringLiteral("All Files (*.zqr)"));
    EXPECT_FALSE(w->mModified);

    // A log that cannot be read gives no zeros.
    const QString missing = TestEnv::ScratchFolder() + QStringLiteral("/none.zqr");
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, missing));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->GetFromLoggerFile();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + missing);
    EXPECT_FALSE(w->mModified);
    EXPECT_EQ(w->mNewQ0[0], 3);
    // Nor does a file of another kind, whose bytes hold no packet (all zeros, taken as the unit's).
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, sessionPath));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->GetFromLoggerFile();
    EXPECT_TRUE(Dialogs::History().back().text.endsWith(QStringLiteral("\" is not a raw log: it does not begin with a "
                                                                       "telemetry packet.\n\nIt was not opened.")));
    EXPECT_FALSE(w->mModified);
    EXPECT_EQ(w->mNewQ0[0], 3);

    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    w->GetFromLoggerFile();
    EXPECT_TRUE(w->mModified);
    EXPECT_EQ(w->mNewQ0[0], -200.5); // the raw value, not rounded
    EXPECT_EQ(w->mLogZero[0], 401);
    EXPECT_EQ(w->txtNewQ0[0]->text(), QStringLiteral("-200.5000"));
    EXPECT_EQ(w->txtLZero[0]->text(), QStringLiteral("401.0"));
    EXPECT_EQ(w->mNewQ0[1], -20);
    EXPECT_EQ(w->txtNewQ0[1]->text(), QStringLiteral("-20.0000"));
    w->SaveData();
    const SessionRec rec = ReadBack();
    EXPECT_EQ(rec.Calibr[2].Q0, -200.5);
    EXPECT_EQ(rec.Calibr[2].Log0, 401);
    EXPECT_EQ(rec.Calibr[3].Log0, 80);
}

// A log recorded while the unit was switched off mid-packet, as an older
// recording wrote it (the cut packet's record running on over the packets
// after it): the zeros still come from its last packet. (The read stopped at
// that record, and the zeros came from the packet before it.)
TEST_F(ReZeroWindowTest, ZerosComeFromTheLastPacketOfALogWithACutPacket)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    const QString log = WriteLog({{{2, 100}}, {{2, 200}}, {{2, 300}}, {{2, 310}}, {{2, 320}}, {{2, 330}},
                                  {{2, 401}, {3, 80}}});
    const std::vector<QByteArray> packets = CutLog::Split(TestEnv::ReadFile(log));
    // Two bytes of the second packet went out: its record took the next three.
    TestEnv::WriteFile(log, CutLog::Written(packets, {{1, 2}}));
    ASSERT_EQ(CutLog::WholeIn(packets, {{1, 2}}).back(), packets.back());
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    w->GetFromLoggerFile();
    EXPECT_EQ(w->mLogZero[0], 401);
    EXPECT_EQ(w->mLogZero[1], 80);
    EXPECT_EQ(main->PanelText(3), mZQR::SkippedText(2 + 14));
}

// A log that holds no whole packet (a recording that got none, one cut inside
// its first packet) gives no zeros: the window says so and its zeros stay.
// (The channels took the zeros of a sample of nothing: a Q0 of 0 and a
// logical zero of 0, ready to be saved.)
TEST_F(ReZeroWindowTest, ALogWithNoPacketGivesNoZeros)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    const QString whole = WriteLog({{{2, 100}, {3, 50}}});
    const QString empty = TestEnv::ScratchFolder() + QStringLiteral("/Got_none.zqr");
    const QString cut = TestEnv::ScratchFolder() + QStringLiteral("/Cut_short.zqr");
    TestEnv::WriteFile(empty, QByteArray());
    TestEnv::WriteFile(cut, TestEnv::ReadFile(whole).left(20));
    const double q0 = w->mNewQ0[0], logZero = w->mLogZero[0];
    const QString shownQ0 = w->txtNewQ0[0]->text(), shownZero = w->txtLZero[0]->text();
    for (const QString& log : {empty, cut}) {
        SCOPED_TRACE(log.toStdString());
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdArr[6]->click();
        EXPECT_EQ(Dialogs::History().back().text,
                  QStringLiteral("\"") + log +
                      QStringLiteral("\" holds no whole telemetry packet: it gives no zeros.\n\nThe zeros were "
                                     "not changed."));
        EXPECT_FALSE(w->mModified);
        EXPECT_EQ(w->mNewQ0[0], q0);
        EXPECT_EQ(w->mLogZero[0], logZero);
        EXPECT_EQ(w->txtNewQ0[0]->text(), shownQ0);
        EXPECT_EQ(w->txtLZero[0]->text(), shownZero);
        EXPECT_EQ(gData.LastSample(), -1);
    }
}

TEST_F(ReZeroWindowTest, ALogReadForItsZerosIsNotKeptInMemory)
{
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    const QString log = WriteLog({{{2, 100}}, {{2, 300}}, {{2, 401}}});
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    w->GetFromLoggerFile();
    EXPECT_EQ(w->mLogZero[0], 401);
    // Only the last packet counts, and no window shows the samples read.
    EXPECT_EQ(gData.LastSample(), -1);
}

TEST_F(ReZeroWindowTest, TheCalibratorsZeroFromALogUsesItsOwnGain)
{
    gAutoCalCh = 2;
    gAutoCalQ0 = 1;
    gAutoCalQ1 = 0.0125;
    fDoReZero* w = Open(true);
    const QString log = WriteLog({{{2, 400}}, {{2, 400}}});
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    w->GetFromLoggerFile();
    EXPECT_EQ(w->mNewQ0[0], -5); // not -200 by the session's gain of channel 2
    w->SaveData();
    EXPECT_EQ(gAutoCalCh, 2);
    EXPECT_EQ(gAutoCalQ0, -5);
    EXPECT_EQ(TestEnv::ReadFile(sessionPath), original);
}

// ---------------------------------------------------------------------------
// The real receive path

TEST_F(ReZeroWindowTest, APacketFromTheUnitReachesTheRows)
{
    OpenSerial();
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    w->StartData();
    UnitSimulator::MasterSample s;
    s.TimeMs = 5000;
    s.Chans[2] = 200;
    s.Chans[3] = 8;
    ASSERT_TRUE(pty.Send(UnitSimulator::MasterPacket(s)));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return w->LogVals[0]->text() == QStringLiteral("0200"); }));
    EXPECT_EQ(w->PhysVals[0]->text(), QStringLiteral("103.00"));
    EXPECT_EQ(w->LogVals[1]->text(), QStringLiteral("0008"));
    w->ReZero();
    EXPECT_EQ(w->txtNewQ0[0]->text(), QStringLiteral("-100.0000"));

    // Stopped: the next packet finds the window untagged and the port closed.
    w->StopData();
    EXPECT_FALSE(main->MSComm1->isOpen());
}

// ---------------------------------------------------------------------------
// Screenshots: KESTANE_SCREENSHOTS names a folder to write them to.

TEST_F(ReZeroWindowTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    QDir().mkpath(dir);
    main->resize(1100, 600);
    main->show();
    gSess.Calibr.push_back(Row(7, "G3", 0.5, 1.25));
    gSess.Calibr.push_back(Row(8, "G4", -2, 0.75));
    fDoReZero* w = Open();
    w->opParGr[2]->click();
    w->opParGr[4]->click();
    w->StartData();
    Sample({{2, 212}, {3, -35}, {4, 140}, {5, 1033}, {7, 87}, {8, 5}});
    w->ReZero();
    Sample({{2, 215}, {3, -30}, {4, 141}, {5, 1040}, {7, 90}, {8, 6}});
    w->opParGr[4]->setChecked(true);
    QApplication::processEvents();
    // The child window with its frame and caption.
    EXPECT_TRUE(w->parentWidget()->grab().save(dir + QStringLiteral("/rezero.png")));
    main->AddChild(new fCheckChans);
    main->Arrange(2);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/rezero_main.png")));

    gAutoCalCh = 12;
    gAutoCalQ0 = -4;
    gAutoCalQ1 = 0.0125;
    fDoReZero* c = Open(true);
    c->StartData();
    Sample({{12, 200}});
    QApplication::processEvents();
    EXPECT_TRUE(c->parentWidget()->grab().save(dir + QStringLiteral("/rezero_calibrator.png")));
}
