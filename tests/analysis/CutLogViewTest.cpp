// The data view on a log recorded while a unit was switched off mid-packet,
// as an older recording wrote it (the cut packet's record running on over the
// packets after it): View > Read, View > Scan, Proc All and Save Data take
// every whole packet, as on the log of those packets alone, at 25 and at
// 100 samples a second, and the status bar says what was stepped over.
#include "analysis/fData02view.h"

#include "acquisition/mZQRRaw.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/SessionTypes.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "support/CutLog.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Dialogs::Kind;

namespace {

fData02view* openIn(frmMain& main, const QString& path, int16_t mode)
{
    main.OpenDataView(path, mode, QString());
    QApplication::processEvents();
    return qobject_cast<fData02view*>(main.mdiArea->activeSubWindow()->widget());
}

// Proc All on a view that read a log; the sample it stored.
SampleRec procAll(fData02view* v)
{
    Dialogs::Queue(Dialogs::Type(QString()));
    v->CmdArr[11]->click();
    EXPECT_EQ(v->CmdArr[11]->text(), QStringLiteral("Proc All"));
    return gSess.Desc.back();
}

} // namespace

// (View > Read stopped at the cut packet's record, "53%": the strip and the
// plot ended there, with no word, and Proc All counted the strokes before it.)
TEST(CutLogView, ReadScanProcAllAndSaveDataTakeEveryWholePacket)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const ExampleRecording::Unit unit{hz};
        const QString name = ExampleRecording::SessionName(unit);
        const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/cut_") + name;
        ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + name + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        const QString log = folder + u'/' + name + QStringLiteral("_000.zqr");
        const std::vector<QByteArray> packets = CutLog::Split(TestEnv::ReadFile(log));
        const auto cuts = CutLog::TwoCuts(packets.size());
        const QByteArray whole = CutLog::Join(CutLog::WholeIn(packets, cuts));
        const QString wholeLog = folder + QStringLiteral("/whole.zqr");
        TestEnv::WriteFile(wholeLog, whole);
        TestEnv::WriteFile(log, CutLog::Written(packets, cuts));
        const QString told = mZQR::SkippedText(TestEnv::ReadFile(log).size() - whole.size());

        auto main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        fData02view* expected = openIn(*main, wholeLog, 61);
        const SampleRec expectedSample = procAll(expected);
        const std::vector<StrokeRec> expectedStrokes = openIn(*main, wholeLog, 62)->mStrokeTab;
        ASSERT_GT(expectedStrokes.size(), 14u);
        EXPECT_NE(main->PanelText(3), told);

        fData02view* read = openIn(*main, log, 61);
        EXPECT_EQ(main->PanelText(3), told);
        ASSERT_EQ(read->mData.LastSample(), expected->mData.LastSample());
        EXPECT_EQ(read->mData.Row(0), expected->mData.Row(0));
        const SampleRec sample = procAll(read);
        EXPECT_EQ(sample.StrokeCount, expectedSample.StrokeCount);
        EXPECT_EQ(sample.BadStrokes, expectedSample.BadStrokes);
        EXPECT_EQ(sample.Rate, expectedSample.Rate);

        main->SetPanelText(3, QString());
        fData02view* scanned = openIn(*main, log, 62);
        EXPECT_EQ(main->PanelText(3), told);
        ASSERT_EQ(scanned->mStrokeTab.size(), expectedStrokes.size());
        for (std::size_t i = 0; i < expectedStrokes.size(); ++i) {
            EXPECT_DOUBLE_EQ(scanned->mStrokeTab[i].Time, expectedStrokes[i].Time) << i;
            EXPECT_DOUBLE_EQ(scanned->mStrokeTab[i].Rate, expectedStrokes[i].Rate) << i;
        }

        // Save Data with nothing marked: the whole log, its whole packets.
        const QString out = folder + QStringLiteral("/saved.zqr");
        Dialogs::Queue(Dialogs::Pick(Kind::FileSave, out));
        scanned->fSaveData();
        EXPECT_TRUE(TestEnv::ReadFile(out) == whole);
    }
}
