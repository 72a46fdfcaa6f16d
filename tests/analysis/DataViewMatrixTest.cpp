// How data views hold their samples: one matrix per view, which gData shares
// while the view's command runs (never a copy), each view's commands on its
// own samples with two views of two logs open, samples that go once no
// window shows them, and a long log's pages given back by whoever lets it go.
#include "analysis/DataViewEdit.h"
#include "analysis/ExampleView.h"
#include "analysis/fData02view.h"
#include "analysis/mProcess.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/PlayClock.h"
#include "core/mProcFuncs.h"
#include "platform/Dialogs.h"
#include "playback/fData04play.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <bit>
#include <memory>

// Every heap trim the program asks for is counted here, then done.
static int gTrims = 0;
extern "C" int malloc_trim(size_t pad) noexcept
{
    ++gTrims;
    using Trim = int (*)(size_t);
    static const auto real = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
    return real ? real(pad) : 0;
}

namespace {

// A primary data file of the session's 16 channels: samples 0.1 s apart from
// 0.1 s, every channel the sample's index.
QByteArray primaryFile(int samples)
{
    QByteArray b(800, 0);
    const int32_t last = samples - 1;
    for (int i = 0; i < 4; ++i)
        b[12 + i] = char((last >> (8 * i)) & 0xFF);
    for (int s = 0; s < samples; ++s)
        for (int c = 0; c <= 16; ++c) {
            const uint64_t u = std::bit_cast<uint64_t>(c == 0 ? 0.1 * (s + 1) : double(s));
            for (int i = 0; i < 8; ++i)
                b += char((u >> (8 * i)) & 0xFF);
        }
    return b;
}

class DataViewMatrix : public ::testing::Test, protected ExampleView {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenExample(25, QStringLiteral("Single_Scull")));
        logA = folder + QStringLiteral("/Single_Scull_000.zqr");
        // Another log of the session: its last strokes only, all at about 32 a minute.
        logB = folder + QStringLiteral("/Single_Scull_001.zqr");
        TestEnv::WriteFile(logB, ExampleRecording::RawLogOfStrokes({26, 27, 28, 29, 30, 31, 32, 33, 34, 35}));
    }
    void TearDown() override { main.reset(); }

    // Closes the view's window as the user does; the window goes at once.
    static void close(fData02view* v)
    {
        v->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Start and stop marks on the strip's entries a and b, then Get Data.
    static void getStrokes(fData02view* v, int a, int b)
    {
        v->DataNav_MouseUp((a + 0.5) * v->mStrokeXStep);
        v->CmdArr[8]->click();
        v->DataNav_MouseUp((b + 0.5) * v->mStrokeXStep);
        v->CmdArr[9]->click();
        v->cmdGetRawData->click();
    }
    // The rate points the Rate command finds on these samples.
    static std::vector<DataViewEdit::RatePointRec> ratesOf(const SampleMatrix& m)
    {
        gData = m;
        const auto rates = DataViewEdit::RatePoints(DataViewEdit::StrokeEvents());
        gData.Clear();
        return rates;
    }
    static void expectRates(const fData02view* v, const std::vector<DataViewEdit::RatePointRec>& rates)
    {
        ASSERT_EQ(v->mRateList.size(), rates.size());
        for (std::size_t i = 0; i < rates.size(); ++i) {
            EXPECT_EQ(v->mRateList[i].Pos, rates[i].Pos) << i;
            EXPECT_EQ(v->mRateList[i].Rate, rates[i].Rate) << i;
        }
    }
    // The strokes processing keeps of these samples, from the first to the last.
    static int strokesOf(const SampleMatrix& m)
    {
        gData = m;
        int32_t first = 0, last = 0;
        EXPECT_TRUE(mProcess::ProcessCycles(first, last, 1));
        gData.Clear();
        return gStrokeCount;
    }

    QString logA, logB;
};

