// A QMessageBox whose Ctrl+C copies the box's title, text and buttons, laid
// out as the system's own message box on Windows copies them, whether or
// not any text is selected: how a user hands an error message on.
#pragma once

#include <QMessageBox>

namespace davrinex::qt {

class CopyableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString copied_text() const;
};

}  // namespace davrinex::qt
