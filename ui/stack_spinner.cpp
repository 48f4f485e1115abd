/*
 * Draws two stacked arrow buttons and turns mouse presses on them, a held button, and the Up and
 * Down keys of a tied line edit into steps of one bounded number. Every such step goes through
 * stepBy(), which reads the edit afresh through position(), adds the step and writes the clamped
 * result back. The number thus lives in two places, the edit's text and position_, and the text
 * wins whenever it parses. A press sets pressed_ and starts repeatTimer_; stopRepeat() ends both
 * together.
 */
#include "ui/stack_spinner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Hold-to-repeat timing of the arrows, close to the usual desktop feel.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;

}  // namespace

StackSpinner::StackSpinner(QWidget* parent) : QWidget(parent) {
    // A click on the arrows leaves the keyboard focus where it was, so the user can go on typing
    // in the edit.
    setFocusPolicy(Qt::NoFocus);
    repeatTimer_.setSingleShot(false);
    connect(&repeatTimer_, &QTimer::timeout, this, &StackSpinner::onRepeat);
}

// The edit's earlier text is overwritten with position_, not read. Null unties the current edit
// and keeps the last position.
void StackSpinner::setAssociate(QLineEdit* edit) {
    if (associate_ != nullptr) {
        associate_->removeEventFilter(this);
        disconnect(associate_, nullptr, this, nullptr);
    }
    associate_ = edit;
    if (associate_ != nullptr) {
        associate_->installEventFilter(this);
        associate_->setText(QString::number(position_));
    }
}

int StackSpinner::position() const {
    if (associate_ != nullptr) {
        const QByteArray text = associate_->text().toUtf8();
        if (const std::optional<std::int32_t> typed = tarvex::ParseStackCount(
                std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                std::nullopt)) {
            position_ = *typed;
        }
    }
    return position_;
}

void StackSpinner::setPosition(int value) {
    position_ = qBound(minimum(), value, maximum());
    if (associate_ != nullptr) {
        // Written even when the value did not change: after an invalid text
        // the edit shows again the value that counts.
        associate_->setText(QString::number(position_));
    }
}

void StackSpinner::stepBy(int steps) {
    // Added in 64 bits, so that a huge step cannot overflow an int before the clamp: the maximum
    // plus 1 just gives the maximum again.
    const long long target = static_cast<long long>(position()) + steps;
    setPosition(static_cast<int>(std::clamp<long long>(target, minimum(), maximum())));
}

QSize StackSpinner::sizeHint() const { return {16, 21}; }

bool StackSpinner::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps a handled arrow key from the edit itself. While the spinner is disabled
    // the keys pass through untouched.
    if (watched == associate_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up) {
            stepBy(1);
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            stepBy(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRect StackSpinner::halfRect(Half half) const {
    const int upHeight = height() / 2;
    if (half == Half::Up) {
        return {0, 0, width(), upHeight};
    }
    // The lower half takes the odd pixel: a height of 21 gives 10 above and 11 below, with no gap
    // between them.
    return {0, upHeight, width(), height() - upHeight};
}

void StackSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const Half half : {Half::Up, Half::Down}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halfRect(half);
        button.state |= (pressed_ == half) ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);

        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = button.rect.adjusted(3, 2, -3, -2);
        if (pressed_ == half) {
            arrow.rect.translate(1, 1);
        }
        style()->drawPrimitive(
            half == Half::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
            &painter, this);
    }
}

void StackSpinner::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = halfRect(Half::Up).contains(event->position().toPoint()) ? Half::Up : Half::Down;
    update();
    onRepeat();
    repeatTimer_.start(kRepeatDelayMs);
}

void StackSpinner::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        stopRepeat();
    }
    QWidget::mouseReleaseEvent(event);
}

void StackSpinner::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        stopRepeat();
    }
    QWidget::changeEvent(event);
}

void StackSpinner::onRepeat() {
    if (pressed_ == Half::None) {
        repeatTimer_.stop();
        return;
    }
    // The press calls this before the timer starts, so the first step comes at once and leaves the
    // interval alone. The first tick, after 400 ms, finds the long delay still set and shortens it
    // to 60 ms.
    if (repeatTimer_.isActive() && repeatTimer_.interval() != kRepeatIntervalMs) {
        repeatTimer_.setInterval(kRepeatIntervalMs);
    }
    stepBy(pressed_ == Half::Up ? 1 : -1);
}

void StackSpinner::stopRepeat() {
    repeatTimer_.stop();
    pressed_ = Half::None;
    update();
}
