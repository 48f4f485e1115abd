#pragma once

#include <QTimer>
#include <QWidget>

#include "engine/stack_count.h"

class QLineEdit;

// A pair of arrow buttons tied to an edit: together they form the spin field
// of the stack count. The position stays within the engine's stack range (no
// wrap-around); every step writes the position into the edit as plain
// decimal text, and the Up and Down keys in the edit step it too. The edit's
// text is read whenever the position is needed: a text that ParseStackCount
// takes becomes the position; any other text, a blank one included, leaves
// the position where it was, and the next step starts from there. So the
// texts passed through while typing do not count, only the final one.
class StackSpinner : public QWidget {
    Q_OBJECT

public:
    explicit StackSpinner(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit);
    QLineEdit* associate() const { return associate_; }

    static constexpr int minimum() { return tarvex::kMinStackCount; }
    static constexpr int maximum() { return tarvex::kMaxStackCount; }

    // The edit's text when it is a valid value, else the last position.
    int position() const;
    // Clamps to the range and writes the value into the edit.
    void setPosition(int value);
    // Moves by `steps` from the current position, stopping at the range ends.
    void stepBy(int steps);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Half { None, Up, Down };

    void onRepeat();
    void stopRepeat();
    QRect halfRect(Half half) const;

    QLineEdit* associate_ = nullptr;
    mutable int position_ = minimum();
    Half pressed_ = Half::None;
    QTimer repeatTimer_;
};
