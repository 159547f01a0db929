#pragma once

#include "ui/common/filteredlineedit.h"

namespace morvaline::ui {

// A box for an "HH.MM" text. The caret goes to the end on every click and focus, typed
// characters pass the clock filter and always go to the end, Backspace takes the last one.
class ClockLineEdit : public FilteredLineEdit {
    Q_OBJECT

public:
    enum class Keys {
        AllButLeftUpDown,  // Right, Home, End and Delete keep their usual effect
        CharactersOnly,    // no key but typed characters and Backspace does anything
    };

    explicit ClockLineEdit(Keys keys, QWidget* parent = nullptr);

    void caretToEnd();

protected:
    bool discardKey(const QKeyEvent* event) const override;
    void applyKey(int key, QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Keys keys_;
};

}  // namespace morvaline::ui
