#include "workbench.h"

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
    if (settings_.WriteString(section.toStdString(), key.toStdString(), value.toStdString(), &why))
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

QWidget *Workbench::PageNamed(const QString &name) const {
    for (QWidget *page : pages_) {
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

}  // namespace qxtool
