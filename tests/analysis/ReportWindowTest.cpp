// The report window: name labels, the table area and its menu item, the
// statistics lines of its graphs, a stored sample's curves, keys and the
// entry points that open it. With KESTANE_SCREENSHOTS set, a picture of a
// report of the processed example sample is saved there.
#include "analysis/fData03report.h"
#include "analysis/mProcess.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

ViewRec row(const char* id, float y1, const char* args, const char* funcs, int color = 1)
{
    ViewRec v;
    v.ID = QString::fromLatin1(id);
    v.Arguments = QString::fromLatin1(args);
    v.Functions = QString::fromLatin1(funcs);
    v.Color = color;
    v.X1 = 0, v.X2 = 100, v.Y1 = y1, v.Y2 = y1 + 20;
    v.MaxXPar = 50, v.MaxYPar = 1000;
    return v;
}

class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i <= 8; ++i)
            gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
        gSess.Main.ChanCount = 3;
        gSess.Calibr.assign(4, ChannelRec{});
        const char* ids[] = {"", "H1", "A1", "Vs"};
        for (int c = 1; c <= 3; ++c) {
            gSess.Calibr[std::size_t(c)].Chan = c;
            gSess.Calibr[std::size_t(c)].ParamID = QString::fromLatin1(ids[c]);
        }
    }

    // A stored sample `id` with channel c at point i = 100 c + i + offset.
    static void storeSample(const QString& id, double offset, double rate)
    {
        if (gSess.Desc.empty())
            gSess.Desc.resize(1);
        SampleRec d;
        d.SampleID = id;
        d.DataCount = 50;
        d.Rate = rate;
        gSess.Desc.push_back(d);
        if (gSess.DataCols.empty())
            gSess.DataCols.resize(1);
        for (int c = 1; c <= 3; ++c) {
            ColumnRec col;
            col.SampleID = id;
            col.ParamID = gSess.Calibr[std::size_t(c)].ParamID;
            for (int i = 0; i <= 50; ++i)
                col.Values.push_back(100 * c + i + offset);
            gSess.DataCols.push_back(col);
        }
    }

    std::unique_ptr<fData03report> report(int16_t mode, int32_t first = 0, int32_t last = 0, double rate = 0)
    {
        auto r = std::make_unique<fData03report>();
        r->InitData(mode, first, last, rate);
        r->show();
        return r;
    }
};

} // namespace

TEST_F(ReportWindow, DesignAndNameLabelsStackRowsOnOneTop)
{
    gSess.View3 = {row("A", 10, "T,H1", ""), row("B", 10, "T,A1", "", 10), row("C", 15, "T,Vs", "", -1)};
    fData03report r;
    EXPECT_EQ(r.windowTitle(), "Data View");
    EXPECT_EQ(r.Tag, "D");
    EXPECT_EQ(r.mnuReportOpts->title(), "Options");
    EXPECT_EQ(r.mnuReportIsTable->text(), "Table");
    EXPECT_TRUE(r.mnuReportIsTable->isChecked());
    EXPECT_EQ(r.txtR1.at(0)->text(), "Report");
    EXPECT_EQ(r.txtR1.at(0)->font().family(), "Arial");
    EXPECT_EQ(r.picGraph->BackColor, uint32_t(gRGBArr[0]));
    EXPECT_EQ(r.picGraph->DrawWidth, 2);
    ASSERT_EQ(r.lParName.size(), 3u);
    // Before any typical graph places them: tops 10, 15 (10 taken) and 20 (15 taken), in 70ths
    // of the graph area's 538 pixels (76.86, 115.29, 153.71), to the nearest pixel.
    r.resize(800, r.height() + 538 - r.picGraph->height());
    r.Form_Resize(); // hidden: no resize event
    ASSERT_EQ(r.picGraph->height(), 538);
    EXPECT_EQ(r.lParName[0]->y(), 77);
    EXPECT_EQ(r.lParName[1]->y(), 115);
    EXPECT_EQ(r.lParName[2]->y(), 154);
    EXPECT_EQ(r.lParName[1]->text(), "B");
    // Colour 10 wraps to 2, -1 to 7.
    EXPECT_EQ(r.lParName[1]->palette().color(QPalette::WindowText), ToQColor(uint32_t(gRGBArr[2])));
    EXPECT_EQ(r.lParName[2]->palette().color(QPalette::WindowText), ToQColor(uint32_t(gRGBArr[7])));
    EXPECT_EQ(r.lParName[2]->palette().color(QPalette::Window), ToQColor(uint32_t(gRGBArr[0])));
}

