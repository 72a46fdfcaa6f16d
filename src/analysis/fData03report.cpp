/*
 * Builds, fills and lays out the report window. The constructor makes the menu with its checkable
 * "Table" item, the statistics area with its first line and the graph area; Form_Load then places
 * one coloured name label per "View3" row. InitData builds one cData03report per row for each mode
 * asked for (a stored sample's curves are first copied into mProcess::gCycSum2 and its mode
 * becomes the typical one), then scales, draws and writes the statistics lines. Graphs and labels
 * must exist before SetDrawScale moves the labels onto them. Form_Resize clears the canvas and
 * mDrawn so that DrawData paints again; otherwise DrawData returns at once.
 */
#include "analysis/fData03report.h"

#include "analysis/mProcess.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// The designed statistics line 0 in the table area.
constexpr int kLineLeft = 6, kLineTop = 6, kLineH = 18;

// Without auto-fill a QLabel does not paint its Window colour, so the back colour would not show.
void colourLabel(QLabel* l, uint32_t back, uint32_t text)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, ToQColor(back));
    pal.setColor(QPalette::WindowText, ToQColor(text));
    l->setPalette(pal);
    l->setAutoFillBackground(true);
}

// The session palette colour at that index, as gRGBArr holds it; the index is used unchecked.
uint32_t colour(int index) { return uint32_t(gRGBArr[std::size_t(index)]); }

// Pixel positions are whole pixels, halves to even, like every other coordinate.
int px(double v) { return NumText::ToInt32(v); }

} // namespace

fData03report::fData03report(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fData03report"));
    setWindowTitle(QString::fromLatin1(kDesignCaption));
    setFocusPolicy(Qt::StrongFocus);
    Tag = QStringLiteral("D");

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuReportOpts = menuBar->addMenu(QStringLiteral("Options"));
    mnuReportOpts->setObjectName(QStringLiteral("mnuReportOpts"));
    mnuReportIsTable = mnuReportOpts->addAction(QStringLiteral("Table"));
    mnuReportIsTable->setObjectName(QStringLiteral("mnuReportIsTable"));
    mnuReportIsTable->setCheckable(true);
    mnuReportIsTable->setChecked(true);
    // The item toggles its own check mark; the layout follows.
    connect(mnuReportIsTable, &QAction::triggered, this, &fData03report::Form_Resize);

    picTable = new PictureBox(this);
    picTable->setObjectName(QStringLiteral("picTable"));
    picTable->SetScaleMode(PictureBox::Pixels);
    auto* line0 = new QLabel(QStringLiteral("Report"), picTable);
    line0->setObjectName(QStringLiteral("txtR1_0"));
    line0->setFont(QFont(QStringLiteral("Arial")));
    line0->setGeometry(kLineLeft, kLineTop, 10, kLineH);
    line0->adjustSize();
    line0->resize(line0->width(), kLineH);
    txtR1.push_back(line0);

    picGraph = new PictureBox(this);
    picGraph->setObjectName(QStringLiteral("picGraph"));

    Form_Load();
    // Laid out at once: the report is filled before it is first shown.
    resize(sizeHint());
    Form_Resize();
}

fData03report::~fData03report() = default;

QSize fData03report::sizeHint() const { return {900, 560}; }

int fData03report::innerTop() const { return menuBar->sizeHint().height(); }