TEST_F(DataViewMatrix, ACommandReadsTheViewsOwnMatrixAndGDataGivesItUpAfter)
{
    fData02view* v = open(logA, 61);
    ASSERT_GT(v->mData.LastSample(), 1000);
    // The samples read are the view's own: gData went back to what it held.
    EXPECT_FALSE(gData.Shares(v->mData));
    EXPECT_EQ(gData.LastSample(), -1);

    // A command of the view reads the view's matrix itself, not a copy, and
    // gData lets go of it when the command ends.
    fData02view* w = open(logB, 61);
    {
        fData02view::Bound bound(*v, false);
        EXPECT_TRUE(gData.Shares(v->mData));
        EXPECT_EQ(gData.Row(3).data(), v->mData.Row(3).data());
        {
            fData02view::Bound inner(*v);
            EXPECT_EQ(gData.Row(3).data(), v->mData.Row(3).data());
        }
        EXPECT_TRUE(gData.Shares(v->mData));
    }
    EXPECT_FALSE(gData.Shares(v->mData));
    w->CmdArr[5]->click(); // Rate
    EXPECT_FALSE(gData.Shares(w->mData));
    EXPECT_EQ(gData.LastSample(), -1);

    // A command that changes the samples (Filter) changes the view's in place.
    const std::vector<double> time = v->mData.Row(0);
    const double* row0 = v->mData.Row(0).data();
    v->txtFilter->setText(QStringLiteral("3"));
    v->CmdArr[6]->click();
    EXPECT_EQ(v->mData.Row(0).data(), row0);
    EXPECT_NE(v->mData.Row(0), time); // the time row starts at its first positive time

    // Get Data loads other samples into a matrix of their own, which the
    // view then holds alone; the samples shown before go.
    fData02view* s = open(logA, 62);
    getStrokes(s, 3, 8);
    ASSERT_GT(s->mData.LastSample(), 100);
    const auto before = s->mData.Watch();
    getStrokes(s, 10, 12);
    EXPECT_TRUE(before.expired());
    EXPECT_FALSE(gData.Shares(s->mData));
    const auto after = s->mData.Watch();
    close(s);
    EXPECT_TRUE(after.expired());
}

TEST_F(DataViewMatrix, EachViewsCommandsActOnItsOwnSamplesWithTwoLogsOpen)
{
    fData02view* a = open(logA, 61);
    fData02view* b = open(logB, 61);
    const SampleMatrix aSamples = a->mData, bSamples = b->mData;
    ASSERT_NE(aSamples.LastSample(), bSamples.LastSample());
    const auto ratesA = ratesOf(aSamples), ratesB = ratesOf(bSamples);
    const int strokesA = strokesOf(aSamples), strokesB = strokesOf(bSamples);
    ASSERT_NE(ratesA.size(), ratesB.size());
    ASSERT_NE(strokesA, strokesB);

    // Rate, in turn on each view.
    b->CmdArr[5]->click();
    a->CmdArr[5]->click();
    expectRates(a, ratesA);
    expectRates(b, ratesB);

    // Proc All, a then b: each stored sample counts its own view's strokes.
    Dialogs::Queue(Dialogs::Type(QStringLiteral("a")));
    a->CmdArr[11]->click();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("b")));
    b->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 2);
    EXPECT_EQ(gSess.Desc[1].StrokeCount, strokesA);
    EXPECT_EQ(gSess.Desc[2].StrokeCount, strokesB);
    EXPECT_EQ(a->mSelStop, aSamples.LastSample());
    EXPECT_EQ(b->mSelStop, bSamples.LastSample());

    // Filter on b (at the factor in use) changes b's samples alone; a's next
    // command still finds its own.
    b->CmdArr[6]->click();
    EXPECT_NE(b->mData.Row(0), bSamples.Row(0));
    for (int r = 0; r <= aSamples.LastRow(); ++r)
        EXPECT_EQ(a->mData.Row(r), aSamples.Row(r)) << r;
    a->CmdArr[5]->click();
    expectRates(a, ratesA);
    Dialogs::Queue(Dialogs::Type(QStringLiteral("a again")));
    a->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 3);
    EXPECT_EQ(gSess.Desc[3].StrokeCount, strokesA);
}

TEST_F(DataViewMatrix, SamplesGoWhenTheLastWindowShowingThemCloses)
{
    fData02view* a = open(logA, 61);
    fData02view* b = open(logB, 61);
    const auto aHeld = a->mData.Watch(), bHeld = b->mData.Watch();
    a->CmdArr[5]->click(); // gData bound to a's samples

    // b's samples go with b; a's stay with a.
    close(b);
    EXPECT_TRUE(bHeld.expired());
    ASSERT_FALSE(aHeld.expired());

    // A view closed after its command: its samples go, and a, still open,
    // keeps its own.
    fData02view* c = open(logB, 61);
    c->CmdArr[5]->click();
    const auto cHeld = c->mData.Watch();
    close(c);
    EXPECT_TRUE(cHeld.expired());
    EXPECT_EQ(gData.LastSample(), -1);
    ASSERT_FALSE(aHeld.expired());
    const SampleMatrix aSamples = a->mData;
    const auto ratesA = ratesOf(aSamples);
    a->CmdArr[5]->click();
    expectRates(a, ratesA);

    // The last one closed: no samples are held any more.
    close(a);
    EXPECT_TRUE(aHeld.expired());
    EXPECT_EQ(gData.LastSample(), -1);

    // The same when the main window's close takes every view with it.
    fData02view* s = open(logA, 62);
    getStrokes(s, 3, 8);
    const auto sHeld = s->mData.Watch();
    ASSERT_FALSE(sHeld.expired());
    main->mdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sHeld.expired());
    EXPECT_EQ(gData.LastSample(), -1);
}

