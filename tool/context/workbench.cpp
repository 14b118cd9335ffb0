#include "workbench.h"

#include "ini_text.h"
#include "program_folder.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QVariant>
#include <QWidget>

namespace qxtool {

void MarkSettingsWriter(QObject *control) {
    if (control)
        control->setProperty("tag", kSettingsWriterTag);
}

bool Workbench::WriteSetting(const QString &section, const QString &key, const QString &value, QString *error) {
    const QString path = QString::fromStdString(settings_.Path());
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No settings file");
        return false;
    }
    if (!EnsureFolder(QFileInfo(path).absolutePath(), error))
        return false;
    std::string why;
    // Re-read first, so that edits made to the file meanwhile are kept.
    if (!settings_.Load()) {
        if (error)
            *error = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    std::string keyBytes, valueBytes;
    if (!IniBytes(settings_, key, &keyBytes) || !IniBytes(settings_, value, &valueBytes)) {
        if (error)
            *error = QStringLiteral("%1 holds no character for '%2'").arg(path, key + "=" + value);
        return false;
    }
    if (settings_.WriteString(section.toStdString(), keyBytes, valueBytes, &why))
        return true;
    if (error)
        *error = QString::fromStdString(why);
    return false;
}

void Workbench::ShowMessage(MessageKind kind, const QString &caption, const QString &text) {
    if (messageHook_) {
        messageHook_(kind, caption, text);
        return;
    }
    QWidget *parent = qobject_cast<QWidget *>(this->parent());
    if (parent)
        parent = parent->window();
    if (kind == MessageKind::Error) {
        QMessageBox::critical(parent, caption, text);
    } else if (kind == MessageKind::Information) {
        QMessageBox::information(parent, caption, text);
    } else {
        QMessageBox::warning(parent, caption, text);
    }
}

void Workbench::SetLog(ResultLog *log) {
    if (log_)
        disconnect(log_, nullptr, this, nullptr);
    log_ = log;
    if (!log_)
        return;
    connect(log_, &ResultLog::statusLogged, this, [this] { emit statusNote(QString()); });
    connect(log_, &ResultLog::unlistedResult, this, [this](int code) { emit statusNote(UnlistedResultNote(code)); });
}

QString Workbench::UnlistedResultNote(int code) const {
    if (code < 0)
        return linkOpen ? QStringLiteral("No reply from the reader") : QStringLiteral("No port open");
    return QStringLiteral("The reader answered with code 0x%1")
        .arg(QString::number(code, 16).toUpper().rightJustified(2, u'0'));
}

QWidget *Workbench::PageNamed(const QString &name) const {
    for (QWidget *page : pages_) {
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

bool Workbench::LockPage(QWidget *page) {
    if (lockedPage_ != nullptr && lockedPage_ != page)
        return false;
    lockedPage_ = page;
    return true;
}

void Workbench::UnlockPage(const QWidget *page) {
    if (lockedPage_ == page)
        lockedPage_ = nullptr;
}

}  // namespace qxtool
