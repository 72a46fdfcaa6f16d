/*
 * Runs the dialog that starts a new session file for an athlete. The constructor builds nine text
 * boxes, four option groups and a folder tree; Form_Load fills them from the saved session
 * counter, Crew[1] of gSess and the session's codes. The tree fills lazily: SetFolder opens the
 * path to gBaseFolder level by level, and fillFolderItem reads a folder's subfolders only on its
 * first expansion. OK runs createFile, which checks every box against a copy of gSess and replaces
 * gSess, the session globals and the counter only after the file is written. The window's place is
 * read on its first show and saved in twips on close.
 */
#include "tables/fAthleteInp.h"

#include "acquisition/mBinIO.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/FramePlace.h"
#include "platform/NumBox.h"
#include "platform/NumText.h"
#include "tables/DialogKeys.h"
#include "tables/OptionButtons.h"
#include "tables/mSessFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Indexes Text1 and kCaptions alike; the order here must match the captions.
enum Box { kDate, kCounter, kName, kID, kClub, kBirth, kStart, kHeight, kWeight };
const char* const kCaptions[9] = {"Date",       "Counter",      "Name",        "ID",         "Club",
                                  "Birth Date", "Rowing Start", "Height (sm)", "Weight (kg)"};

// Place and size of a first opening, in twips.
constexpr SettingsKeys::WindowPlace kDefaultPlace{0, 0, 11200, 7300};
// kPathRole holds an item's full path; kFilledRole marks items whose subfolders have been read.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

int toPixels(double twips, double dpi)
{
    // Rounded to the nearest pixel: 11200 twips at 96 dpi give 746.67, so 747.
    return int(std::lround(twips * dpi / 1440.0));
}

float toTwips(int pixels, double dpi)
{
    // Not rounded back, so a round trip can drift: 747 pixels at 96 dpi give 11205 twips.
    return float(pixels * 1440.0 / dpi);
}

QString slashed(QString path)
{
    // Backslashes become slashes so that SetFolder can split a stored folder on '/'.
    path.replace(u'\\', u'/');
    return path;
}


} // namespace