TEST_F(ReportWindow, TableTakesAQuarterOfTheWidthUntilUnchecked)
{
    gSess.View3 = {row("A", 10, "T,H1", "MaxY")};
    storeSample(QStringLiteral("S01"), 0, 30);
    auto r = report(fData03report::kStored, 1);
    r->resize(800, 500);
    const int top = r->menuBar->height();
    EXPECT_EQ(r->picTable->geometry(), QRect(0, top, 200, 500 - top));
    EXPECT_EQ(r->picGraph->geometry(), QRect(200, top, 600, 500 - top));
    r->mnuReportIsTable->trigger();
    EXPECT_FALSE(r->mnuReportIsTable->isChecked());
    EXPECT_FALSE(r->picTable->isVisibleTo(r.get()));
    EXPECT_EQ(r->picGraph->geometry(), QRect(0, top, 800, 500 - top));
    // The graph follows its area: the label moves with the rectangle.
    EXPECT_EQ(r->mTypGraphs[0]->MaxX, 800);
    r->mnuReportIsTable_Click();
    EXPECT_TRUE(r->mnuReportIsTable->isChecked());
    EXPECT_TRUE(r->picTable->isVisibleTo(r.get()));
    EXPECT_EQ(r->picGraph->geometry(), QRect(200, top, 600, 500 - top));
    EXPECT_EQ(r->mTypGraphs[0]->MaxX, 600);
}

TEST_F(ReportWindow, StatisticsLinesFollowEachOtherGraphByGraph)
{
    gSess.View3 = {row("Force", 0, "T,H1", "MaxY,MinY,Whatever"), row("Nothing", 30, "T,A1", ""),
                   row("Speed", 60, "T,Vs", "DelY,MaxX")};
    storeSample(QStringLiteral("S01"), 0.25, 30);
    auto r = report(fData03report::kStored, 1);
    ASSERT_EQ(r->txtR1.size(), 5u);
    const QStringList want = {"Force MaxY 150.250", "Force MinY 100.750", "Force What 0.000000",
                              "Speed DelY 49.5000", "Speed MaxX 50.5000"};
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(r->txtR1[std::size_t(b)]->text(), want[b]);
        EXPECT_EQ(r->txtR1[std::size_t(b)]->x(), r->txtR1[0]->x());
        EXPECT_EQ(r->txtR1[std::size_t(b)]->y(), r->txtR1[0]->y() + b * r->txtR1[0]->height());
        EXPECT_EQ(r->txtR1[std::size_t(b)]->parentWidget(), r->picTable);
    }
    // Labels of typical graphs sit at their rectangle's top left, moved down by "Offset" label
    // heights: "Y1" 60 of 538 pixels is 322.8, the label's top pixel 323.
    r->resize(800, r->height() + 538 - r->picGraph->height());
    EXPECT_FLOAT_EQ(r->mTypGraphs[2]->MinY, 322.8f);
    EXPECT_EQ(r->lParName[2]->pos(), QPoint(0, 323));
}

