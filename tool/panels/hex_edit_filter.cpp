#include "hex_edit_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "hex_text.h"

namespace qxtool {

void HexEditFilter::Install(QLineEdit *edit) {
    edit->installEventFilter(new HexEditFilter(edit));
}

bool HexEditFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;  // editing, navigation and shortcut keys
    const char passed = text[0].unicode() < 128 ? qxtool::HexKeyFilter(text[0].toLatin1()) : 0;
    if (passed == 0)
        return true;
    if (passed != text[0].toLatin1()) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            edit->insert(QString(QChar(passed)));
        return true;
    }
    return false;
}

}  // namespace qxtool
