#include "accessible_items.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QWindow>
#include <vector>

namespace qxtool {

namespace {

bool IdsRequested() {
    return !qEnvironmentVariableIsEmpty("QXREADER_A11Y_IDS");
}

QString StripAmpersands(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

QRect GlobalRect(const QWidget *widget, const QRect &local) {
    return local.isEmpty() ? QRect() : QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// One tab of a tab bar; owned by the bar's interface.
class TabItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabItem(QTabBar *bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = bar_->accessibleTabName(index_);
            return name.isEmpty() ? StripAmpersands(bar_->tabText(index_)) : name;
        }
        if (t == QAccessible::Description) {
            const QString id = bar_->tabData(index_).toString();
            return IdsRequested() && !id.isEmpty() ? id : bar_->tabToolTip(index_);
        }
        return {};
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool shown = bar_->isTabVisible(index_) && bar_->isVisible();
        s.invisible = !shown;
        s.offscreen = !shown || !bar_->rect().intersects(bar_->tabRect(index_));
        s.disabled = !bar_->isTabEnabled(index_);
        s.selectable = shown;
        s.focusable = shown;
        s.selected = index_ == bar_->currentIndex();
        s.focused = s.selected && bar_->hasFocus();
        return s;
    }

    QRect rect() const override {
        if (!isValid() || !bar_->isTabVisible(index_))
            return {};
        return GlobalRect(bar_, bar_->tabRect(index_));
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && isValid() && bar_->isTabVisible(index_))
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

class TabBarItems : public QAccessibleWidget {
public:
    explicit TabBarItems(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarItems() override {
        for (QAccessible::Id id : ids_) {
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    QTabBar *Bar() const { return static_cast<QTabBar *>(object()); }
    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= Bar()->count())
            return nullptr;
        if (ids_.size() <= static_cast<std::size_t>(index))
            ids_.resize(static_cast<std::size_t>(index) + 1, 0);
        QAccessible::Id &id = ids_[static_cast<std::size_t>(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new TabItem(Bar(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *item) const override {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] != 0 && QAccessible::accessibleInterface(ids_[i]) == item)
                return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint local = Bar()->mapFromGlobal(QPoint(x, y));
        const int index = Bar()->tabAt(local);
        return index >= 0 && Bar()->isTabVisible(index) ? child(index) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> ids_;
};

// An entry of a menu or menu bar.
class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItem(QAction *action) : action_(action) {}

    bool isValid() const override { return action_ != nullptr && Owner() != nullptr; }
    QObject *object() const override { return action_; }
    QWindow *window() const override { return Owner() ? Owner()->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(Owner()); }
    QAccessibleInterface *child(int index) const override {
        return index == 0 && action_ && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu())
                                                        : nullptr;
    }
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *item) const override {
        return childCount() == 1 && child(0) == item ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QString text(QAccessible::Text t) const override {
        if (!action_)
            return {};
        switch (t) {
            case QAccessible::Name:
                return StripAmpersands(action_->text());
            case QAccessible::Description:
                return IdsRequested() && !action_->objectName().isEmpty() ? action_->objectName()
                                                                          : action_->statusTip();
            case QAccessible::Accelerator:
                return action_->shortcut().toString(QKeySequence::NativeText);
            default:
                return {};
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        QWidget *owner = Owner();
        if (!action_ || !owner) {
            s.invalid = true;
            return s;
        }
        s.invisible = !action_->isVisible() || !owner->isVisible();
        s.disabled = !action_->isEnabled();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        s.hasPopup = action_->menu() != nullptr;
        s.focusable = !s.disabled;
        if (auto *menu = qobject_cast<QMenu *>(owner))
            s.focused = menu->activeAction() == action_;
        if (auto *bar = qobject_cast<QMenuBar *>(owner))
            s.focused = bar->activeAction() == action_;
        return s;
    }

    QRect rect() const override {
        QWidget *owner = Owner();
        if (!owner)
            return {};
        if (auto *menu = qobject_cast<QMenu *>(owner))
            return GlobalRect(menu, menu->actionGeometry(action_));
        if (auto *bar = qobject_cast<QMenuBar *>(owner))
            return GlobalRect(bar, bar->actionGeometry(action_));
        return {};
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override {
        if (!action_ || action_->isSeparator() || !action_->isEnabled())
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override {
        if (!action_ || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            if (auto *bar = qobject_cast<QMenuBar *>(Owner()))
                bar->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The menu or menu bar that shows the entry.
    QWidget *Owner() const {
        if (!action_)
            return nullptr;
        for (QObject *o : action_->associatedObjects()) {
            if (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o))
                return static_cast<QWidget *>(o);
        }
        return nullptr;
    }

    QPointer<QAction> action_;
};

// A read-only line edit: Qt's own interface reports every line edit as editable. This one reports
// the read-only state alone and gives the text as the value.
class ReadOnlyEdit : public QAccessibleWidget {
public:
    explicit ReadOnlyEdit(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}
    QLineEdit *Edit() const { return static_cast<QLineEdit *>(object()); }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = Edit()->isReadOnly();
        s.editable = !s.readOnly;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Edit()->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *Factory(const QString &className, QObject *object) {
    if (className == QLatin1String("QLineEdit")) {
        auto *edit = qobject_cast<QLineEdit *>(object);
        return edit && edit->isReadOnly() ? new ReadOnlyEdit(edit) : nullptr;
    }
    if (className == QLatin1String("QTabBar") && object && object->isWidgetType())
        return new TabBarItems(static_cast<QTabBar *>(object));
    if (className == QLatin1String("QAction") && qobject_cast<QAction *>(object))
        return new MenuItem(static_cast<QAction *>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibleItems() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

}  // namespace qxtool
