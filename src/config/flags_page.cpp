#include "config/flags_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTextCursor>
#include <QTextEdit>

#include "config/dialog_templates.h"
#include "dialog/record_icons.h"
#include "config/rich_text.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

QByteArray encodeId(std::int32_t id) { return QByteArray::number(id); }

}  // namespace

FlagsPage::FlagsPage(QWidget& page, const DialogFonts& fonts, PhotoChooser chooser)
    : QObject(&page),
      page_(page),
      controls_(page),
      model_(controls_),
      fonts_(fonts),
      chooser_(std::move(chooser)),
      folders_(new RecordListModel(true, this)),
      members_(new RecordListModel(false, this)),
      set_(new FlagSetModel(this)),
      photos_(new PhotoListModel(this)),
      information_(require<QTextEdit>(page, kInformationPane)),
      delay_(require<QSlider>(page, kDelaySlider)),
      addButton_(require<QWidget>(page, kAddPhotos)),
      removeButton_(require<QWidget>(page, kRemovePhoto)) {
  require<QLabel>(page, kDelayLabel);  // the model reaches these by id
  require<QCheckBox>(page, kRandomOrder);
  lists_ = {require<QListView>(page, kFolderList), require<QListView>(page, kFlagList),
            require<QListView>(page, kSetList), require<QListView>(page, kPhotoList)};
  configureLists();
  connectControls();
  setPhotoListView(photos_);
}

FlagsPage::~FlagsPage() { setPhotoListView(nullptr); }

void FlagsPage::configureLists() {
  const std::array<QAbstractItemModel*, 4> models = {folders_, members_, set_, photos_};
  for (int k = 0; k < 4; ++k) {
    QListView& view = *lists_[static_cast<std::size_t>(k)];
    const auto kind = static_cast<ListKind>(k);
    delegates_[static_cast<std::size_t>(k)] = new RecordDelegate(kind, fonts_, this);
    view.setModel(models[static_cast<std::size_t>(k)]);
    view.setItemDelegate(delegates_[static_cast<std::size_t>(k)]);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setDragDropMode(QAbstractItemView::NoDragDrop);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setUniformItemSizes(true);
    view.setWordWrap(false);
    view.installEventFilter(this);
    viewports_[static_cast<std::size_t>(k)] = view.viewport();
    view.viewport()->installEventFilter(this);
  }
  QListView& folders = list(ListKind::Folder);
  folders.setViewMode(QListView::IconMode);
  folders.setFlow(QListView::LeftToRight);
  folders.setWrapping(false);
  folders.setGridSize({72, 56});  // icon, title band, and a small margin
  folders.setMovement(QListView::Static);
  folders.setFixedHeight(56 + 2 * folders.frameWidth() + folders.horizontalScrollBar()->sizeHint().height());
  folders.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QListView& flags = list(ListKind::Flag);
  flags.setViewMode(QListView::IconMode);
  flags.setGridSize({68, 68});
  flags.setMovement(QListView::Static);
  flags.setResizeMode(QListView::Adjust);
  QListView& set = list(ListKind::Set);
  set.setViewMode(QListView::ListMode);
  set.viewport()->setAcceptDrops(true);
  list(ListKind::Photo).setViewMode(QListView::ListMode);
  list(ListKind::Photo).setIconSize({16, 16});
}

void FlagsPage::connectControls() {
  for (int k = 0; k < 4; ++k) {
    const auto kind = static_cast<ListKind>(k);
    QListView& view = list(kind);
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, kind](const QModelIndex& current) {
              if (!current.isValid()) return;
              if (kind == ListKind::Folder) folderChosen(current.row());
              else itemChosen(kind, current.row());
            });
    connect(&view, &QAbstractItemView::doubleClicked, this,
            [this, kind](const QModelIndex& index) { doubleClicked(kind, index.row()); });
  }
  for (int id : {kInsertButton, kRemoveButton, kRandomOrder, kAddPhotos, kRemovePhoto})
    if (auto* button = control<QAbstractButton>(page_, id))
      connect(button, &QAbstractButton::clicked, this, [this, id] { command(id); });
  connect(delay_, &QSlider::valueChanged, this, [this](int position) { model_.delayMoved(position); });
}