void fData03report::Form_Load()
{
    picGraph->SetScaleMode(PictureBox::Pixels);
    picGraph->BackColor = colour(0);
    picGraph->DrawWidth = 2;
    picGraph->Cls();

    // One name label per row; rows whose "Y1" meet an earlier label's top move 5 down.
    const int rows = int(gSess.View3.size());
    mLabelTop.assign(std::size_t(rows), 0);
    for (int i = 0; i < rows; ++i) {
        const ViewRec& v = gSess.View3[std::size_t(i)];
        // A top is checked once against the earlier labels, in their order, and each match moves
        // it 5 down. Y1 values 10, 10, 15 give tops 10, 15, 20. Y1 values 15, 10, 10 give 15, 10,
        // 15, because the third top is not compared again with row 0 after it moves.
        int t = NumText::ToInt32(v.Y1);
        for (int j = 0; j < i; ++j)
            if (mLabelTop[std::size_t(j)] == t)
                t += 5;
        mLabelTop[std::size_t(i)] = t;
        auto* l = new QLabel(v.ID, picGraph);
        l->setObjectName(QStringLiteral("lParName_%1").arg(i));
        colourLabel(l, colour(0), colour(cData03report::ColorIndex(v.Color)));
        l->adjustSize();
        // A top of 35 on a graph area 560 high sits at 35 / 70 × 560 = 280 pixels.
        l->move(0, px(mLabelTop[std::size_t(i)] / 70.0 * picGraph->height()));
        l->show();
        lParName.push_back(l);
    }
}

// ---------------------------------------------------------------------------
// Filling

void fData03report::InitData(int16_t LMode, int32_t first, int32_t last, double rate)
{
    mPlayMode = LMode;
    mRate = rate;
    mDrawn = false;
    const int rows = int(gSess.View3.size());
    // Each call replaces the whole list. mRate is captured by reference, so graphs built after
    // loadStoredSample get the stored sample's rate.
    const auto build = [&](std::vector<std::unique_ptr<cData03report>>& list, int16_t mode) {
        list.clear();
        for (int i = 0; i < rows; ++i) {
            auto g = std::make_unique<cData03report>();
            g->Parent = picGraph;
            g->InitViewID(int16_t(i), mode, first, last, mRate);
            list.push_back(std::move(g));
        }
    };
    if (LMode & kPrimary)
        build(mPrimGraphs, kPrimary);
    if (LMode & kStored) {
        loadStoredSample(first);
        // The stored flag is cleared and the typical flag set, so the graphs below draw the matrix
        // just filled.
        mPlayMode = int16_t((mPlayMode & ~kStored) | kTypical);
    }
    if (mPlayMode & kTypical)
        build(mTypGraphs, kTypical);

    SetDrawScale();
    DrawData();
    PrintReport();
}

void fData03report::loadStoredSample(int row)
{
    SampleMatrix& m = mProcess::gCycSum2;
    // Only this sample's curves: a column it lacks reads 0, never another sample's leftovers.
    m.Clear();
    // Row 0 and rows past the descriptor table leave the matrix cleared, and mRate keeps the rate
    // passed in.
    if (row < 1 || row >= int(gSess.Desc.size()))
        return;
    const SampleRec& d = gSess.Desc[std::size_t(row)];
    // The sample's own rate; the shared stroke rate is the live panels'.
    mRate = d.Rate;
    const int points = d.DataCount;
    std::vector<const ColumnRec*> curves;
    // Data column row 0 is skipped. The sample's curves go, in table order, into matrix columns 1
    // onward; column 0 is not written here.
    for (std::size_t r = 1; r < gSess.DataCols.size(); ++r)
        if (gSess.DataCols[r].SampleID == d.SampleID)
            curves.push_back(&gSess.DataCols[r]);
    if (points < 0)
        return;
    m.Redim(points, int(curves.size()));
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const std::vector<double>& v = curves[k]->Values;
        // Rows 0 to points are written, stopping early at the end of a shorter curve.
        for (int i = 0; i <= points && i < int(v.size()); ++i)
            m(i, int(k) + 1) = v[std::size_t(i)];
    }
}

fData03report* fData03report::OpenStoredSample(int row)
{
    auto* r = new fData03report;
    // For a stored sample, first carries the descriptor row. last and rate are unused, since the
    // rate comes from the row.
    r->InitData(kStored, row, 0, 0);
    ShowReport(r);
    return r;
}

fData03report* fData03report::OpenSampleID(const QString& sampleID)
{
    const int row = mGlobData::FindSample(gSess, sampleID, QStringLiteral("TestID"));
    // Row 0 is taken as no sample, like a failed lookup.
    if (row < 1)
        return nullptr;
    return OpenStoredSample(row);
}

