#pragma once

#include <QDialog>

namespace quillane {

// The options window. It lives for the whole run: closing it only hides it.
class TSetOptn1 : public QDialog {
    Q_OBJECT
public:
    explicit TSetOptn1(QWidget* parent = nullptr);
    void FormCreate();
};

} // namespace quillane