TEST_F(DataViewMatrix, ALongLogsPagesGoBackWhenItsOwnerLetsItGoNotWhenACopyGoes)
{
    // 126,000 packets of the session's 16 channels: rows of 16 MiB and more.
    const QString longLog = folder + QStringLiteral("/Single_Scull_002.zqr");
    TestEnv::WriteFile(longLog, ExampleRecording::RawLogOfPackets(126000));
    fData02view* v = open(longLog, 61);
    ASSERT_EQ(v->mData.LastSample(), 126000 - 1);
    const SampleMatrix& shown = v->mData;
    ASSERT_GE(std::size_t(shown.LastRow() + 1) * std::size_t(shown.LastSample() + 1) * sizeof(double),
              SampleMatrix::kGiveBackBytes);
    const auto held = v->mData.Watch();
    gTrims = 0;

    // Copies, handles and commands come and go; gData's reads replace one
    // another: the heap is left as it is.
    { const SampleMatrix copy = v->mData; }
    { SharedMatrix handle = v->mData; }
    {
        SharedMatrix other = v->mData;
        other.Clear(); // the view still holds the samples
    }
    v->CmdArr[5]->click(); // Rate, gData bound to the samples
    gData = shown;
    gData.Fresh(16, 9); // a new read takes the copy's place, and its pages
    EXPECT_EQ(gTrims, 0);
    ASSERT_FALSE(held.expired());

    // gData let go of a long log it held alone: its pages go back once.
    gData = shown;
    gData.Clear();
    EXPECT_EQ(gTrims, 1);

    // The view closes: its samples go, and their pages with them.
    close(v);
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(gTrims, 2);

    // Logs of a few MiB leave their pages to the next read.
    close(open(logA, 61));
    EXPECT_EQ(gTrims, 2);
}

TEST_F(DataViewMatrix, APlayerClosingLetsGoOfTheSamplesItRead)
{
    const QString prim = folder + QStringLiteral("/Single_Scull_000.1");
    TestEnv::WriteFile(prim, primaryFile(200));
    const auto play = [this, &prim] {
        auto* player = new fData04play;
        EXPECT_TRUE(player->InitData(4, prim, 0, 0, 0));
        main->AddChild(player);
        return player;
    };
    fData04play* player = play();
    const auto read = gData.Watch();
    ASSERT_EQ(gData.LastSample(), 199);
    player->parentWidget()->close();
    EXPECT_TRUE(read.expired());
    EXPECT_EQ(gData.LastSample(), -1);

    // Samples read into gData after the player's are not the player's to let go.
    player = play();
    gData.Fresh(2, 9);
    const auto later = gData.Watch();
    player->parentWidget()->close();
    EXPECT_FALSE(later.expired());
    EXPECT_EQ(gData.LastSample(), 9);
}

TEST_F(DataViewMatrix, APlayerKeepsItsSamplesWhileADataViewOpensAndRunsItsCommands)
{
    const QString prim = folder + QStringLiteral("/Single_Scull_000.1");
    TestEnv::WriteFile(prim, primaryFile(200));
    auto* player = new fData04play;
    ASSERT_TRUE(player->InitData(4, prim, 0, 0, 0));
    main->AddChild(player);
    const auto playerSamples = gData.Watch();
    gCurTime = 4.0;
    player->GoCurTime();
    const int32_t row = mProcFuncs::gPlayRow;
    ASSERT_GT(row, 0);

    // A data view opens a log and runs commands on it: the player plays on
    // through its own samples, not the view's.
    fData02view* v = open(logA, 61);
    v->CmdArr[5]->click(); // Rate
    Dialogs::Queue(Dialogs::Type(QStringLiteral("a")));
    v->CmdArr[11]->click(); // Proc All
    mProcFuncs::gPlayRow = 0;
    player->GoCurTime();
    EXPECT_EQ(mProcFuncs::gPlayRow, row);
    EXPECT_EQ(gData.LastSample(), 199);
    EXPECT_EQ(gData.Watch().lock(), playerSamples.lock());
}

} // namespace