void fData03report::ShowReport(fData03report* report)
{
    // A main form that takes the report as a child window keeps it. Otherwise it becomes a window
    // of its own that is deleted when closed.
    if (gMainForm && gMainForm->AddChildWindow(report))
        return;
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
}

// ---------------------------------------------------------------------------
// Layout and drawing

void fData03report::SetDrawScale()
{
    if (mPlayMode & kPrimary)
        for (auto& g : mPrimGraphs)
            g->SetScales();
    if (mPlayMode & kTypical) {
        for (std::size_t i = 0; i < mTypGraphs.size(); ++i) {
            cData03report& g = *mTypGraphs[i];
            g.SetScales();
            if (i < lParName.size()) {
                QLabel* l = lParName[i];
                // The label sits at the graph's left edge, Offset label heights below the graph's
                // top.
                l->move(px(g.MinX), px(g.mView.Offset * l->height() + g.MinY));
            }
        }
    } else {
        // Without typical graphs the labels keep the places of the load, in the area's present height.
        for (std::size_t i = 0; i < lParName.size(); ++i)
            lParName[i]->move(0, px(mLabelTop[i] / 70.0 * picGraph->height()));
    }
}

void fData03report::DrawData()
{
    // The canvas keeps what was drawn and the curves never change: only a
    // cleared canvas needs them again. So the redraw after every sample
    // received costs nothing, however many samples a primary graph holds.
    if (mDrawn)
        return;
    if (mPlayMode & kTypical)
        DrawNorm();
    if (mPlayMode & kPrimary)
        DrawPlot();
    mDrawn = true;
}

void fData03report::DrawNorm()
{
    for (auto& g : mTypGraphs)
        g->DrawNorm();
}

void fData03report::DrawPlot()
{
    for (auto& g : mPrimGraphs)
        g->DrawDot();
}

void fData03report::PrintReport()
{
    int made = 0;
    for (auto& g : mTypGraphs) {
        QStringList ids;
        std::vector<double> vals;
        // A row that asks for no function adds no line.
        if (!g->GetFuncs(ids, vals))
            continue;
        for (qsizetype j = 0; j < ids.size(); ++j) {
            const int b = made + int(j);
            while (int(txtR1.size()) <= b) {
                auto* l = new QLabel(picTable);
                l->setObjectName(QStringLiteral("txtR1_%1").arg(txtR1.size()));
                l->setFont(txtR1[0]->font());
                txtR1.push_back(l);
            }
            QLabel* l = txtR1[std::size_t(b)];
            l->setText(ids[j] + mGlobFunc::FormatAuto(vals[std::size_t(j)]));
            l->adjustSize();
            l->setGeometry(txtR1[0]->x(), txtR1[0]->y() + b * kLineH, l->width(), kLineH);
            l->show();
        }
        made += int(ids.size());
    }
}

void fData03report::Form_Resize()
{
    const int top = innerTop();
    // The height is kept at 1 or more, so a window no taller than its menu still gives the graph
    // area a height.
    const int w = width(), h = std::max(height() - top, 1);
    menuBar->setGeometry(0, 0, w, top);
    const bool table = mnuReportIsTable->isChecked();
    // At a width of 900 with "Table" checked, the table takes 225 pixels and the graph area 675.
    const int tableW = table ? w / 4 : 0;
    picTable->setGeometry(0, top, tableW, table ? h : 0);
    picTable->setVisible(table);
    picGraph->setGeometry(tableW, top, std::max(w - tableW, 1), h);
    // A resize leaves stale pixels, so the canvas is cleared and mDrawn reset, letting DrawData
    // paint the curves again.
    picGraph->Cls();
    mDrawn = false;
    SetDrawScale();
    DrawData();
}

// trigger() toggles the check mark and emits triggered, which the constructor connected to
// Form_Resize.
void fData03report::mnuReportIsTable_Click() { mnuReportIsTable->trigger(); }

void fData03report::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fData03report::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the report; any other key goes to QWidget's default handling.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
