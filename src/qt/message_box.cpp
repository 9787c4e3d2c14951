#include "qt/message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace davrinex::qt {

QString CopyableMessageBox::copied_text() const {
  const QString rule = QStringLiteral("---------------------------\n");
  QString copied = rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule;
  for (const QAbstractButton* button : buttons()) {
    copied += button->text().remove(u'&') + QStringLiteral("   ");
  }
  copied += u'\n' + rule;
  return copied;
}

void CopyableMessageBox::keyPressEvent(QKeyEvent* event) {
  if (event != QKeySequence::Copy) {
    QMessageBox::keyPressEvent(event);
    return;
  }
  QGuiApplication::clipboard()->setText(copied_text());
}

}  // namespace davrinex::qt
