// Every window opens at a size that shows all its controls, with captions
// that fit, in both languages of the tool bar; Cascade keeps each window at
// its own size; numbers wider than their boxes show from their start.
// KESTANE_SCREENSHOTS names a folder for pictures of each window as opened.
#include "acquisition/fADCsetup.h"
#include "acquisition/fCheckChans.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/fPMI.h"
#include "acquisition/fTrackChans.h"
#include "analysis/dSamples.h"
#include "analysis/fData02view.h"
#include "analysis/fData03report.h"
#include "app/fOpts.h"
#include "app/frmAbout.h"
#include "app/frmMain.h"
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "platform/NumBox.h"
#include "playback/fData04play.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/WindowFit.h"
#include "tables/fAthleteInp.h"
#include "tables/fSession.h"
#include "tables/fSwap.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Boxes for free text and file paths: the end of a path names its file, so
// these keep the usual text box. Every other box holds a number or a short
// name and shows it from its start.
const QSet<QString> kTextBoxes = {QStringLiteral("txtSend"), QStringLiteral("txtBkPicFN"),
                                  QStringLiteral("txtGeneral_4"), QStringLiteral("txtModelsFN")};

// The boxes of a window that are not NumBoxes and not free text either.
QStringList plainBoxes(const QWidget* w)
{
    QStringList out;
    for (const QLineEdit* box : w->findChildren<QLineEdit*>()) {
        // The editor inside a spin box or combo box belongs to it.
        if (qobject_cast<const QAbstractSpinBox*>(box->parentWidget()) ||
            qobject_cast<const QComboBox*>(box->parentWidget()))
            continue;
        if (!qobject_cast<const NumBox*>(box) && !kTextBoxes.contains(box->objectName()))
            out << box->objectName();
    }
    return out;
}

QString shotFolder()
{
    return qEnvironmentVariable("KESTANE_SCREENSHOTS");
}

void shoot(QWidget* w, const QString& name)
{
    const QString dir = shotFolder();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
}

// One problem a line, empty when there is none.
std::string joined(const QStringList& problems)
{
    return problems.join(u'\n').toStdString();
}

class WindowFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows that open the link find the test's terminal, not a real port.
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Fit"), 61, 2, 8);
        main = std::make_unique<frmMain>();
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override { main.reset(); }

    // Opens a window as the main window's commands do and lets it settle.
    QMdiSubWindow* open(QWidget* w)
    {
        QMdiSubWindow* sub = main->AddChild(w);
        QApplication::processEvents();
        return sub;
    }

    UnitLink::PtyUnit pty;
    std::unique_ptr<frmMain> main;
};

struct ChildCase {
    const char* name;
    std::function<QWidget*()> make;
};

} // namespace

TEST_F(WindowFitTest, EveryChildWindowOpensShowingAllItsControls)
{
    const std::vector<ChildCase> cases = {
        {"fCheckChans", [] { return new fCheckChans; }},
        {"fTrackChans", [] { return new fTrackChans; }},
        {"fDoCalibr", [] { return new fDoCalibr; }},
        {"fDoReZero", [] {
             auto* w = new fDoReZero;
             w->setCalibrator(false);
             return w;
         }},
        {"fDoReZero_calibrator", [] {
             auto* w = new fDoReZero;
             w->setCalibrator(true);
             w->setWindowTitle(QStringLiteral("Setting Calibrator"));
             return w;
         }},
        {"fADCsetup", [] { return new fADCsetup; }},
        {"fPMI", [] { return new fPMI; }},
        {"fOpts", [] { return fOpts::Default(); }},
        {"fSession_new", [] {
             auto* w = new fSession;
             w->InitMode(0);
             return w;
         }},
        {"fSession_saveAs", [] {
             auto* w = new fSession;
             w->InitMode(1);
             return w;
         }},
        {"fSession_change", [] {
             auto* w = new fSession;
             w->InitMode(2);
             return w;
         }},
        {"fAthleteInp", [] { return new fAthleteInp; }},
        {"fSwap", [] { return new fSwap; }},
        {"fData02view", [] { return new fData02view; }},
        {"fData03report", [] { return new fData03report; }},
        {"fData01real", [] {
             auto* w = new fData01real;
             w->InitMode(1, QString());
             return w;
         }},
        {"fData01Coach", [] { return new fData01Coach; }},
        {"fData01Catch", [] {
             auto* w = new fData01Catch;
             w->InitMode(1, QString());
             return w;
         }},
        {"fData01Catch_russian", [] {
             gLanguage = 1; // the panel's captions follow it, as the main tool bar's do
             auto* w = new fData01Catch;
             w->InitMode(1, QString());
             return w;
         }},
        {"fData04play", [] { return new fData04play; }},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.make();
        QMdiSubWindow* sub = open(w);
        EXPECT_TRUE(main->mdiArea->viewport()->rect().contains(sub->geometry()))
            << "the window opens beyond the client area";
        EXPECT_EQ(joined(WindowFit::ProblemsOnEveryTab(sub)), "");
        EXPECT_EQ(joined(plainBoxes(w)), "") << "boxes that may show the tail of a number";
        shoot(sub, QString::fromLatin1(c.name));
        sub->close();
        QApplication::processEvents();
    }
}