fAthleteInp::fAthleteInp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fAthleteInp"));
    setWindowTitle(QStringLiteral("Personal Data of the Athlete"));

    auto* boxes = new QGridLayout;
    for (size_t k = 0; k < Text1.size(); ++k) {
        Text1[k] = new NumBox(this);
        Text1[k]->setObjectName(QStringLiteral("Text1_%1").arg(k));
        // Lets eventFilter see each box gain focus and select its text.
        Text1[k]->installEventFilter(this);
        auto* caption = new QLabel(QString::fromUtf8(kCaptions[k]), this);
        caption->setBuddy(Text1[k]);
        boxes->addWidget(caption, int(k), 0);
        boxes->addWidget(Text1[k], int(k), 1);
    }

    using OptionButtons::MakeGroup;
    fraGender = MakeGroup(this, QStringLiteral("Gender"), QStringLiteral("fraGender"), QStringLiteral("opGender"),
                          opGender, {{0, "Male"}, {1, "Female"}});
    fraWeght = MakeGroup(this, QStringLiteral("Weght Group"), QStringLiteral("fraWeght"), QStringLiteral("opWeght"),
                         opWeght, {{0, "Heavyweight"}, {1, "Lightweight"}});
    // The erg types sit at indices 0 and 4; entries 1 to 3 stay null, which Selected and Select
    // skip, so positions in kBoatCodes must line up with these indices.
    fraBoatType = MakeGroup(this, QStringLiteral("Erg Type"), QStringLiteral("fraBoatType"),
                            QStringLiteral("optBoatType"), optBoatType,
                            {{0, "Static (Concept2, etc.)"}, {4, "Dinamic (like RP3)"}});
    fraAge = MakeGroup(this, QStringLiteral("Age Group"), QStringLiteral("fraAge"), QStringLiteral("optAge"), optAge,
                       {{0, "Senior A"}, {1, "Senior B"}, {2, "Junior"}});

    DirLB = new QTreeWidget(this);
    DirLB->setObjectName(QStringLiteral("DirLB"));
    DirLB->setHeaderHidden(true);
    DirLB->setColumnCount(1);
    DirLB->setMinimumWidth(220);
    // Subfolders are read only when a folder is expanded, not for the whole disk up front.
    connect(DirLB, &QTreeWidget::itemExpanded, this, &fAthleteInp::fillFolderItem);

    cmdOK = new QPushButton(QStringLiteral("O&K"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &fAthleteInp::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fAthleteInp::cmdCancel_Click);

    auto* groups = new QGridLayout;
    groups->addWidget(fraGender, 0, 0);
    groups->addWidget(fraWeght, 0, 1);
    groups->addWidget(fraBoatType, 1, 0);
    groups->addWidget(fraAge, 1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(boxes);
    left->addLayout(groups);
    left->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* right = new QVBoxLayout;
    right->addWidget(DirLB, 1);
    right->addLayout(buttons);

    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addSpacing(12);
    all->addLayout(right, 1);

    // Run here, so the boxes and the folder tree are filled before the window first shows.
    Form_Load();
}

void fAthleteInp::Form_Load()
{
    // The counter is loaded from the "FileNames" settings before it goes into the Counter box.
    SettingsKeys::Load(QStringLiteral("FileNames"), QStringLiteral("gSessCnt"));
    SetFolder(gBaseFolder);

    // A copy, or an empty record when the crew has fewer than two entries, so every box then
    // starts empty or at zero.
    const CrewRec rower = gSess.Crew.size() > 1 ? gSess.Crew[1] : CrewRec{};
    Text1[kDate]->setText(NumText::FormatDate(QDate::currentDate(), QStringLiteral("dd/mm/yy")));
    Text1[kCounter]->setText(QString::number(gSessCnt));
    Text1[kName]->setText(rower.Name);
    Text1[kID]->setText(rower.RowerID);
    Text1[kClub]->setText(rower.Club);
    // A date never set shows empty, as in the crew editor: "30/12/99" would read as 1999.
    auto shown = [](const QDate& d) {
        return d.isValid() && d != NumText::ZeroDate() ? NumText::FormatDate(d, QStringLiteral("dd/mm/yy"))
                                                       : QString();
    };
    mBirthText = shown(rower.BirthDate);
    mStartText = shown(rower.RowingStartDate);
    Text1[kBirth]->setText(mBirthText);
    Text1[kStart]->setText(mStartText);
    // Height is written with the "000.0" pattern and weight with "00.0".
    Text1[kHeight]->setText(NumText::Format(rower.Height, QStringLiteral("000.0")));
    Text1[kWeight]->setText(NumText::Format(rower.Weight, QStringLiteral("00.0")));
    // A stored code that matches no entry gives -1, which clears the group.
    OptionButtons::Select(opGender, OptionButtons::IndexOf(kSexCodes, rower.Sex));
    OptionButtons::Select(opWeght, OptionButtons::IndexOf(kWeightCodes, rower.WeightGroup));
    // Only "1x" and "4x" name an erg type; an empty code is none of them.
    const QString boat = gSess.Sess.BoatType;
    OptionButtons::Select(optBoatType, boat.isEmpty() ? -1 : OptionButtons::IndexOf(kBoatCodes, boat));
    OptionButtons::Select(optAge, OptionButtons::IndexOf(kAgeCodes, gSess.Sess.AgeGroup));
}

// ---- folder list ----

void fAthleteInp::fillFolderItem(QTreeWidgetItem* item)
{
    // Read once: later expansions do not re-read the disk, so folders made since appear only after
    // SetFolder rebuilds the tree.
    if (!item || item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    // Old children are deleted before the listing, so an item never holds entries twice.
    qDeleteAll(item->takeChildren());
    const QString path = item->data(0, kPathRole).toString();
    const QStringList subs =
        QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subs) {
        auto* child = new QTreeWidgetItem(item, QStringList{name});
        child->setData(0, kPathRole, mSessFiles::JoinPath(path, name));
        // Filled when opened; until then the marker shows whether it holds folders.
        const bool hasSubfolders = QDirIterator(child->data(0, kPathRole).toString(),
                                                QDir::Dirs | QDir::NoDotAndDotDot)
                                       .hasNext();
        child->setChildIndicatorPolicy(hasSubfolders ? QTreeWidgetItem::ShowIndicator
                                                     : QTreeWidgetItem::DontShowIndicator);
    }
    // An empty folder shows no expand marker.
    if (subs.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void fAthleteInp::SetFolder(const QString& folder)
{
    // An empty folder falls back to the home folder; the path is then made absolute and cleaned,
    // and climbs up until it names an existing folder, stopping at "/": "/home/a/missing/x"
    // becomes "/home/a" when that exists.
    QString target = slashed(folder).trimmed();
    if (target.isEmpty())
        target = QDir::homePath();
    target = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    while (!QFileInfo(target).isDir() && target != u"/")
        target = QFileInfo(target).path();

    DirLB->clear();
    auto* item = new QTreeWidgetItem(DirLB, QStringList{QStringLiteral("/")});
    item->setData(0, kPathRole, QStringLiteral("/"));
    // Each part is matched, case-sensitively, among the children of the level above; e.g.
    // "/data/rowing" fills "/", finds "data", fills it and finds "rowing". A part with no match
    // stops the walk at the deepest folder found.
    const QStringList parts = target.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        fillFolderItem(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        if (!next)
            break;
        item = next;
    }
    // The chosen folder shows its subfolders, as a folder list does.
    fillFolderItem(item);
    item->setExpanded(true);
    // The current item is what SelectedFolder returns.
    DirLB->setCurrentItem(item);
    DirLB->scrollToItem(item);
}

QString fAthleteInp::SelectedFolder() const
{
    const QTreeWidgetItem* item = DirLB->currentItem();
    // Empty when no folder is chosen; createFile refuses then.
    return item ? item->data(0, kPathRole).toString() : QString();
}

// ---- OK ----

bool fAthleteInp::CreateDataFile()
{
    // The outcome is kept so that cmdOK_Click can tell the user's No from a refusal or a failed
    // write.
    LastOutcome = createFile();
    return LastOutcome == Outcome::Written;
}

fAthleteInp::Outcome fAthleteInp::createFile()
{
    // Works on a copy: any refusal or failure below leaves gSess as it was.
    SessionRec rec = gSess;
    if (rec.Crew.size() < 2) {
        // A session without a crew gets its athlete as the first rower.
        rec.Crew.resize(2);
        rec.Crew[1].Seat = 1;
    }
    CrewRec& rower = rec.Crew[1];

    const int32_t counter = NumText::ValInt32(Text1[kCounter]->text());
    std::array<double, 9> nums{};
    // Height and weight are read through BoxNumber with their captions; the first unreadable one
    // refuses the input.
    for (const Box k : {kHeight, kWeight}) {
        const auto v = mSessFiles::BoxNumber(Text1[k]->text(), QString::fromUtf8(kCaptions[k]));
        if (!v)
            return Outcome::Refused;
        nums[k] = *v;
    }
    // The session date must parse; there is no fallback to today.
    const auto date = NumText::ParseDate(Text1[kDate]->text());
    if (!date) {
        mSessFiles::Refuse(mSessFiles::NotADateText(QStringLiteral("date"), Text1[kDate]->text()));
        return Outcome::Refused;
    }
    // A date box left as it was keeps the date stored, which its text may not spell in full.
    auto takeDate = [](QLineEdit* box, const QString& shown, const QString& what, QDate& field) {
        const QString text = box->text();
        if (text == shown)
            return true;
        if (text.trimmed().isEmpty()) {
            field = NumText::ZeroDate();
            return true;
        }
        const auto d = NumText::ParseDate(text);
        if (!d) {
            mSessFiles::Refuse(mSessFiles::NotADateText(what, text));
            return false;
        }
        field = *d;
        return true;
    };
    // The rowing start date is checked only once the birth date has passed.
    if (!takeDate(Text1[kBirth], mBirthText, QStringLiteral("birth date"), rower.BirthDate)
        || !takeDate(Text1[kStart], mStartText, QStringLiteral("rowing start date"), rower.RowingStartDate))
        return Outcome::Refused;
    const QString rowerID = Text1[kID]->text();
    // The rower ID becomes part of the file name, so it must be usable in one.
    if (!mSessFiles::UsableInFileName(rowerID)) {
        mSessFiles::Refuse(mSessFiles::NotUsableText(QStringLiteral("rower ID"), rowerID));
        return Outcome::Refused;
    }
    // The folder must still exist on disk, not just be chosen in the list.
    const QString folder = SelectedFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        mSessFiles::Refuse(QStringLiteral("Choose the folder of the new file in the folder list."));
        return Outcome::Refused;
    }

    // Only once every check has passed are the fields written into the copy; a group with nothing
    // checked keeps its stored code.
    rower.Name = Text1[kName]->text();
    rower.RowerID = rowerID;
    rower.Club = Text1[kClub]->text();
    rower.Height = float(nums[kHeight]);
    rower.Weight = float(nums[kWeight]);
    OptionButtons::StoreCode(opGender, kSexCodes, rower.Sex);
    OptionButtons::StoreCode(opWeght, kWeightCodes, rower.WeightGroup);
    rec.Sess.SessDate = *date;
    OptionButtons::StoreCode(optBoatType, kBoatCodes, rec.Sess.BoatType);
    OptionButtons::StoreCode(optAge, kAgeCodes, rec.Sess.AgeGroup);

    // The recording that runs belongs to the session this one replaces: it goes on unless the user stops it.
    if (!mSessFiles::MayEndRecording(RecordingStops))
        return Outcome::Declined;
    // The file is named from the date, counter and rower ID, with ".txt", inside the chosen
    // folder.
    const QString name = mSessFiles::AthleteFileTitle(*date, counter, rowerID);
    const QString path = mSessFiles::JoinPath(folder, name + QStringLiteral(".txt"));
    // Any answer but Yes declines, and the dialog then closes with nothing written.
    if (mGlobFunc::FileExists(path)
        && Dialogs::MsgBox(QStringLiteral("The current session already exists! Do you want to rewrite data?"),
                           Dialogs::Buttons::YesNo, QStringLiteral("Warning!"))
               != Dialogs::Answer::Yes)
        return Outcome::Declined;

    // The new session takes the file's title as its name and starts with no samples.
    rec.Sess.SessName = name;
    rec.Main.SampleCount = 0;
    // A failed write keeps the dialog open; gSess is unchanged and the recording still runs.
    if (!mSessFiles::WriteNewSessionFile(path, rec))
        return Outcome::Failed;
    // The new session is made: the recording ends whole, before the panels take the new tables.
    mBinIO::EndRecording(RecordingStops);

    // Samples are discarded from the copy before it replaces gSess, and TablesChanged then tells
    // the panels.
    mSessFiles::DiscardSamples(rec);
    gSess = std::move(rec);
    mGlobData::TablesChanged();
    gBaseFolder = folder;
    gSessionName = name;
    gSessionFolder = mSessFiles::JoinPath(folder, QString());
    gCurrentFile = path;
    SetStatusPanel(1, name);
    // The largest counter cannot grow further: it stays.
    gSessCnt = counter < std::numeric_limits<int32_t>::max() ? counter + 1 : counter;
    SettingsKeys::Save(QStringLiteral("FileNames"), QStringLiteral("gSessCnt"));
    return Outcome::Written;
}

void fAthleteInp::cmdOK_Click()
{
    // Input the dialog refused, or a file that could not be written, keeps the
    // dialog open with what was typed; a written file or the user's No closes it.
    if (CreateDataFile() || LastOutcome == Outcome::Declined)
        close();
}

void fAthleteInp::cmdCancel_Click()
{
    close();
}

void fAthleteInp::keyPressEvent(QKeyEvent* event)
{
    // Keys other than Enter and Esc go on to the widget's normal handling.
    if (!HandleDialogKeys(event, [this] { cmdOK_Click(); }, [this] { cmdCancel_Click(); }))
        QWidget::keyPressEvent(event);
}

bool fAthleteInp::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a box selects its whole text, once the click that entered it is done.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    // The event is not consumed: the box still takes focus as usual.
    return QWidget::eventFilter(watched, event);
}

// ---- place and size ----

void fAthleteInp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mPlaced)
        return;
    // Set before the subwindow check, so placing is tried only on the first show.
    mPlaced = true;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    // Stored in twips; a first opening takes kDefaultPlace, 11200 × 7300 twips at the top left,
    // about 747 × 487 pixels at 96 dpi.
    const auto p = SettingsKeys::ReadWindowPlace(QString::fromLatin1(kSection), QString(), kDefaultPlace);
    const double dx = logicalDpiX(), dy = logicalDpiY();
    FramePlace::Track(sub);
    FramePlace::Place(sub, QRect(toPixels(p.Left, dx), toPixels(p.Top, dy), toPixels(p.Width, dx),
                                 toPixels(p.Height, dy)));
}

void fAthleteInp::closeEvent(QCloseEvent* event)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && mPlaced) {
        // The frame's normal geometry, so a maximised or minimised window saves its ordinary
        // place; an empty rectangle saves nothing.
        const QRect g = FramePlace::Normal(sub);
        const double dx = logicalDpiX(), dy = logicalDpiY();
        if (!g.isEmpty())
            SettingsKeys::SaveWindowPlace(QString::fromLatin1(kSection), QString(),
                                          {toTwips(g.left(), dx), toTwips(g.top(), dy), toTwips(g.width(), dx),
                                           toTwips(g.height(), dy)});
    }
    event->accept();
}
