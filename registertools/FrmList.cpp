/*
 * Builds the dump output list window: groups to choose from on the left, the output list on the
 * right, buttons between them that move the selected rows, and a box that adds one register by
 * number. Each move works on copies of both lists' texts, which DumpOutputList::MoveSelected
 * edits; only when it reports a move are both widgets refilled. ListGroups, which ShowGroups
 * calls, empties the output list and offers the unit's groups. The dump window reads the result
 * through DumpOutputListEntries.
 */
#include "registertools/FrmList.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/Placement.h"
#include "platform/forms/TextColour.h"
#include "registertools/DumpOutputList.h"
#include "registertools/FrmDumpLoad.h"
#include "windows/Windows.h"

namespace {

// Every item's text in row order; moves edit these copies rather than the widgets.
QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Indexes of the selected rows, ascending.
QList<int> SelectedRows(const QListWidget* list) {
  QList<int> rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows << i;
  return rows;
}

// Replaces every item, so any selection in the list is lost.
void Refill(QListWidget* list, const QStringList& texts) {
  list->clear();
  list->addItems(texts);
}

}  // namespace

FrmList::FrmList(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmList"));
  setWindowTitle(QStringLiteral("Dump Output List"));

  Label1 = Named(new QLabel(QStringLiteral("Choose from:"), this), "Label1");
  LstSelection = Named(new QListWidget(this), "LstSelection");
  Label3 = Named(new QLabel(QStringLiteral("Output list:"), this), "Label3");
  LstOutput = Named(new QListWidget(this), "LstOutput");
  BtnAddSel = Named(new QPushButton(QStringLiteral("Add selection(s)"), this), "BtnAddSel");
  BtnRemove = Named(new QPushButton(QStringLiteral("Remove item >>>"), this), "BtnRemove");
  // Remove starts disabled because the output list starts empty.
  BtnRemove->setEnabled(false);
  Label2 = Named(new QLabel(QStringLiteral("Register no.:"), this), "Label2");
  TxtRegister = Named(new QLineEdit(this), "TxtRegister");
  BtnAddReg = Named(new QPushButton(QStringLiteral("Add register"), this), "BtnAddReg");
  BtnOK = Named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
  for (QListWidget* list : {LstSelection, LstOutput}) {
    // Several rows can be selected and moved in one click.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(200, 150);
  }
  SetTextColour(LstSelection, Qt::blue);
  SetTextColour(TxtRegister, Qt::blue);
  SetTextColour(LstOutput, Qt::red);
  TxtRegister->setMaximumWidth(70);
  for (QPushButton* b : {BtnAddSel, BtnRemove, BtnAddReg, BtnOK}) b->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(LstSelection, 1, 0, 1, 2);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(TxtRegister, 2, 1);
  grid->addWidget(Label3, 0, 3);
  grid->addWidget(LstOutput, 1, 3);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(BtnAddSel);
  middle->addWidget(BtnRemove);
  middle->addStretch();
  grid->addLayout(middle, 1, 2);
  grid->addWidget(BtnAddReg, 2, 2);
  grid->addWidget(BtnOK, 2, 3, Qt::AlignRight);
  // The size is fixed from the layout's hint, so it is taken only after every widget is placed.
  setFixedSize(sizeHint());

  // Only digits and backspace pass; any other character is mapped to a null QChar.
  auto* registerFilter = new EntryFilter(TxtRegister, [](QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'\b' ? c : QChar();
  });
  Q_UNUSED(registerFilter);
  connect(BtnAddSel, &QPushButton::clicked, this, &FrmList::BtnAddSel_Click);
  connect(BtnRemove, &QPushButton::clicked, this, &FrmList::BtnRemove_Click);
  connect(BtnAddReg, &QPushButton::clicked, this, &FrmList::BtnAddReg_Click);
  connect(BtnOK, &QPushButton::clicked, this, &FrmList::BtnOK_Click);
  // Esc presses OK, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void FrmList::ListGroups() {
  // A list composed earlier is dropped each time the groups are listed.
  LstOutput->clear();
  Refill(LstSelection, DumpOutputList::GroupsForUnit());
  // Add is disabled when the unit offers no groups.
  BtnAddSel->setEnabled(LstSelection->count() > 0);
}

QStringList FrmList::OutputList() const { return Texts(LstOutput); }

void FrmList::BtnAddSel_Click() {
  QStringList choose = Texts(LstSelection);
  QStringList output = Texts(LstOutput);
  // If MoveSelected reports no move, neither widget is refilled, so both lists and their
  // selections stay as they were.
  if (DumpOutputList::MoveSelected(choose, SelectedRows(LstSelection), output, false)) {
    Refill(LstSelection, choose);
    Refill(LstOutput, output);
    BtnRemove->setEnabled(true);
  }
  // This is checked even when nothing moved, so an empty group list always leaves Add disabled.
  if (LstSelection->count() == 0) BtnAddSel->setEnabled(false);
}

void FrmList::BtnRemove_Click() {
  QStringList output = Texts(LstOutput);
  QStringList choose = Texts(LstSelection);
  if (DumpOutputList::MoveSelected(output, SelectedRows(LstOutput), choose, true)) {
    // This compares against the widget's old count before the refill: removing 2 rows into an
    // empty group list gives 2 > 0, so Add comes back.
    if (choose.size() > LstSelection->count()) BtnAddSel->setEnabled(true);
    Refill(LstOutput, output);
    Refill(LstSelection, choose);
  }
  // Remove is disabled once the output list is empty.
  if (LstOutput->count() == 0) BtnRemove->setEnabled(false);
}

void FrmList::BtnAddReg_Click() {
  const QString text = TxtRegister->text();
  // The check also sees the current output list. Nothing leaves the box as typed; Add appends the
  // entry at the end and clears the box.
  switch (DumpOutputList::CheckRegisterText(text, Texts(LstOutput))) {
    case DumpOutputList::AddRegister::Nothing: return;
    case DumpOutputList::AddRegister::RangeError:
      Dialogs::MsgBox(QStringLiteral("Register number must be from 0 to 511."), Msg::Exclamation,
                      QStringLiteral("Range Error"));
      // The focus goes back to the box so the number can be corrected.
      TxtRegister->setFocus();
      return;
    case DumpOutputList::AddRegister::Add:
      LstOutput->addItem(DumpOutputList::RegisterEntry(text));
      TxtRegister->clear();
      BtnRemove->setEnabled(true);
      return;
  }
}

void FrmList::ShowGroups() {
  ListGroups();
  show();
  // The window is painted at once, before the focus moves.
  repaint();
  LstSelection->setFocus();
}

void FrmList::BtnOK_Click() {
  // The focus goes back to Dump when a dump window exists; hiding keeps the widget, so the output
  // list survives for the dump.
  if (FrmDumpLoad* dump = ExistingWindow<FrmDumpLoad>()) dump->FocusDump();
  hide();
}

bool FrmList::eventFilter(QObject* watched, QEvent* event) {
  // The filters were installed on the children at construction; returning true stops the Esc key
  // from going any further.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    BtnOK->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Centred on its owner, on screen, when it first shows; later it stays where the user put it.
void FrmList::showEvent(QShowEvent* event) {
  const QWidget* owner = parentWidget();
  // placed_ is set even without an owner, so centring happens at most once.
  if (!placed_ && owner) CentreOver(this, owner);
  placed_ = true;
  QWidget::showEvent(event);
}

QStringList DumpOutputListEntries() {
  const FrmList* list = ExistingWindow<FrmList>();
  // Empty when ExistingWindow finds no list window.
  return list ? list->OutputList() : QStringList();
}