TEST_F(WindowFitTest, DialogsShowAllTheirControls)
{
    {
        dSamples dlg;
        dlg.show();
        QApplication::processEvents();
        EXPECT_EQ(joined(WindowFit::Problems(&dlg)), "");
        shoot(&dlg, QStringLiteral("dSamples"));
    }
    {
        frmAbout* about = frmAbout::Default(main.get());
        about->show();
        QApplication::processEvents();
        EXPECT_EQ(joined(WindowFit::Problems(about)), "");
        shoot(about, QStringLiteral("frmAbout"));
        delete about;
    }
}

TEST_F(WindowFitTest, ToolBarCaptionsFitInBothLanguages)
{
    WindowFit::Wrapping wrapping;
    for (QPushButton* b : main->cmdToolBar)
        wrapping.insert(b);
    for (int16_t language : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(language);
        main->SetToolBarLanguage(language);
        QApplication::processEvents();
        EXPECT_EQ(joined(WindowFit::Problems(main.get(), wrapping)), "");
        // A caption in a smaller size than designed would not fit a size larger.
        for (QPushButton* b : main->cmdToolBar) {
            const QFont kept = b->font();
            if (b->isHidden() || kept.pointSize() >= (b == main->cmdToolBar[4] ? 16 : 12))
                continue;
            QFont larger = kept;
            larger.setPointSize(kept.pointSize() + 1);
            b->setFont(larger);
            EXPECT_NE(joined(WindowFit::Problems(main->tbToolBar, wrapping)), "") << b->text().toStdString();
            b->setFont(kept);
        }
        shoot(main.get(), QStringLiteral("frmMain_language%1").arg(language));
    }
}

TEST_F(WindowFitTest, CalibrationAndReZeroingShowWholeWhenTiledBesideTheIndicator)
{
    struct Command {
        const char* name;
        void (frmMain::*run)();
    } commands[] = {
        {"DoCalibration", &frmMain::mnuCalibrDo_Click},
        {"ReZeroChannels", &frmMain::mnuCalibrReZero_Click},
        {"SetCalibrator", &frmMain::mnuCalibrZeroCal_Click},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        (main.get()->*c.run)();
        QApplication::processEvents();
        const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(subs.size(), 2);
        // The indicator gives up the room the window at work needs.
        EXPECT_EQ(joined(WindowFit::Problems(subs[1])), "");
        EXPECT_EQ(subs[0]->geometry().right() + 1, subs[1]->x());
        EXPECT_EQ(subs[1]->geometry().right(), main->mdiArea->viewport()->rect().right());
        shoot(main.get(), QStringLiteral("tiled_") + QString::fromLatin1(c.name));
        for (QMdiSubWindow* s : subs)
            s->close();
        QApplication::processEvents();
    }
}