void FlagsPage::setUp() {
  model_.setUp();
  folders_->setIds(folderIds());
  set_->reload();
  if (set_->rowCount() > 0) selectRow(ListKind::Set, set_->rowCount() - 1);
  photos_->deleteAllItems();
  const std::vector<PhotoItem> items = photoItems();
  for (std::size_t k = 0; k < items.size(); ++k) photos_->insertItem(static_cast<int>(k), items[k].title, items[k].id);
  information_->clear();
  setPhotoMode(false);
  setUpDone_ = true;
}

void FlagsPage::selectFolder(int index) {
  if (index < 0 || index >= folders_->rowCount()) return;
  selectRow(ListKind::Folder, index);
}

int FlagsPage::delayPosition() const { return model_.delayPosition(); }

void FlagsPage::folderChosen(int row) {
  model_.folderChosen(row);
  const std::int32_t id = folders_->idAt(row);
  showInformation(id);
  setPhotoMode(isPhotoFolder(id));
  if (!setUpDone_) return;
  members_->setIds(folderMembers(id));
  if (members_->rowCount() > 0) selectRow(ListKind::Flag, 0);
}

void FlagsPage::itemChosen(ListKind kind, int row) { showInformation(idAt(kind, row)); }

void FlagsPage::showInformation(std::int32_t id) {
  showRtf(*information_->document(), informationOf(id));
  information_->moveCursor(QTextCursor::Start);  // each text is read from its first line
}

void FlagsPage::setPhotoMode(bool on) {
  photoMode_ = on;
  list(ListKind::Flag).setVisible(!on);
  list(ListKind::Photo).setVisible(on);
  addButton_->setVisible(on);
  removeButton_->setVisible(on);
}

std::int32_t FlagsPage::idAt(ListKind kind, int row) const {
  return list(kind).model()->index(row, 0).data(kRecordIdRole).toInt();
}

int FlagsPage::selectedRow(ListKind kind) const {
  const QModelIndexList rows = list(kind).selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void FlagsPage::selectRow(ListKind kind, int row) {
  QListView& view = list(kind);
  const QModelIndex index = view.model()->index(row, 0);
  if (!index.isValid()) return;
  view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  view.scrollTo(index);
}

void FlagsPage::insertRecord(std::int32_t id) {
  if (!joinsSet(id)) return;
  const int row = set_->insertBefore(selectedRow(ListKind::Set), id);
  selectRow(ListKind::Set, row);
}

void FlagsPage::removeSetEntry(int row) {
  if (row < 0 || row >= set_->rowCount()) return;
  set_->removeAt(row);
  selectRow(ListKind::Set, row);
}

void FlagsPage::insertSelected(ListKind kind) {
  const int row = selectedRow(kind);
  if (row >= 0) insertRecord(idAt(kind, row));
}

void FlagsPage::doubleClicked(ListKind kind, int row) {
  if (behaviourOf(kind).doubleClickRemoves) removeSetEntry(row);
  else insertRecord(idAt(kind, row));
}

void FlagsPage::command(int id) {
  switch (id) {
    case kInsertButton: insertSelected(insertSource(photoMode_)); break;
    case kRemoveButton: removeSetEntry(selectedRow(ListKind::Set)); break;
    case kRandomOrder: model_.randomOrderClicked(); break;
    case kAddPhotos: changePhotos([this] { addPhotos(photoFolderPath(), chooser_); }); break;
    case kRemovePhoto:
      if (int row = selectedRow(ListKind::Photo); row >= 0)
        changePhotos([this, id = photos_->idAt(row)] { removePhoto(id, photoFolderPath()); });
      break;
    default: break;
  }
  model_.commandDone();
}

// Every scan of the photo folder numbers the photos anew. The set keeps
// each photo it holds by its file and loses those that are gone, and its
// list shows that at once.
void FlagsPage::changePhotos(const std::function<void()>& change) {
  const std::vector<std::string> files = setPhotoFiles();
  change();
  for (const PhotoRenumbering& photo : renumberedPhotos(files)) {
    if (photo.id) set_->replaceAt(photo.row, *photo.id);
    else set_->removeAt(photo.row);
  }
}


std::optional<std::int32_t> FlagsPage::beginDrag(ListKind kind, int row) {
  std::optional<std::int32_t> id = drag_.begin(idAt(kind, row));
  if (id && behaviourOf(kind).dragRemovesEntry) set_->removeAt(row);
  return id;
}

void FlagsPage::dropOnSet(QPoint pos, std::int32_t id) {
  delegates_[static_cast<std::size_t>(ListKind::Set)]->setDropRow(-1);
  if (!drag_.drop(id)) return;
  const QModelIndex under = list(ListKind::Set).indexAt(pos);
  const int row = set_->insertBefore(under.isValid() ? under.row() : -1, id);
  selectRow(ListKind::Set, row);
}

void FlagsPage::startDrag(ListKind kind, int row) {
  std::optional<std::int32_t> id = beginDrag(kind, row);
  if (!id) return;
  const Bitmap* icon = recordIcon(*findRecord(*id), IconSize::Medium);
  auto* drag = new QDrag(&list(kind));
  auto* mime = new QMimeData;
  mime->setData(kRecordMimeType, encodeId(*id));
  drag->setMimeData(mime);
  drag->setPixmap(QPixmap::fromImage(imageOf(*icon).copy()));
  drag->setHotSpot({16, 16});
  // The picture stands in for the mouse cursor while the drag runs.
  QPixmap noCursor(1, 1);
  noCursor.fill(Qt::transparent);
  for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::IgnoreAction}) drag->setDragCursor(noCursor, action);
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  // Released anywhere but the set list: a set entry dragged off stays removed.
  drag_.end();
  delegates_[static_cast<std::size_t>(ListKind::Set)]->setDropRow(-1);
  list(ListKind::Set).viewport()->update();
}

