#include "config/settings_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "config/dialog_templates.h"
#include "config/flags_page.h"
#include "config/help_about_pages.h"
#include "config/options_page.h"
#include "config/photo_chooser.h"
#include "dialog/link_target.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

QString uiText(std::uint32_t id, const char* defaultText) {
  return QString::fromStdString(text(id, defaultText));
}

// What the user does: keys, mouse, wheel, touch and pen, whichever window
// of the application (the dialog or a chooser it opened) they go to.
bool isUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

}  // namespace

void registerDialogClass() {
  if (!QCoreApplication::instance()) QApplication::setDesktopSettingsAware(false);
}

void ensureDialogApplication() {
  if (QCoreApplication::instance()) return;
  registerDialogClass();
  static int argc = 1;
  static char name[] = "wavenel";
  static char* argv[] = {name, nullptr};
  // Qt cannot be taken down and started again within one process, and
  // tearing it down among the static destructors at exit races with Qt's
  // own globals: the application is made once and deliberately never
  // destroyed (it stays reachable, so leak checkers do not report it).
  [[maybe_unused]] static QApplication* const application = new QApplication(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setQuitOnLastWindowClosed(false);
}

bool openLinkAddress() {
  const std::optional<std::string> address = linkAddress();
  return address && mayOpenLink(*address) && QProcess::startDetached("xdg-open", {QString::fromStdString(*address)});
}

int runSettingsDialog(DialogOwner* owner, int page, DisplayModeTable* modes, std::uintptr_t ownerWindow) {
  DialogRun run(owner);
  ensureDialogApplication();  // Qt and its fonts
  int result = 0;
  const ResourceModule& module = languageModule();
  if (hasTemplate(module, kFrameTemplate)) {  // a language module without the frame shows nothing
    SettingsDialog dialog(module, {owner, page, modes, {}, ownerWindow});
    result = dialog.exec() == 1 ? 1 : 0;
  }
  run.close(result);
  return result;
}

SettingsDialog::SettingsDialog(const ResourceModule& module, Options options)
    : setup_(std::move(options)),
      background_(loadBackgroundPicture()),
      ownerDrawn_(new OwnerDrawnButtons(fonts_, this)),
      frameState_(setup_.owner) {
  if (!setup_.chooser) setup_.chooser = fileDialogChooser(this);
  setFont(fonts_.window);
  frame_ = loadTemplate(module, kFrameTemplate, this);
  if (!frame_) frame_ = new QWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  tabs_ = control<QTabWidget>(*frame_, kTabControl);
  if (!tabs_) tabs_ = new QTabWidget(frame_);
  setUpFrame();
  buildPages(module);
  for (QWidget* child : findChildren<QWidget*>()) child->setFont(fonts_.control);
  ownerDrawn_->adopt(*this);
  showFirstPage(setup_.page);
  if (flags_) flags_->selectFolder(settings().selectedFolder);
  adjustSize();
  centreOnScreen();
  stayAboveOwner();
  // The wait for input counts from the last input, wherever in the dialog.
  qApp->installEventFilter(this);
  // SIGTERM: the dialog ends as if cancelled.
  if (termination_.readFd() >= 0) {
    terminationNotifier_ = new QSocketNotifier(termination_.readFd(), QSocketNotifier::Read, this);
    connect(terminationNotifier_, &QSocketNotifier::activated, this, [this] {
      terminationNotifier_->setEnabled(false);
      if (!frameState_.closing()) cancel();
    });
  }
}

SettingsDialog::~SettingsDialog() {
  qApp->removeEventFilter(this);
  delete terminationNotifier_;  // before the watch closes the pipe it reads
  second_.stop();
  pages_.clear();
}

void SettingsDialog::setUpFrame() {
  second_.setInterval(1000);
  connect(&second_, &QTimer::timeout, this, &SettingsDialog::tick);
  second_.start();
  setWindowTitle(uiText(kCaptionText, "#0Wavenel#"));
  setWindowIcon(loadDialogIcon(kProgramIcon));
  if (auto* ok = control<QAbstractButton>(*frame_, kOkButton)) connect(ok, &QAbstractButton::clicked, this, &SettingsDialog::ok);
  if (auto* cancel = control<QAbstractButton>(*frame_, kCancelButton))
    connect(cancel, &QAbstractButton::clicked, this, &SettingsDialog::cancel);
  if (auto* link = control<QAbstractButton>(*frame_, kLinkButton)) {
    link->setText(uiText(kLinkText, "Get updates and help on our web site"));
    // A button that would lead nowhere is not shown.
    link->setVisible(linkAddress().has_value());
    connect(link, &QAbstractButton::clicked, this, &SettingsDialog::openSite);
  }
  tabs_->installEventFilter(this);
}

void SettingsDialog::buildPages(const ResourceModule& module) {
  for (const DialogTab& row : kDialogTabs) {
    QWidget* window = loadTemplate(module, row.templateId, nullptr);
    // A missing page keeps its tab, which then shows nothing.
    const int tab = tabs_->addTab(window ? window : new QWidget, uiText(row.textId, row.defaultText));
    pages_[row.page] = {window, tab};
    if (!window) continue;
    window->setAutoFillBackground(false);
    if (row.page == kOptionsPage) (options_ = new OptionsPage(*window, setup_.owner, setup_.modes))->setUp();
    if (row.page == kFlagsPage) (flags_ = new FlagsPage(*window, fonts_, setup_.chooser))->setUp();
    if (row.page == kHelpPage) setUpHelpPage(*window);
    if (row.page == kAboutPage) (about_ = new AboutPage(*window, [this] { openSite(); }))->setUp();
  }
}

void SettingsDialog::showFirstPage(int requested) {
  const int page = firstPage(requested, [this](int p) { return pageWindow(p) != nullptr; });
  auto it = pages_.find(page);
  const int tab = it != pages_.end() && it->second.tab >= 0 ? it->second.tab : 0;
  tabs_->setCurrentIndex(tab);
}

int SettingsDialog::currentPage() const {
  for (const auto& [page, entry] : pages_)
    if (entry.tab == tabs_->currentIndex() && entry.window) return page;
  return 0;
}

QWidget* SettingsDialog::pageWindow(int page) const {
  auto it = pages_.find(page);
  return it == pages_.end() ? nullptr : it->second.window;
}

// Centred on the screen, kept inside its work area.
void SettingsDialog::centreOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  auto box = [](const QRect& r) { return Box{r.left(), r.top(), r.width(), r.height()}; };
  const QSize size = frameGeometry().size().expandedTo(this->size());
  const auto [left, top] = framePosition(box(screen->geometry()), box(screen->availableGeometry()), {size.width(), size.height()});
  move(left, top);
}

