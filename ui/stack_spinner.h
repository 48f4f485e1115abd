#pragma once

#include <optional>

#include <QTimer>
#include <QWidget>

class QLineEdit;

// A pair of arrow buttons tied to an edit: together they form one spin field.
// The position stays within the range (no wrap-around); every step writes the
// position into the edit as plain decimal text, and the Up and Down keys in
// the edit step it too. The edit's text is read whenever the position is
// needed: a whole number within the range (blanks around the digits are
// ignored) becomes the position; any other text, the empty one included,
// leaves the position where it was, and the next step starts from there. So
// the texts passed through while typing do not count, only the final one.
class StackSpinner : public QWidget {
    Q_OBJECT

public:
    explicit StackSpinner(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit);
    QLineEdit* associate() const { return associate_; }

    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    // The edit's text when it is a valid value, else the last position.
    int position() const;
    // Clamps to the range and writes the value into the edit.
    void setPosition(int value);
    // Moves by `steps` from the current position, stopping at the range ends.
    void stepBy(int steps);

    // The value of an edit text under the rule above, or nullopt.
    static std::optional<int> ParseWholeNumber(const QString& text, int minimum, int maximum);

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
    int minimum_ = 0;
    int maximum_ = 100;
    mutable int position_ = 0;
    Half pressed_ = Half::None;
    QTimer repeatTimer_;
};