bool FlagsPage::eventFilter(QObject* watched, QEvent* event) {
  // Only pointers are compared: a list being destroyed is no list any more.
  for (int k = 0; k < 4; ++k) {
    const auto kind = static_cast<ListKind>(k);
    if (watched == lists_[static_cast<std::size_t>(k)]) return keyEvent(kind, event);
    if (watched == viewports_[static_cast<std::size_t>(k)]) {
      if (kind == ListKind::Set && dragEvent(event)) return true;
      return mouseEvent(kind, event);
    }
  }
  return false;
}

bool FlagsPage::keyEvent(ListKind kind, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Insert && behaviourOf(kind).insertKeyInserts) insertSelected(kind);
  else if (key == Qt::Key_Delete && behaviourOf(kind).deleteKeyRemoves) removeSetEntry(selectedRow(kind));
  else return false;
  model_.commandDone();
  return true;
}

bool FlagsPage::mouseEvent(ListKind kind, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    const QModelIndex index = list(kind).indexAt(press->position().toPoint());
    pressAt_.reset();
    if (press->button() == Qt::LeftButton && index.isValid()) {
      pressAt_ = press->position().toPoint();
      pressRow_ = index.row();
    }
  } else if (event->type() == QEvent::MouseMove && pressAt_) {
    auto* move = static_cast<QMouseEvent*>(event);
    if ((move->buttons() & Qt::LeftButton) &&
        (move->position().toPoint() - *pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
      pressAt_.reset();
      startDrag(kind, pressRow_);
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    pressAt_.reset();
  }
  return false;
}

bool FlagsPage::dragEvent(QEvent* event) {
  RecordDelegate& delegate = *delegates_[static_cast<std::size_t>(ListKind::Set)];
  QWidget& viewport = *viewports_[static_cast<std::size_t>(ListKind::Set)];
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      if (!move->mimeData()->hasFormat(kRecordMimeType)) return false;
      delegate.setDropRow(list(ListKind::Set).indexAt(move->position().toPoint()).row());
      viewport.update();
      move->acceptProposedAction();
      return true;
    }
    case QEvent::DragLeave:
      delegate.setDropRow(-1);
      viewport.update();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasFormat(kRecordMimeType)) return false;
      dropOnSet(drop->position().toPoint(), drop->mimeData()->data(kRecordMimeType).toInt());
      drop->acceptProposedAction();
      return true;
    }
    default: return false;
  }
}

}  // namespace wavenel
