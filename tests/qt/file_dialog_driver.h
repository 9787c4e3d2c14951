// Drives the real file dialog from the event loop as a user does: wait for
// it to open, paste a name into its name field, press Enter. The completion
// list that the name opens takes the Enter key while it shows, and it may
// show a little later than the paste, so Enter is pressed again (the list
// closed first) until the dialog has gone. A dialog that will not go is
// cancelled after a few seconds, so that a failing test fails, not hangs.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace davrinex::qt {

inline void PressEnterUntilClosed(QPointer<QFileDialog> dialog, int tries_left) {
  if (dialog == nullptr || !dialog->isVisible()) {
    return;
  }
  if (tries_left == 0) {
    dialog->reject();
    return;
  }
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (QCompleter* completer = field->completer(); completer != nullptr) {
    completer->popup()->hide();
  }
  QTest::keyClick(field, Qt::Key_Return);
  QTimer::singleShot(50, [dialog, tries_left] { PressEnterUntilClosed(dialog, tries_left - 1); });
}

inline void TypeAndAccept(QFileDialog* dialog, const QString& name) {
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (field == nullptr) {
    dialog->reject();
    return;
  }
  // Pasted whole: typed key by key, the dialog's completion races with the
  // typing and may cut the path.
  QGuiApplication::clipboard()->setText(name);
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  PressEnterUntilClosed(dialog, 100);
}

// Once a file dialog shows, runs `answer` on it.
inline void WhenFileDialogOpens(std::function<void(QFileDialog*)> answer) {
  QTimer::singleShot(20, [answer] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(top);
          dialog != nullptr && dialog->isVisible()) {
        answer(dialog);
        return;
      }
    }
    WhenFileDialogOpens(answer);
  });
}

// Once a file dialog shows, pastes `name` into it and accepts it.
inline void AnswerFileDialog(const QString& name) {
  WhenFileDialogOpens([name](QFileDialog* dialog) { TypeAndAccept(dialog, name); });
}

}  // namespace davrinex::qt
