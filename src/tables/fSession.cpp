#include "tables/fSession.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mRefTable.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "platform/ProgramFolder.h"
#include "tables/DialogKeys.h"
#include "tables/OptionButtons.h"
#include "tables/mSessFiles.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const kParCaptions[7] = {"Air Temperature", "Water Temperature", "Test Distance (m)", "Boat Make",
                                     "Boat Mass (kg)", "Boat Height from water (mm)", "Boat Length (m)"};

QLineEdit* makeBox(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* box = new NumBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLabel* makeCaption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}


} // namespace

fSession::fSession(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fSession"));
    setWindowTitle(QStringLiteral("Test Session Info"));

    // Mode 0 shows these texts; modes 1 and 2 load the session over them.
    txtDate = makeBox(this, QStringLiteral("txtDate"), QStringLiteral("Date"));
    txtSessNum = makeBox(this, QStringLiteral("txtSessNum"), QStringLiteral("Sess.Num"));
    txtPlace = makeBox(this, QStringLiteral("txtPlace"), QStringLiteral("Place "));
    txtCoach = makeBox(this, QStringLiteral("txtCoach"), QStringLiteral("Coach Name"));
    txtComment = makeBox(this, QStringLiteral("txtComment"), QStringLiteral("Comment"));
    // The base folder is where new session folders go, whatever the mode.
    DirLtxt = makeBox(this, QStringLiteral("DirLtxt"), gBaseFolder);
    for (size_t k = 0; k < txtPars.size(); ++k)
        txtPars[k] = makeBox(this, QStringLiteral("txtPars_%1").arg(k));

    using OptionButtons::MakeGroup;
    fraSex = MakeGroup(this, QStringLiteral("Athlet's Gender"), QStringLiteral("fraSex"), QStringLiteral("optSex"),
                       optSex, {{0, "Male"}, {1, "Female"}});
    fraWeight = MakeGroup(this, QStringLiteral("Category"), QStringLiteral("fraWeight"), QStringLiteral("optWeight"),
                          optWeight, {{0, "HeavyWeight"}, {1, "LightWeight"}, {2, "Adaptive"}});
    fraBoatType = MakeGroup(this, QStringLiteral("Boat Type"), QStringLiteral("fraBoatType"),
                            QStringLiteral("optBoatType"), optBoatType,
                            {{0, "1x"}, {1, "2-"}, {2, "2x"}, {3, "4-"}, {4, "4x"}, {5, "8+"}, {6, "2+"}, {7, "4+"},
                             {8, "Erg"}},
                            3);
    fraAge = MakeGroup(this, QStringLiteral("Age Group"), QStringLiteral("fraAge"), QStringLiteral("optAge"), optAge,
                       {{0, "Senior A"}, {1, "Senior B"}, {2, "Junior"}, {3, "Masters"}});

    auto makeButton = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    cmdBrowse = makeButton(QStringLiteral("Browse"), QStringLiteral("cmdBrowse"));
    cmdApply = makeButton(QStringLiteral("&Apply"), QStringLiteral("cmdApply"));
    cmdOK = makeButton(QStringLiteral("O&K"), QStringLiteral("cmdOK"));
    cmdCancel = makeButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"));
    connect(cmdBrowse, &QPushButton::clicked, this, &fSession::cmdBrowse_Click);
    connect(cmdApply, &QPushButton::clicked, this, &fSession::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &fSession::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fSession::cmdCancel_Click);

    // Left: the session's own boxes; right: the conditions and the boat.
    auto* info = new QGridLayout;
    const std::pair<const char*, QLineEdit*> infoRows[] = {
        {"Date (d/m/y)", txtDate}, {"Session Number", txtSessNum}, {"Place", txtPlace}, {"Coach Name", txtCoach}};
    int row = 0;
    for (const auto& [caption, box] : infoRows) {
        info->addWidget(makeCaption(this, QString::fromUtf8(caption), box), row, 0);
        info->addWidget(box, row++, 1);
    }
    info->setRowStretch(row, 1);

    auto* pars = new QGridLayout;
    for (size_t k = 0; k < txtPars.size(); ++k) {
        pars->addWidget(makeCaption(this, QString::fromUtf8(kParCaptions[k]), txtPars[k]), int(k), 0);
        pars->addWidget(txtPars[k], int(k), 1);
    }

    auto* top = new QHBoxLayout;
    top->addLayout(info, 1);
    top->addSpacing(16);
    top->addLayout(pars, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(fraSex);
    groups->addWidget(fraWeight);
    groups->addWidget(fraAge);
    groups->addWidget(fraBoatType, 1);

    auto* bottom = new QGridLayout;
    bottom->addWidget(makeCaption(this, QStringLiteral("Comment"), txtComment), 0, 0);
    bottom->addWidget(txtComment, 0, 1, 1, 2);
    bottom->addWidget(makeCaption(this, QStringLiteral("Base Data Directory:"), DirLtxt), 1, 0);
    bottom->addWidget(DirLtxt, 1, 1);
    bottom->addWidget(cmdBrowse, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(groups);
    all->addLayout(bottom);
    all->addLayout(buttons);
}

void fSession::InitMode(int16_t LMode)
{
    fMode = LMode;
    switch (LMode) {
    case 0:
        setWindowTitle(QStringLiteral("A NEW blank data file will be created"));
        break;
    case 1:
        setWindowTitle(QStringLiteral("Current setup will be SAVED AS a new data file (samples discarded)"));
        LoadSession();
        break;
    case 2:
        setWindowTitle(QStringLiteral("Changing the current session data (samples preserved)"));
        LoadSession();
        txtDate->setEnabled(false);
        txtSessNum->setEnabled(false);
        // The keyboard would otherwise go to the disabled date box, that is to
        // nowhere, and Esc and Enter would do nothing until a click.
        txtPlace->setFocus();
        break;
    default:
        break;
    }
}

void fSession::LoadSession()
{
    const SessInfoRec& s = gSess.Sess;
    // A new file is dated today; the current session keeps the date it has.
    const QDate date = fMode == 2 ? s.SessDate : QDate::currentDate();
    txtDate->setText(NumText::FormatDate(date, QStringLiteral("dd/mm/yyyy")));
    txtSessNum->setText(s.SessNum);
    txtPlace->setText(s.Place);
    txtCoach->setText(s.Coach);
    OptionButtons::Select(optSex, OptionButtons::IndexOf(kSexCodes, s.Gender));
    OptionButtons::Select(optWeight, OptionButtons::IndexOf(kWeightCodes, s.Category));
    OptionButtons::Select(optBoatType, OptionButtons::IndexOf(kBoatCodes, s.BoatType));
    OptionButtons::Select(optAge, OptionButtons::IndexOf(kAgeCodes, s.AgeGroup));
    txtPars[0]->setText(NumText::Format(s.AirTemp, QStringLiteral("0.0")));
    txtPars[1]->setText(NumText::Format(s.WaterTemp, QStringLiteral("0.0")));
    txtPars[2]->setText(NumText::Format(s.TestDistance, QStringLiteral("0")));
    txtPars[3]->setText(s.BoatMake);
    txtPars[4]->setText(NumText::Format(s.BoatMass, QStringLiteral("0.000")));
    txtPars[5]->setText(NumText::Format(s.BoatHeight, QStringLiteral("0")));
    txtPars[6]->setText(NumText::Format(s.BoatLength, QStringLiteral("0.0")));
    txtComment->setText(s.Comment);
    DirLtxt->setText(gBaseFolder);
}

bool fSession::SaveSession(SessInfoRec& s) const
{
    // The current session keeps its date and number: their boxes are disabled.
    if (fMode != 2) {
        const auto date = NumText::ParseDate(txtDate->text());
        if (!date) {
            mSessFiles::Refuse(mSessFiles::NotADateText(QStringLiteral("session date"), txtDate->text()));
            return false;
        }
        // The number becomes part of the session's folder and file names.
        if (!mSessFiles::UsableInFileName(txtSessNum->text())) {
            mSessFiles::Refuse(mSessFiles::NotUsableText(QStringLiteral("session number"), txtSessNum->text()));
            return false;
        }
        s.SessDate = *date;
        s.SessNum = txtSessNum->text();
    }
    std::array<float, 7> nums{};
    for (size_t k = 0; k < txtPars.size(); ++k) {
        if (k == 3) // "Boat Make" is a text
            continue;
        const auto v = mSessFiles::BoxNumber(txtPars[k]->text(), QString::fromUtf8(kParCaptions[k]));
        if (!v)
            return false;
        nums[k] = float(*v);
    }
    s.Place = txtPlace->text();
    s.Coach = txtCoach->text();
    OptionButtons::StoreCode(optSex, kSexCodes, s.Gender);
    OptionButtons::StoreCode(optWeight, kWeightCodes, s.Category);
    OptionButtons::StoreCode(optBoatType, kBoatCodes, s.BoatType);
    OptionButtons::StoreCode(optAge, kAgeCodes, s.AgeGroup);
    s.AirTemp = nums[0];
    s.WaterTemp = nums[1];
    s.TestDistance = nums[2];
    s.BoatMake = txtPars[3]->text();
    s.BoatMass = nums[4];
    s.BoatHeight = nums[5];
    s.BoatLength = nums[6];
    s.Comment = txtComment->text();
    s.SessName = mSessFiles::SessionName(s.SessDate, s.SessNum, s.Gender, s.Category, s.BoatType);
    return true;
}

fSession::ApplyResult fSession::Apply()
{
    switch (fMode) {
    case 0: return applyNewFile(false);
    case 1: return applyNewFile(true);
    case 2: return applyCurrent();
    default: return ApplyResult::Nothing;
    }
}

// Modes 0 and 1: a new folder and file named after the session.
fSession::ApplyResult fSession::applyNewFile(bool keepSetup)
{
    SessionRec rec = gSess;
    if (!keepSetup) {
        rec.Calibr.assign(1, ChannelRec{});
        rec.Crew.assign(1, CrewRec{});
    }
    if (!SaveSession(rec.Sess))
        return ApplyResult::Refused;
    const QString base = DirLtxt->text().trimmed();
    if (base.isEmpty()) {
        mSessFiles::Refuse(QStringLiteral("The base data folder is empty: choose one with Browse."));
        return ApplyResult::Refused;
    }
    // Relative, it would be taken from wherever the program was started, and the current
    // file named by it would not be found after a start from anywhere else.
    if (QDir::isRelativePath(base)) {
        mSessFiles::Refuse(QStringLiteral("The base data folder \"") + base
                           + QStringLiteral("\" is not a full path: type it from \"/\" or choose one with Browse."));
        return ApplyResult::Refused;
    }
    // The recording that runs belongs to the session it replaces: it goes on unless the user stops it.
    if (!mSessFiles::MayEndRecording(RecordingStops))
        return ApplyResult::Declined;

    // The reference tables of the set-up come from the session folder it was read from.
    std::vector<RefTableRec> tables;
    int16_t tableCount = 0;
    if (keepSetup) {
        const std::vector<ChannelRec> calibr = gSess.Calibr;
        const std::vector<RefTableRec> inUse = gRefTable;
        const int16_t countInUse = gRefTableCnt;
        mRefTable::LoadRefTables();
        // Loading hands out the slots and names again: the new record takes them,
        // the running session keeps its own until the new file is written.
        rec.Calibr = gSess.Calibr;
        tables = gRefTable;
        tableCount = gRefTableCnt;
        gSess.Calibr = calibr;
        gRefTable = inUse;
        gRefTableCnt = countInUse;
    }
    rec.Main.SampleCount = 0;

    const mSessFiles::CurrentFiles before = mSessFiles::CurrentFiles::Take();
    if (!mGlobFunc::CreateSession(base, rec.Sess.SessName))
        return ApplyResult::Declined;
    if (!mSessFiles::WriteNewSessionFile(gCurrentFile, rec)) {
        before.Restore();
        return ApplyResult::Failed;
    }
    // The new session is made: the recording ends whole, before the panels take the new tables.
    mBinIO::EndRecording(RecordingStops);

    mSessFiles::DiscardSamples(rec);
    gSess = std::move(rec);
    if (keepSetup) {
        gRefTable = std::move(tables);
        gRefTableCnt = tableCount;
        mRefTable::SaveRefTables();
        // Loaded from their files the tables are unshifted; shifted again from
        // the copies just written, they read as they did before the save.
        for (size_t r = 1; r < gSess.Calibr.size(); ++r) {
            const int16_t slot = NumText::ToInt16(gSess.Calibr[r].Threshold);
            if (gSess.Calibr[r].ProcMode == 4 && slot >= 1 && size_t(slot) < gRefTable.size()
                && gRefTable[size_t(slot)].Loaded)
                mRefTable::ReZeroRefChannel(int16_t(r));
        }
    }
    // The open panels take the new session's tables.
    mGlobData::TablesChanged();
    return ApplyResult::Written;
}

// Mode 2: the current file rewritten with everything in it.
fSession::ApplyResult fSession::applyCurrent()
{
    if (!mGlobData::RequireSession())
        return ApplyResult::Refused;
    SessionRec rec = gSess;
    if (!SaveSession(rec.Sess))
        return ApplyResult::Refused;
    if (!mTextIO::WriteSessionFile(gCurrentFile, rec, QStringLiteral("Any")))
        return ApplyResult::Failed;
    gSess = std::move(rec);
    // The coach's panel lays out the boat type's oars.
    mGlobData::TablesChanged();
    return ApplyResult::Written;
}

void fSession::cmdApply_Click()
{
    Apply();
}

void fSession::cmdOK_Click()
{
    // Input the dialog refused, or a file that could not be written, keeps the
    // dialog open with what was typed; otherwise OK closes it.
    const ApplyResult r = Apply();
    if (r != ApplyResult::Refused && r != ApplyResult::Failed)
        close();
}

void fSession::cmdCancel_Click()
{
    close();
}

void fSession::cmdBrowse_Click()
{
    const QString start = gBaseFolder.isEmpty() ? ProgramFolder::Path() : gBaseFolder;
    const QString chosen = Dialogs::OpenFile(QStringLiteral("Data folder (select any file in it)"),
                                             QStringLiteral("All Files (*.*)"), start);
    // A cancelled choice keeps the folder the box holds.
    if (!chosen.isEmpty())
        DirLtxt->setText(mGlobFunc::GetFolder(chosen));
}

void fSession::keyPressEvent(QKeyEvent* event)
{
    if (!HandleDialogKeys(event, [this] { cmdOK_Click(); }, [this] { cmdCancel_Click(); }))
        QWidget::keyPressEvent(event);
}
