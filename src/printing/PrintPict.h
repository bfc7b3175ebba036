#pragma once

#include "printing/PrintHost.h"

#include <QDialog>

namespace quillane {

// The print window: a fresh one for every press of Print, released when closed.
class TPrint1 : public QDialog {
    Q_OBJECT
public:
    explicit TPrint1(PrintHost& host, QWidget* parent = nullptr);
    ~TPrint1() override;
    void FormCreate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    PrintHost& m_host;
};

// The program-wide reference to the print window that exists, if any.
inline TPrint1* Print1 = nullptr;

} // namespace quillane
