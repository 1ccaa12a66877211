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
#include <QTextEdit>

#include "config/dialog_templates.h"
#include "dialog/record_icons.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

QByteArray encodeId(std::int32_t id) { return QByteArray::number(id); }

}  // namespace

FlagsPage::FlagsPage(QWidget& page, const DialogFonts& fonts, PhotoChooser chooser)
    : QObject(&page),
      page_(page),
      fonts_(fonts),
      lists_{require<QListView>(page, kFolderList), require<QListView>(page, kFlagList),
             require<QListView>(page, kSetList), require<QListView>(page, kPhotoList)},
      folders_(new RecordListModel(true, this)),
      members_(new RecordListModel(false, this)),
      set_(new RecordListModel(true, this)),
      photos_(new PhotoListModel(this)),
      controls_(page),
      listControls_(lists_, {folders_, members_, set_, photos_}, *require<QTextEdit>(page, kInformationPane)),
      model_(controls_, listControls_, std::move(chooser)) {
  // The logic reaches these by id.
  for (int id : {kDelaySlider, kAddPhotos, kRemovePhoto}) require<QWidget>(page, id);
  require<QLabel>(page, kDelayLabel);
  require<QCheckBox>(page, kRandomOrder);
  configureLists();
  connectControls();
}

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
  // A title wider than the cell ("Ozeanien") widens every cell to fit it.
  auto fitTitles = [this] { list(ListKind::Folder).setGridSize({folderCellWidth(*folders_, fonts_.control), 56}); };
  connect(folders_, &QAbstractItemModel::modelReset, this, fitTitles);
  connect(folders_, &QAbstractItemModel::rowsInserted, this, fitTitles);
  fitTitles();  // the folders are listed already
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
              if (current.isValid()) model_.itemSelected(kind, current.row());
            });
    connect(&view, &QAbstractItemView::doubleClicked, this,
            [this, kind](const QModelIndex& index) { model_.doubleClicked(kind, index.row()); });
  }
  for (int id : {kInsertButton, kRemoveButton, kRandomOrder, kAddPhotos, kRemovePhoto})
    if (auto* button = control<QAbstractButton>(page_, id))
      connect(button, &QAbstractButton::clicked, this, [this, id] { model_.command(id); });
  connect(require<QSlider>(page_, kDelaySlider), &QSlider::valueChanged, this,
          [this](int position) { model_.delayMoved(position); });
}

void FlagsPage::dropOnSet(QPoint pos, std::int32_t id) {
  delegates_[static_cast<std::size_t>(ListKind::Set)]->setDropRow(-1);
  const QModelIndex under = list(ListKind::Set).indexAt(pos);
  model_.dropOnSet(under.isValid() ? under.row() : -1, id);
}

void FlagsPage::startDrag(ListKind kind, int row) {
  std::optional<std::int32_t> id = model_.beginDrag(kind, row);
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
  model_.endDrag();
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
  if (key == Qt::Key_Insert) return model_.keyPressed(kind, FlagListsModel::Key::Insert);
  if (key == Qt::Key_Delete) return model_.keyPressed(kind, FlagListsModel::Key::Delete);
  return false;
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
