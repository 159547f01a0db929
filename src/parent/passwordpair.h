#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace morvaline::ui {
class FilteredLineEdit;
}

namespace morvaline::parent {

// A password typed twice into boxes with the settings dialog's key rules (stars, the keyboard
// held while typing).
class PasswordPair {
public:
    PasswordPair(QWidget* parent, const QString& firstName, const QString& againName);

    ui::FilteredLineEdit* first() const { return first_; }
    ui::FilteredLineEdit* again() const { return again_; }

    // The password when both boxes hold the same valid one; otherwise nothing, and `fault`
    // says what is wrong in the parent's words.
    std::optional<QString> password(QString* fault) const;
    void clear();

private:
    ui::FilteredLineEdit* first_;
    ui::FilteredLineEdit* again_;
};

}  // namespace morvaline::parent
