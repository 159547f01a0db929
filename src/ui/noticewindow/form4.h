#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace morvaline::ui {

// The notice that a forbidden change of the system clock was undone.
class Form4 : public QWidget {
    Q_OBJECT

public:
    explicit Form4(QWidget* parent = nullptr);

    // The notice's text.
    void SetNotice(const QString& text);

private:
    QLabel* Label1;
    QPushButton* Command1;
};

}  // namespace morvaline::ui
