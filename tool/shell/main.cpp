// QXReader: the workbench for the contactless readers of the QX family.
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

#include "accessibility_ids.h"
#include "reader_api.h"
#include "reader_main_form.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QXReader"));

  // One instance per user: a lock file in the user's runtime folder.
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  QLockFile lock(runtime + QStringLiteral("/qxreader.lock"));
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) {
    QMessageBox::critical(nullptr, QStringLiteral("QXReader"), QStringLiteral("System already process!"));
    return 1;
  }

  qxtool::AccessibilityIds::InstallIfRequested();
  qxtool::TReaderMainForm form(qxtool::ReaderApi::Library());
  form.show();
  return app.exec();
}
