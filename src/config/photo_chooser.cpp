#include "config/photo_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace wavenel {

PhotoChooser fileDialogChooser(QWidget* parent) {
  QPointer<QWidget> owner(parent);
  return [owner](const PhotoChooserRequest& request) {
    QFileDialog dialog(owner);
    // "*.JPG;*.PNG" as Qt writes a filter; matching ignores letter case.
    QString patterns = QString::fromStdString(request.filterPattern).replace(';', ' ');
    dialog.setNameFilter(QString::fromStdString(request.filterName) + " (" + patterns + ")");
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setFileMode(request.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    const QStringList files = dialog.selectedFiles();
    if (files.size() == 1) {
      chosen.push_back(QFile::encodeName(files.front()).toStdString());
    } else if (files.size() > 1) {
      chosen.push_back(QFile::encodeName(QFileInfo(files.front()).absolutePath()).toStdString());
      for (const QString& file : files) chosen.push_back(QFile::encodeName(QFileInfo(file).fileName()).toStdString());
    }
    return chosen;
  };
}

}  // namespace wavenel
