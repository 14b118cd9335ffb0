// "Open multi-com ports": the serial ports and the baud rate of the
// multi-port edition.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace qxtool {

class TMultiCommLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TMultiCommLoginForm(QWidget *parent = nullptr);

    QListWidget *NotSelected() const { return notSelectedList_; }
    QListWidget *Selected() const { return selectedList_; }
    QStringList SelectedPorts() const;
    int SelectedBaudRate() const;

public slots:
    void SelectOne();    // ">"
    void UnselectOne();  // "<"
    void SelectAll();    // ">>"
    void UnselectAll();  // "<<"

private:
    static void MoveCurrent(QListWidget *from, QListWidget *to);
    static void Fill(QListWidget *list);

    QListWidget *notSelectedList_;
    QListWidget *selectedList_;
    QComboBox *baud_;
};

}  // namespace qxtool
