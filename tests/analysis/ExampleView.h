// The example session's rowing opened in a data view, for the tests that
// compare a log with the same rowing from a unit whose clock ran on: the
// example written at 25 or 100 Hz into a folder of its own and made the
// current session, a main window shown, and the view driven as a user does.
#pragma once

#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class ExampleView {
protected:
    // The example at `hz` in a scratch folder named `name`, as the current session, and the main window.
    void OpenExample(int hz, const QString& name)
    {
        unit.Hz = hz;
        folder = TestEnv::ScratchFolder() + u'/' + name;
        ASSERT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + ExampleRecording::SessionName(unit) + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        for (int i = 0; i <= 8; ++i)
            gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
    }

    fData02view* open(const QString& path, int16_t mode)
    {
        main->OpenDataView(path, mode, QString());
        QApplication::processEvents();
        return qobject_cast<fData02view*>(main->mdiArea->activeSubWindow()->widget());
    }
    // Start mark on the first sample, stop mark on the last, clicked on the plot.
    static void markAll(fData02view* v)
    {
        gXScale = 1;
        v->SetUpPoly();
        const auto click = [v](int32_t s) {
            v->mViewStart = std::max(s - 10, 0);
            v->PicB_MouseUp(v->mGeom.LeftMargin + (s - v->mViewStart + 0.5) * v->mGeom.XStep);
        };
        click(0);
        v->CmdArr[8]->click();
        click(v->mData.LastSample());
        v->CmdArr[9]->click();
    }
    // The twelve boxes under the plot, as shown.
    static QStringList boxes(const fData02view* v)
    {
        QStringList out;
        for (int i = 1; i <= 12; ++i)
            out << v->txtSel[std::size_t(i)]->text();
        return out;
    }

    ExampleRecording::Unit unit;
    QString folder;
    std::unique_ptr<frmMain> main;
};
