/*
 * A modal chooser built in code: the constructor lays out the sample list, the seat frame and the
 * two buttons, then Form_Load resets gSelSample and fills both from the open session. OK, or a
 * mouse click on a sample, copies the list row and the checked seat option into gSelSample and
 * gSelSeat and accepts. Cancel rejects without writing either, so gSelSample stays at -1.
 */
#include "analysis/dSamples.h"

#include "core/mGlobData.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Inner margins of the seat frame around its stacked options.
constexpr int kFrameLeft = 12;
constexpr int kFrameRight = 12;
constexpr int kFrameBottom = 10;

} // namespace

dSamples::dSamples(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dSamples"));
    setWindowTitle(QStringLiteral("Samples in current session file"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    lblID = new QLabel(QStringLiteral("ID"), this);
    lblID->setObjectName(QStringLiteral("lblID"));

    lstTests = new QListWidget(this);
    lstTests->setObjectName(QStringLiteral("lstTests"));
    lstTests->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTests->setMinimumSize(180, 200);
    // A mouse click on a sample accepts it at once; the keyboard moves the
    // selection and leaves accepting to OK (Enter).
    connect(lstTests, &QListWidget::itemClicked, this, &dSamples::lstTests_Click);

    Frame1 = new QGroupBox(QStringLiteral("Seat"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* first = new QRadioButton(QStringLiteral("Stroke"), Frame1);
    first->setObjectName(QStringLiteral("obSeat_0"));
    obSeat.push_back(first);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &dSamples::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &dSamples::CancelButton_Click);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(lblID);
    left->addWidget(lstTests, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame1);
    right->addStretch(1);
    right->addWidget(OKButton);
    right->addWidget(CancelButton);

    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(10, 10, 10, 10);
    all->setSpacing(10);
    all->addLayout(left, 1);
    all->addLayout(right);

    // Must run after Frame1 and obSeat[0] exist, as FillSeats captions the designed option and
    // adds the rest beside it.
    Form_Load();
}

void dSamples::Form_Load()
{
    gSelSample = -1;
    FillTestList();
    FillSeats();
}

void dSamples::FillTestList()
{
    lstTests->clear();
    // Descriptor row 0 is skipped, so list row r stands for descriptor row r + 1, which
    // OKButton_Click relies on.
    for (size_t i = 1; i < gSess.Desc.size(); ++i)
        lstTests->addItem(gSess.Desc[i].SampleID);
}

void dSamples::FillSeats()
{
    mSeatCount = 1;
    // Crew rows run from 1; a table without even row 0 simply has no rows,
    // and the designed "Stroke" option stays alone.
    for (size_t i = 1; i < gSess.Crew.size(); ++i) {
        // Crew row 1 reuses the designed option and each later row adds one: a table of 4 rows
        // gives rows 1 to 3, three options, mSeatCount 3.
        if (i > 1) {
            auto* op = new QRadioButton(Frame1);
            op->setObjectName(QStringLiteral("obSeat_%1").arg(i - 1));
            obSeat.push_back(op);
            op->setVisible(true);
            ++mSeatCount;
        }
        obSeat[i - 1]->setText(gSess.Crew[i].Name);
    }
    PlaceSeats();
}

// Stacks the options one option height apart below option 0 and sizes the
// frame around them.
void dSamples::PlaceSeats()
{
    int width = 0, height = 0;
    for (QRadioButton* op : obSeat) {
        const QSize hint = op->sizeHint();
        width = std::max(width, hint.width());
        height = std::max(height, hint.height());
    }
    width = std::max(width, 100);
    // Starts below the group box title: one font height plus 8 pixels.
    const int top = Frame1->fontMetrics().height() + 8;
    for (size_t k = 0; k < obSeat.size(); ++k)
        obSeat[k]->setGeometry(kFrameLeft, top + int(k) * height, width, height);
    // The options are placed by hand, not by a layout, so the frame's minimum size is what keeps
    // the layout from shrinking it over them.
    Frame1->setMinimumSize(kFrameLeft + width + kFrameRight, top + int(obSeat.size()) * height + kFrameBottom);
}

void dSamples::lstTests_Click()
{
    // The click has already selected the item, so OK reads it as chosen.
    OKButton_Click();
}

void dSamples::OKButton_Click()
{
    const QList<QListWidgetItem*> chosen = lstTests->selectedItems();
    // With no selected item, gSelSample keeps the -1 set by Form_Load.
    if (!chosen.isEmpty())
        gSelSample = lstTests->row(chosen.first()) + 1;
    // The first checked option gives the seat; with none checked, gSelSeat keeps its previous
    // value.
    for (int16_t k = 1; k <= mSeatCount; ++k) {
        if (obSeat[size_t(k - 1)]->isChecked()) {
            gSelSeat = k;
            break;
        }
    }
    accept();
}

void dSamples::CancelButton_Click()
{
    reject();
}