void SettingsDialog::stayAboveOwner() {
  const std::uintptr_t id = setup_.owner ? setup_.owner->nativeWindow() : setup_.ownerWindow;
  if (id == 0 || QGuiApplication::platformName() != "xcb") return;
  ownerWindow_.reset(QWindow::fromWinId(static_cast<WId>(id)));
  winId();  // makes the native window
  if (ownerWindow_ && windowHandle()) windowHandle()->setTransientParent(ownerWindow_.get());
}

void SettingsDialog::ok() {
  frameState_.ok(options_ ? std::optional<int>(options_->ratePosition()) : std::nullopt,
                 flags_ ? std::optional<int>(flags_->delayPosition()) : std::nullopt);
  done(1);
}

void SettingsDialog::cancel() {
  frameState_.cancel();
  closeNestedDialogs();
  done(0);
}

// A file chooser opened from a page runs a modal loop of its own inside the
// dialog's: it closes first, so that it is not left on the screen and the
// dialog's loop can end.
void SettingsDialog::closeNestedDialogs() {
  for (QDialog* nested : findChildren<QDialog*>())
    if (nested->isVisible()) nested->reject();
}

void SettingsDialog::openSite() {
  if (openLinkAddress()) frameState_.siteOpened();
  ok();
}

void SettingsDialog::tick() {
  if (frameState_.tick()) cancel();
}

void SettingsDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBackground(painter, *this, *this, background_);
}

bool SettingsDialog::event(QEvent* event) {
  if (event->type() == QEvent::Show) {
    // A tiling Wayland compositor would stretch the dialog over its tile;
    // one of a fixed size it floats, as drawn.
    if (QGuiApplication::platformName() == "wayland") setFixedSize(size());
    raise();  // the frame comes up above the saver's window
    activateWindow();
  }
  if (event->type() == QEvent::WindowDeactivate) frameState_.deactivated();
  return QDialog::event(event);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (isUserInput(*event)) frameState_.input();
  return QDialog::eventFilter(watched, event);
}

}  // namespace wavenel
