#include "hex_key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "hex_text.h"

namespace qxtool {

void KeyFilter::Install(QLineEdit *edit, Kind kind, Enter enter) {
    edit->installEventFilter(new KeyFilter(kind, enter, edit));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (edit == nullptr)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (enter_ == Enter::Pass)
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &tab);
        return true;
    }
    const QString text = key->text();
    if (key->key() == Qt::Key_Backspace || text.size() != 1 || !text[0].isPrint() ||
        (key->modifiers() & Qt::ControlModifier))
        return false;
    const char typed = text[0].toLatin1();
    const char passed = kind_ == Kind::Hex ? HexKeyFilter(typed) : DecimalKeyFilter(typed);
    if (passed != 0 && !edit->isReadOnly())
        edit->insert(QString(QChar::fromLatin1(passed)));
    return true;
}

}  // namespace qxtool
