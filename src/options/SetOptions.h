#pragma once

#include "options/OptionsHost.h"

#include <QDialog>

namespace quillane {

// The options window. It lives for the whole run: closing it only hides it.
class TSetOptn1 : public QDialog {
    Q_OBJECT
public:
    explicit TSetOptn1(OptionsHost& host, QWidget* parent = nullptr);
    void FormCreate();

private:
    OptionsHost& m_host;
};

// The program-wide reference to the options window.
inline TSetOptn1* SetOptn1 = nullptr;

} // namespace quillane