TEST_F(ReportWindow, StoredSampleCollectsItsCurvesInTableOrderAndOnlyThem)
{
    gSess.View3 = {row("Force", 0, "T,H1", "MaxY"), row("Speed", 50, "T,Vs", "MaxY")};
    storeSample(QStringLiteral("S01"), 0, 30);
    storeSample(QStringLiteral("S02"), 1000, 24);
    // Interleave the two samples' curves: S02's are not contiguous now.
    std::swap(gSess.DataCols[2], gSess.DataCols[5]);
    // S02's Vs curve is gone; the matrix must not keep an older sample's third column.
    gSess.DataCols.erase(gSess.DataCols.begin() + 6);
    mProcess::gCycSum2.Redim(50, 3);
    for (int i = 0; i <= 50; ++i)
        mProcess::gCycSum2(i, 3) = 777;

    // The stroke rate a live panel shows stays; the report steps by the sample's own rate.
    gStrokeRate = 31;
    auto r = report(fData03report::kStored, 2);
    EXPECT_EQ(r->mPlayMode, fData03report::kTypical);
    EXPECT_EQ(gStrokeRate, 31);
    EXPECT_EQ(r->mRate, 24);
    EXPECT_DOUBLE_EQ(r->mTypGraphs[0]->cDispTime, 60.0 / 24 / 50);
    // Column k is the k-th curve of S02 met in the table: its A1 curve (row 2), then its H1 (row 4).
    EXPECT_EQ(mProcess::gCycSum2.LastSample(), 2);
    EXPECT_DOUBLE_EQ(mProcess::gCycSum2(10, 1), 1210);
    EXPECT_DOUBLE_EQ(mProcess::gCycSum2(10, 2), 1110);
    EXPECT_DOUBLE_EQ(r->mTypGraphs[0]->ys[0], 1200.5);
    EXPECT_EQ(r->mTypGraphs[1]->ys, std::vector<double>(51, 0.0));
    EXPECT_TRUE(r->mPrimGraphs.empty());
}

TEST_F(ReportWindow, ReportKeepsItsCurvesWhenTheMatricesChange)
{
    gSess.View3 = {row("Force", 0, "T,H1", "")};
    storeSample(QStringLiteral("S01"), 0, 30);
    auto r = report(fData03report::kStored, 1);
    const std::vector<double> before = r->mTypGraphs[0]->ys;
    const QImage shown = r->picGraph->Image();
    mProcess::gCycSum2.Redim(50, 3);
    gData.Fresh(3, 10);
    r->resize(r->width() + 1, r->height());
    r->resize(r->width() - 1, r->height());
    EXPECT_EQ(r->mTypGraphs[0]->ys, before);
    EXPECT_EQ(r->picGraph->Image(), shown);
    // The per-sample redraw draws the same picture again.
    r->DrawData();
    EXPECT_EQ(r->picGraph->Image(), shown);
}

TEST_F(ReportWindow, PrimaryAndTypicalTogetherAndPrimaryAlone)
{
    gSess.View3 = {row("Force", 0, "T,H1", "MaxY")};
    gDTcur = 0.01;
    SampleMatrix& fresh = gData.Fresh(3, 300);
    for (int j = 0; j <= 300; ++j) {
        fresh(0, j) = j * 0.02;
        fresh(1, j) = j;
    }
    mProcess::gCycSum2.Redim(50, 3);
    auto both = report(fData03report::kPrimary | fData03report::kTypical, 100, 200, 25);
    ASSERT_EQ(both->mPrimGraphs.size(), 1u);
    ASSERT_EQ(both->mTypGraphs.size(), 1u);
    EXPECT_EQ(both->mPrimGraphs[0]->xs.size(), 100u);
    // Each by its own step: the samples' time row, the typical stroke's rate.
    EXPECT_NEAR(both->mPrimGraphs[0]->cDispTime, 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(both->mTypGraphs[0]->cDispTime, 60.0 / 25 / 50);
    // The statistics are the typical graphs' only.
    EXPECT_EQ(both->txtR1[0]->text(), "Force MaxY 0.000000");
    auto alone = report(fData03report::kPrimary, 100, 200);
    EXPECT_TRUE(alone->mTypGraphs.empty());
    EXPECT_EQ(alone->txtR1.size(), 1u);
    EXPECT_EQ(alone->txtR1[0]->text(), "Report");
}

TEST_F(ReportWindow, EscClosesAndEntryPointsFindTheSample)
{
    gSess.View3 = {row("Force", 0, "T,H1", "MaxY")};
    storeSample(QStringLiteral("S01"), 0, 30);
    storeSample(QStringLiteral("S07"), 5, 30);
    EXPECT_EQ(fData03report::OpenSampleID(QStringLiteral("S03")), nullptr);
    QPointer<fData03report> r = fData03report::OpenSampleID(QStringLiteral("S07"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->txtR1[0]->text(), "Force MaxY 155.000");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(r.data(), &esc);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r);
}
