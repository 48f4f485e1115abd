#include "ui/board_type_group.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>
#include <QRadioButton>

BoardTypeGroup::BoardTypeGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)) {
    // The focus goes to the selected item, not to the frame.
    setFocusPolicy(Qt::NoFocus);
    connect(group_, &QButtonGroup::idToggled, this, [this] { updateTabStop(); });
}

void BoardTypeGroup::updateTabStop() {
    // Tab visits only the selected item (the first one when none is); the
    // arrow keys move between the items.
    const int stop = qMax(0, itemIndex());
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void BoardTypeGroup::setItems(const QStringList& items) {
    qDeleteAll(buttons_);
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        group_->addButton(radio, i);
        buttons_.append(radio);
        radio->show();
    }
    arrangeButtons();
    updateTabStop();
}

QRadioButton* BoardTypeGroup::button(int index) const {
    return (index >= 0 && index < buttons_.size()) ? buttons_[index] : nullptr;
}

int BoardTypeGroup::itemIndex() const { return group_->checkedId(); }

void BoardTypeGroup::setItemIndex(int index) {
    if (QRadioButton* radio = button(index)) {
        radio->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    group_->setExclusive(false);
    for (QRadioButton* radio : buttons_) {
        radio->setChecked(false);
    }
    group_->setExclusive(true);
    updateTabStop();
}

QString BoardTypeGroup::itemText() const {
    const QRadioButton* radio = button(itemIndex());
    return radio != nullptr ? radio->text() : QString();
}

void BoardTypeGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void BoardTypeGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        arrangeButtons();
    }
}

int BoardTypeGroup::frameTop() const { return fontMetrics().height() / 2; }

void BoardTypeGroup::paintEvent(QPaintEvent*) {
    // The classic look: a frame whose top line runs through the caption, so
    // that the items have the whole height below the caption.
    // (The styles' own group frame leaves a caption-high band above itself.)
    QPainter painter(this);
    qDrawShadeRect(&painter, rect().adjusted(0, frameTop(), 0, 0), palette(), true, 1);

    const QString caption = title();
    if (caption.isEmpty()) {
        return;
    }
    const QFontMetrics metrics = fontMetrics();
    const QRect captionRect(6, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
    painter.fillRect(captionRect, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, captionRect, Qt::AlignCenter, palette(), isEnabled(), caption,
                          QPalette::WindowText);
}

void BoardTypeGroup::arrangeButtons() {
    if (buttons_.isEmpty()) {
        return;
    }
    const int top = fontMetrics().height();
    const int bottomMargin = 2;
    const int rowHeight =
        qMax(1, (height() - top - bottomMargin) / static_cast<int>(buttons_.size()));
    const int buttonHeight = qMin(rowHeight, qMax(fontMetrics().height() + 4, 17));
    for (int i = 0; i < buttons_.size(); ++i) {
        const int rowTop = top + i * rowHeight + (rowHeight - buttonHeight) / 2;
        buttons_[i]->setGeometry(8, rowTop, qMax(1, width() - 10), buttonHeight);
    }
}
