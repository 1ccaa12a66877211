#include "config/flag_lists.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "dialog/record_icons.h"
#include "library/texts.h"
#include "platform/bitmap.h"

namespace wavenel {
namespace {

const QColor kDropBack(160, 160, 160), kSelectedBack(212, 212, 212), kPlainBack(255, 255, 255);
const QColor kMarkFrame(40, 64, 120);

}  // namespace

QImage imageOf(const Bitmap& bitmap) {
  return QImage(reinterpret_cast<const uchar*>(bitmap.pixels().data()), bitmap.width(), bitmap.height(),
                bitmap.width() * 4, QImage::Format_RGB32);
}

QString titleOf(std::int32_t id) {
  CatalogRecord* record = findRecord(id);
  return record ? QString::fromUtf8(recordTitle(*record)) : QString();
}

RecordListModel::RecordListModel(bool answersTitles, QObject* parent)
    : QAbstractListModel(parent), answersTitles_(answersTitles) {}

void RecordListModel::setIds(std::vector<std::int32_t> ids) {
  beginResetModel();
  ids_ = std::move(ids);
  endResetModel();
}

void RecordListModel::insertAt(int row, std::int32_t id) {
  const int at = std::clamp(row, 0, rowCount());
  beginInsertRows({}, at, at);
  ids_.insert(ids_.begin() + at, id);
  endInsertRows();
}

void RecordListModel::removeAt(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  ids_.erase(ids_.begin() + row);
  endRemoveRows();
}

void RecordListModel::replaceAt(int row, std::int32_t id) {
  if (row < 0 || row >= rowCount()) return;
  ids_[static_cast<std::size_t>(row)] = id;
  emit dataChanged(index(row, 0), index(row, 0));
}

std::int32_t RecordListModel::idAt(int row) const {
  return row >= 0 && row < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(row)] : -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (role == kRecordIdRole) return idAt(index.row());
  if (role == Qt::DisplayRole && answersTitles_) return titleOf(idAt(index.row()));
  return {};
}

PhotoListModel::PhotoListModel(QObject* parent) : QAbstractListModel(parent) {}

void PhotoListModel::deleteAllItems() {
  beginResetModel();
  items_.clear();
  endResetModel();
}

void PhotoListModel::insertItem(int index, const std::string& text, std::int32_t data) {
  const int at = std::clamp(index, 0, rowCount());
  beginInsertRows({}, at, at);
  items_.insert(items_.begin() + at, Item{QString::fromStdString(text), data});
  endInsertRows();
}

std::int32_t PhotoListModel::idAt(int row) const {
  return row >= 0 && row < rowCount() ? items_[static_cast<std::size_t>(row)].id : -1;
}

int PhotoListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const {
  if (index.row() < 0 || index.row() >= rowCount()) return {};
  const Item& item = items_[static_cast<std::size_t>(index.row())];
  if (role == kRecordIdRole) return item.id;
  if (role == Qt::DisplayRole) return item.text;
  if (role == Qt::DecorationRole) {
    CatalogRecord* record = findRecord(item.id);
    const Bitmap* icon = record ? recordIcon(*record, IconSize::Small) : nullptr;
    if (icon) return imageOf(*icon).copy();
  }
  return {};
}

RecordDelegate::RecordDelegate(ListKind kind, const DialogFonts& fonts, QObject* parent)
    : QStyledItemDelegate(parent), kind_(kind), fonts_(fonts) {}

// Icon, title band, and a small margin; wider where a title needs it.
int folderCellWidth(const QAbstractItemModel& folders, const QFont& font) {
  const QFontMetrics metrics(font);
  int width = 72;
  for (int r = 0; r < folders.rowCount(); ++r)
    width = std::max(width, metrics.horizontalAdvance(folders.index(r, 0).data().toString()) + 8);
  return width;
}

QSize RecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  switch (kind_) {
    case ListKind::Folder: return {folderCellWidth(*index.model(), fonts_.control), 54};
    case ListKind::Flag: return {68, 68};
    case ListKind::Set: return {200, 16};
    case ListKind::Photo: break;
  }
  return QStyledItemDelegate::sizeHint(option, index);
}

QColor RecordDelegate::textBackground(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.row() == dropRow_) return kDropBack;
  if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) return kSelectedBack;
  return kPlainBack;
}

void RecordDelegate::drawTitle(QPainter& p, const QRect& band, int flags, const QString& title,
                               const QColor& back) const {
  p.setFont(fonts_.control);
  const QRect box = p.fontMetrics().boundingRect(band, flags, title);
  p.fillRect(box, back);
  p.setPen(Qt::black);
  p.drawText(band, flags, title);
}

void RecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (kind_ == ListKind::Photo) return QStyledItemDelegate::paint(painter, option, index);
  CatalogRecord* record = findRecord(index.data(kRecordIdRole).toInt());
  if (!record) return;
  QPainter& p = *painter;
  p.save();
  // A folder item is the 40-pixel band of its title, centred in its grid
  // cell a little below the list's top edge.
  const QPoint inset = kind_ == ListKind::Folder ? QPoint((option.rect.width() - 40) / 2, 3) : QPoint();
  const QPoint corner = option.rect.topLeft() + inset;
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  const bool marked = view && view->currentIndex() == index;
  const QColor back = textBackground(option, index);
  IconSize size = kind_ == ListKind::Set ? IconSize::Small : kind_ == ListKind::Flag ? IconSize::Large : IconSize::Medium;
  QPoint at = corner + (kind_ == ListKind::Flag ? QPoint(2, 2) : kind_ == ListKind::Folder ? QPoint(4, 0) : QPoint());
  if (const Bitmap* icon = recordIcon(*record, size)) p.drawImage(at, imageOf(*icon));
  if (marked) {
    p.setPen(kMarkFrame);
    p.setBrush(Qt::NoBrush);
    const int side = iconPixels(size);
    p.drawRect(QRect(at - QPoint(1, 1), QSize(side + 1, side + 1)));
  }
  const QString title = titleOf(record->id);
  if (kind_ == ListKind::Set)
    drawTitle(p, QRect(corner + QPoint(18, 0), QSize(200, 16)), Qt::AlignLeft | Qt::AlignVCenter, title, back);
  else if (kind_ == ListKind::Folder)
    drawTitle(p, QRect(QPoint(option.rect.left(), corner.y() + 34), QSize(option.rect.width(), 16)),
              Qt::AlignHCenter | Qt::AlignTop, title, back);
  p.restore();
}

}  // namespace wavenel
