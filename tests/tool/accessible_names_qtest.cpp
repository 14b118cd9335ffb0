// What an assistive tool finds on every page: each edit has a name that says what it is, no two
// edits of one group share a name, read-only fields report themselves so, and the sub-page tabs
// carry their page's objectName like the main tabs.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "accessibility_ids.h"
#include "page_table.h"
#include "page_widgets.h"
#include "support/recording_api.h"
#include "support/tool_fixture.h"

using namespace qxtest;

namespace {

bool IsEdit(QWidget *w) {
    if (qobject_cast<QLineEdit *>(w))
        return qobject_cast<QComboBox *>(w->parentWidget()) == nullptr  // a combo box's own line edit
               && qobject_cast<QAbstractSpinBox *>(w->parentWidget()) == nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// What a screen reader announces: the accessible name (from the caption label for edits), and for
// combo boxes, whose accessible name on this platform is their text, the caption they are labelled by.
QString Name(QWidget *w) {
    if (qobject_cast<QComboBox *>(w)) {
        const QString name = qxtool::FieldName(w);
        return name == w->objectName() ? QString() : name;
    }
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The group a control belongs to: its nearest group box, else its page.
QWidget *GroupOf(QWidget *w, QWidget *page) {
    for (QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<QGroupBox *>(p))
            return p;
    return page;
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT
private slots:
    void everyEditIsNamedOnceInItsGroup() {
        TempHome home;
        home.Write("QXReader.ini", AllTabsShownIni());
        RecordingApi api;
        Window w(api);
        QStringList faults;
        for (const qxtool::PageInfo &info : qxtool::PageTable()) {
            QWidget *page = w->Page(QString::fromLatin1(info.name));
            QMap<QWidget *, QMap<QString, QString>> seen;  // group -> name -> objectName
            for (QWidget *c : page->findChildren<QWidget *>()) {
                if (!IsEdit(c) || !c->isVisibleTo(page))  // a hidden alternative panel is not there
                    continue;
                const QString name = Name(c);
                if (name.isEmpty()) {
                    faults << QStringLiteral("%1: %2 has no name").arg(info.name, c->objectName());
                    continue;
                }
                QMap<QString, QString> &names = seen[GroupOf(c, page)];
                if (names.contains(name))
                    faults << QStringLiteral("%1: %2 and %3 are both \"%4\"")
                                  .arg(info.name, names.value(name), c->objectName(), name);
                names.insert(name, c->objectName());
            }
        }
        for (const QString &fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY(faults.isEmpty());
    }

    void readOnlyFieldsSayTheyAreReadOnly() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        for (const char *name : {"EtMifareSN", "Et1443A"}) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w->findChild<QLineEdit *>(name));
            QVERIFY2(face->state().readOnly, name);
            QVERIFY2(!face->state().editable, name);
        }
    }

    void subPageTabsCarryTheirPagesNames() {
        qputenv("QXREADER_A11Y_IDS", "1");
        qxtool::AccessibilityIds::InstallIfRequested();
        TempHome home;
        RecordingApi api;
        Window w(api);
        for (const char *pages : {"pc_EV_SubPages", "pcMifarePlus"}) {
            auto *tabs = w->findChild<QTabWidget *>(pages);
            QVERIFY2(tabs, pages);
            QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
            QVERIFY(bar);
            QCOMPARE(bar->childCount(), tabs->count());
            for (int i = 0; i < tabs->count(); ++i) {
                const QString expected = tabs->widget(i)->objectName();
                QVERIFY2(!expected.isEmpty(), pages);
                QCOMPARE(bar->child(i)->text(QAccessible::Description), expected);
            }
        }
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_qtest.moc"
