#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned frame of mutually exclusive items in one column, the items
// spread evenly over the area below the caption. The selected item is known
// by its index: -1 when none is selected.
class BoardTypeGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit BoardTypeGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    int count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* button(int index) const;

    int itemIndex() const;
    // -1, or an index out of range, clears the selection.
    void setItemIndex(int index);
    // The text of the selected item; empty when none is selected.
    QString itemText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrangeButtons();
    void updateTabStop();
    int frameTop() const;

    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
};
