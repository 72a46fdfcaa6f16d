#include "live/fTargets.h"

#include "live/PanelPlace.h"
#include "live/mTargets.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/RecordSet.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("TargGrid");

// Widths of the six text columns.
constexpr int kTextWidths[6] = {8, 30, 1, 1, 12, 8};
// A table read without a header row names its text columns after the fields.
const char* const kFieldNames[6] = {"Col0", "GroupName", "Gender", "Category", "BoatTypes", "AgeGroup"};

// The six text fields by column.
template <typename Rec>
auto& textField(Rec& t, int i)
{
    switch (i) {
    case 0: return t.Col0;
    case 1: return t.GroupName;
    case 2: return t.Gender;
    case 3: return t.Category;
    case 4: return t.BoatTypes;
    default: return t.AgeGroup;
    }
}

// Buttons' tops and height in twips, from the top: OK, Cancel, Add Row, Delete Row.
constexpr int kButtonTops[4] = {120, 960, 1800, 2640};
constexpr int kButtonHeight = 660;

} // namespace

fTargets::fTargets(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fTargets"));
    setWindowTitle(QStringLiteral("Targets for immediate feedback"));

    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid"));
    auto makeButton = [this](const QString& caption, const QString& name, void (fTargets::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        QFont f(QStringLiteral("Arial"), 12);
        f.setBold(true);
        b->setFont(f);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    cmdOK = makeButton(QStringLiteral("O&K"), QStringLiteral("cmdOK"), &fTargets::cmdOK_Click);
    cmdCancel = makeButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), &fTargets::cmdCancel_Click);
    cmdAdd = makeButton(QStringLiteral("&Add Row"), QStringLiteral("cmdAdd"), &fTargets::cmdAdd_Click);
    cmdDelete = makeButton(QStringLiteral("&Delete Row"), QStringLiteral("cmdDelete"), &fTargets::cmdDelete_Click);

    // Every editor reads the file anew, so the last one confirmed wins.
    mTargets::ReadTargets();
    InitFields();
    copyIn();
    DataGrid1->SetRecordSet(mRecSet);
    mColCount = int16_t(mRecSet->FieldCount());
    // Without a stored layout the columns are as wide as their contents need, as in the table editor.
    DataGrid1->LoadColumnLayout(kSection, QString());
    resize(sizeHint());
}

QSize fTargets::sizeHint() const { return {800, 360}; }

void fTargets::InitFields()
{
    delete mRecSet;
    mRecSet = new RecordSet(this);
    const bool header = !mTargets::gTargets.empty();
    const TargetRec names = header ? mTargets::gTargets[0] : TargetRec{};
    for (int i = 0; i < 6; ++i)
        mRecSet->AppendField(header ? textField(names, i) : QString::fromLatin1(kFieldNames[i]),
                             RecordSet::Type::Text, kTextWidths[i]);
    mLastValue = int16_t(int(names.Values.size()) - 1);
    for (const QVariant& name : names.Values)
        mRecSet->AppendField(name.toString(), RecordSet::Type::Double);
}

void fTargets::copyIn()
{
    const auto& table = mTargets::gTargets;
    for (std::size_t r = 1; r < table.size(); ++r) {
        const TargetRec& t = table[r];
        const int row = mRecSet->AddNew();
        for (int i = 0; i < 6; ++i)
            mRecSet->SetValue(row, i, textField(t, i));
        // A row with fewer values than the header names leaves the rest of its cells empty.
        for (int i = 0; i <= mLastValue && std::size_t(i) < t.Values.size(); ++i)
            mRecSet->SetValue(row, 6 + i, t.Values[std::size_t(i)].toDouble());
    }
}

void fTargets::copyOut()
{
    std::vector<TargetRec> table(std::size_t(mRecSet->RecordCount()) + 1);
    TargetRec& header = table[0];
    for (int i = 0; i < 6; ++i)
        textField(header, i) = mRecSet->FieldAt(i).Name;
    for (int c = 6; c < mRecSet->FieldCount(); ++c)
        header.Values.emplace_back(mRecSet->FieldAt(c).Name);

    const auto rows = mRecSet->GetRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        TargetRec& t = table[r + 1];
        for (int i = 0; i < 6; ++i)
            textField(t, i) = rows[r][std::size_t(i)].toString().trimmed();
        t.Values.assign(std::size_t(mLastValue + 1), QVariant());
        for (int i = 0; i <= mLastValue; ++i) {
            const QVariant& cell = rows[r][std::size_t(6 + i)];
            if (cell.isValid())
                t.Values[std::size_t(i)] = cell.toDouble();
        }
        // Empty cells at the end leave the row as short as it was read, rather than
        // writing fields that would read back as targets of 0.
        while (!t.Values.empty() && !t.Values.back().isValid())
            t.Values.pop_back();
    }
    mTargets::gTargets = std::move(table);
}

void fTargets::cmdAdd_Click()
{
    // What is being typed belongs to the row being copied.
    QString failure;
    if (DataGrid1->CommitEdit() && !DataGrid1->AddRow(&failure))
        Dialogs::MsgBox(failure);
}

void fTargets::cmdDelete_Click()
{
    DataGrid1->DropEdit();
    QString failure;
    if (!DataGrid1->DeleteRow(&failure))
        Dialogs::MsgBox(failure);
    DataGrid1->setFocus();
}

void fTargets::cmdOK_Click()
{
    // A refused value keeps the window open with the user's other edits.
    if (!DataGrid1->CommitEdit())
        return;
    copyOut();
    if (!mTargets::WriteTargets())
        return;
    if (mPlaced)
        PanelPlace::Save(this, kSection, QStringLiteral("_"));
    DataGrid1->SaveColumnLayout(kSection, QString());
    close();
}

void fTargets::cmdCancel_Click()
{
    DataGrid1->DropEdit();
    close();
}

void fTargets::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    PanelPlace::RestoreOwnSize(this, kSection, QStringLiteral("_"));
}

void fTargets::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeControls();
}

void fTargets::closeEvent(QCloseEvent* e)
{
    // Closing drops the edit under way with the rest of the editing copy.
    DataGrid1->DropEdit();
    e->accept();
}

void fTargets::placeControls()
{
    const double perPixel = 1440.0 / (logicalDpiY() > 0 ? logicalDpiY() : 96);
    auto px = [perPixel](int twips) { return int(std::lround(twips / perPixel)); };
    int w = 0;
    for (QPushButton* b : {cmdOK, cmdCancel, cmdAdd, cmdDelete})
        w = std::max(w, b->fontMetrics().horizontalAdvance(b->text().remove(u'&')));
    w += px(360);
    const int left = width() - int(std::lround(1.1 * w));
    QPushButton* const order[4] = {cmdOK, cmdCancel, cmdAdd, cmdDelete};
    for (int i = 0; i < 4; ++i)
        order[i]->setGeometry(left, px(kButtonTops[i]), w, px(kButtonHeight));
    DataGrid1->setGeometry(0, 0, std::max(0, left - int(std::lround(0.1 * w))), height());
}