TEST_F(WindowFitTest, CascadeKeepsEveryWindowAtItsOwnSize)
{
    main->mnuCalibrCheck_Click(); // an indicator and a trace window
    open(new fDoCalibr);
    auto* rezero = new fDoReZero;
    rezero->setCalibrator(false);
    open(rezero);
    main->Arrange(1); // squeezed into bands first
    main->mnuWindowCascade->trigger();
    QApplication::processEvents();
    const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 4);
    for (QMdiSubWindow* s : subs) {
        SCOPED_TRACE(s->windowTitle().toStdString());
        // No window is down to its title bar: each has at least what it needs.
        EXPECT_GE(s->width(), s->minimumSizeHint().width());
        EXPECT_GE(s->height(), s->minimumSizeHint().height());
        EXPECT_GT(s->widget()->height(), 100);
    }
    // The windows at work show whole.
    EXPECT_EQ(joined(WindowFit::Problems(subs[2])), "");
    EXPECT_EQ(joined(WindowFit::Problems(subs[3])), "");
    // Each caption shows below the one before.
    const auto stack = main->mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (qsizetype i = 1; i < stack.size(); ++i)
        EXPECT_GT(stack[i]->y(), stack[i - 1]->y()) << i;
    shoot(main.get(), QStringLiteral("cascade"));

    // Cascading again moves nothing.
    std::vector<QRect> before;
    for (QMdiSubWindow* s : subs)
        before.push_back(s->geometry());
    main->Arrange(0);
    for (qsizetype i = 0; i < subs.size(); ++i)
        EXPECT_EQ(subs[i]->geometry(), before[size_t(i)]) << i;
}

TEST_F(WindowFitTest, NumbersWiderThanTheirBoxesShowFromTheirStart)
{
    // Every box of the calibration and re-zeroing windows that holds a number.
    auto* calibr = new fDoCalibr;
    open(calibr);
    for (QLineEdit* box : calibr->TBoxArr)
        EXPECT_NE(qobject_cast<NumBox*>(box), nullptr) << box->objectName().toStdString();
    for (QLineEdit* box : {calibr->txtArrMin, calibr->txtArrMax, calibr->txtLinMin, calibr->txtLinMax})
        EXPECT_NE(qobject_cast<NumBox*>(box), nullptr) << box->objectName().toStdString();
    calibr->TBoxArr[8]->setText(QStringLiteral("-123456.789012345")); // "Calculated Maximal"
    EXPECT_EQ(calibr->TBoxArr[8]->cursorPosition(), 0);

    gSess.Calibr.resize(3);
    gSess.Calibr[2].Chan = 2;
    gSess.Calibr[2].ParamID = QStringLiteral("H1");
    gSess.Calibr[2].Q1 = 2;
    auto* rezero = new fDoReZero;
    rezero->setCalibrator(false);
    open(rezero);
    rezero->opParGr[2]->click();
    ASSERT_EQ(rezero->mRowCount, 1);
    rezero->StartData();
    mComFast::gRawRow[2] = 10330;
    rezero->DrawData();
    rezero->ReZero();
    EXPECT_EQ(rezero->txtNewQ0[0]->text(), QStringLiteral("-20660.0000"));
    for (QLabel* field : {rezero->LogVals[0], rezero->PhysVals[0], rezero->txtOldQ0[0], rezero->txtNewQ0[0],
                          rezero->txtLZero[0]})
        EXPECT_NE(qobject_cast<NumLabel*>(field), nullptr) << field->objectName().toStdString();
    for (QLineEdit* box : {rezero->txtChans[0], rezero->txtQ1[0]}) {
        EXPECT_NE(qobject_cast<NumBox*>(box), nullptr) << box->objectName().toStdString();
        EXPECT_EQ(box->cursorPosition(), 0);
    }
    shoot(rezero->parentWidget(), QStringLiteral("rezero_long_numbers"));
}

// The data player beside a film may be narrower than its controls in one row:
// at its least width it shows them in two, every one whole, and in one again
// once it is wide enough.
TEST_F(WindowFitTest, TheDataPlayerShowsAllItsControlsAtItsLeastWidth)
{
    auto* player = new fData04play;
    QMdiSubWindow* sub = open(player);
    const int oneRow = player->picControl->height();
    EXPECT_EQ(joined(WindowFit::Problems(sub)), "");
    sub->resize(sub->minimumSizeHint().width(), sub->height());
    QApplication::processEvents();
    EXPECT_LT(sub->width(), 600);
    EXPECT_GT(player->picControl->height(), oneRow);
    EXPECT_GT(player->txtCycle[0]->y() + player->txtCycle[0]->parentWidget()->y(), player->cmdPlay[0]->y());
    EXPECT_EQ(joined(WindowFit::Problems(sub)), "");
    EXPECT_EQ(player->picControl->geometry().bottom(), player->height() - 1);
    shoot(sub, QStringLiteral("fData04play_narrow"));
    sub->resize(sub->sizeHint());
    QApplication::processEvents();
    EXPECT_EQ(player->picControl->height(), oneRow);
    EXPECT_EQ(joined(WindowFit::Problems(sub)), "");
}
