#pragma once
// The Flags page's four lists: their models (which store the records'
// ids, never their texts, except the photo list) and the drawing of their
// items from the records' kept bitmaps and titles.

#include <QAbstractListModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <cstdint>
#include <vector>

#include "config/dialog_look.h"
#include "dialog/flags_model.h"
#include "library/flag_catalog.h"
#include "photos/photo_folder.h"

namespace wavenel {

inline constexpr int kRecordIdRole = Qt::UserRole;  // the record's id on every item

// Folders (catalogue order), a folder's members, or the flag set's entries.
class RecordListModel : public QAbstractListModel {
 public:
  RecordListModel(bool answersTitles, QObject* parent);
  void setIds(std::vector<std::int32_t> ids);
  void insertAt(int row, std::int32_t id);
  void removeAt(int row);
  void replaceAt(int row, std::int32_t id);
  std::int32_t idAt(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::int32_t> ids_;
  bool answersTitles_;
};

// The photo list: filled by the photo scan, which gives each item its text.
class PhotoListModel : public QAbstractListModel, public PhotoListView {
 public:
  explicit PhotoListModel(QObject* parent);
  void deleteAllItems() override;
  void insertItem(int index, const std::string& text, std::int32_t data) override;
  std::int32_t idAt(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Item {
    QString text;
    std::int32_t id;
  };
  std::vector<Item> items_;
};

// Draws folder, flag and set items as the page wants them; the photo list
// keeps Qt's own drawing.
class RecordDelegate : public QStyledItemDelegate {
 public:
  RecordDelegate(ListKind kind, const DialogFonts& fonts, QObject* parent);
  void setDropRow(int row) { dropRow_ = row; }  // -1 for none
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QColor textBackground(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void drawTitle(QPainter& p, const QRect& box, int flags, const QString& title, const QColor& back) const;

  ListKind kind_;
  const DialogFonts& fonts_;
  int dropRow_ = -1;
};

// A view of the bitmap's pixels (no copy); valid while the bitmap lives.
QImage imageOf(const Bitmap& bitmap);

// The width of every folder's cell: the widest title's, at least the icon's.
int folderCellWidth(const QAbstractItemModel& folders, const QFont& font);

QString titleOf(std::int32_t id);  // the record's title as UTF-8; empty without a record

}  // namespace wavenel
