// The Qt backends of the file dialog and the message boxes, shown for real
// and answered from the event loop as a user would.
#include "qt/qt_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_dialog_driver.h"
#include "qt/startup_error.h"

namespace davrinex::qt {
namespace {

// Once a visible top-level widget of type W is open, runs `answer` on it.
template <class W>
void WhenOpen(std::function<void(W*)> answer) {
  QTimer::singleShot(20, [answer] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* widget = qobject_cast<W*>(top); widget != nullptr && widget->isVisible()) {
        answer(widget);
        return;
      }
    }
    WhenOpen<W>(answer);
  });
}

// The window's filter, as the layer hands it over.
const std::vector<ui::FileFilter> kCsvFilter = {{"CSV files", "*csv"}};

TEST(QtFileDialogTest, OneCsvFilterOneFileAndATypedNameThatDoesNotExist) {
  QtPlatform platform;
  const auto dialog = platform.create_file_dialog();
  QTemporaryDir folder;
  const QString missing = folder.filePath("not-there.log");
  WhenFileDialogOpens([&](QFileDialog* shown) {
    EXPECT_EQ(shown->nameFilters(), QStringList{"CSV files (*csv)"});
    EXPECT_EQ(shown->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(shown->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(shown->isModal());
    TypeAndAccept(shown, missing);
  });
  EXPECT_EQ(dialog->run("", kCsvFilter), std::optional<std::string>(missing.toStdString()));
}

TEST(QtFileDialogTest, StartsFromTheFileAcceptedLastAndGivesNothingOnCancel) {
  QtPlatform platform;
  const auto dialog = platform.create_file_dialog();
  QTemporaryDir folder;
  const QString last = folder.filePath("flight.csv");
  WhenFileDialogOpens([&](QFileDialog* shown) {
    EXPECT_EQ(shown->directory().absolutePath(), folder.path());
    EXPECT_EQ(shown->findChild<QLineEdit*>("fileNameEdit")->text(), last);
    shown->reject();
  });
  EXPECT_EQ(dialog->run(last.toStdString(), kCsvFilter), std::nullopt);
}

// The name field holds the full path of the file accepted last, also once
// the folder's listing has come in and selected that file; Enter on it
// opens that file again.
TEST(QtFileDialogTest, TheNameFieldHoldsTheFullPathAndEnterTakesIt) {
  QtPlatform platform;
  const auto dialog = platform.create_file_dialog();
  QTemporaryDir folder;
  const QString last = folder.filePath("flight.csv");
  QFile file(last);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Time;Roll\r\n0;1500\r\n");
  file.close();
  QString shown_text;
  WhenFileDialogOpens([&](QFileDialog* shown) {
    auto* field = shown->findChild<QLineEdit*>("fileNameEdit");
    // The listing of the folder comes in later and selects the file there.
    auto* list = shown->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    QDeadlineTimer deadline(5000);
    while (!list->selectionModel()->hasSelection() && !deadline.hasExpired()) {
      QTest::qWait(5);
    }
    EXPECT_TRUE(list->selectionModel()->hasSelection());
    shown_text = field->text();
    if (QCompleter* completer = field->completer(); completer != nullptr) {
      completer->popup()->hide();
    }
    PressEnterUntilClosed(shown, 100);
  });
  EXPECT_EQ(dialog->run(last.toStdString(), kCsvFilter),
            std::optional<std::string>(last.toStdString()));
  EXPECT_EQ(shown_text, last);
}

// Each entry becomes a name filter, its patterns apart by spaces; the
// first is chosen.
TEST(QtFileDialogTest, EachFilterEntryBecomesANameFilter) {
  QtPlatform platform;
  const auto dialog = platform.create_file_dialog();
  WhenFileDialogOpens([&](QFileDialog* shown) {
    EXPECT_EQ(shown->nameFilters(), (QStringList{"Logs (*.csv *.txt)", "All files (*)"}));
    EXPECT_EQ(shown->selectedNameFilter(), "Logs (*.csv *.txt)");
    shown->reject();
  });
  EXPECT_EQ(dialog->run("", {{"Logs", "*.csv;*.txt"}, {"All files", "*"}}), std::nullopt);
}

TEST(QtMessageBoxTest, TheErrorBoxHasTheStopIconOneOkButtonAndTheTitle) {
  QtPlatform platform;
  WhenOpen<QMessageBox>([](QMessageBox* shown) {
    EXPECT_EQ(shown->windowTitle(), "Davrinex");
    EXPECT_EQ(shown->text(), QStringLiteral(u"Brak pliku „x”."));
    EXPECT_EQ(shown->icon(), QMessageBox::Critical);
    EXPECT_EQ(shown->standardButtons(), QMessageBox::Ok);
    shown->accept();
  });
  platform.message_box().show("Brak pliku \x84x\x94.", "Davrinex", ui::MessageIcon::stop);
}

// Ctrl+C copies the title and the text, as the system's box does, with
// the focus on the OK button and nothing selected.
TEST(QtMessageBoxTest, CtrlCCopiesTheTitleAndTheText) {
  QtPlatform platform;
  QGuiApplication::clipboard()->setText("before");
  WhenOpen<QMessageBox>([](QMessageBox* shown) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : shown, Qt::Key_C, Qt::ControlModifier);
    shown->accept();
  });
  platform.message_box().show("Failed to set data for 'roll_pos'", "Davrinex",
                              ui::MessageIcon::stop);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "---------------------------\n"
            "Davrinex\n"
            "---------------------------\n"
            "Failed to set data for 'roll_pos'\n"
            "---------------------------\n"
            "OK   \n"
            "---------------------------\n");
}

TEST(QtMessageBoxTest, CtrlCCopiesTheApplicationErrorBoxToo) {
  QGuiApplication::clipboard()->setText("before");
  WhenOpen<QMessageBox>([](QMessageBox* shown) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : shown, Qt::Key_C, Qt::ControlModifier);
    shown->accept();
  });
  show_application_error(std::runtime_error("Not enough timers available"));
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(
      copied.startsWith("---------------------------\nApplication Error\n"
                        "---------------------------\nException runtime_error in module "));
  EXPECT_TRUE(
      copied.endsWith(".\nNot enough timers available.\n---------------------------\n"
                      "OK   \n---------------------------\n"));
}

TEST(QtMessageBoxTest, TheApplicationErrorBoxNamesTheKindAndTheMessage) {
  WhenOpen<QMessageBox>([](QMessageBox* shown) {
    EXPECT_EQ(shown->windowTitle(), "Application Error");
    EXPECT_TRUE(shown->text().startsWith("Exception runtime_error in module "));
    EXPECT_TRUE(shown->text().endsWith(".\nNot enough timers available."));
    EXPECT_EQ(shown->icon(), QMessageBox::Critical);
    shown->accept();
  });
  show_application_error(std::runtime_error("Not enough timers available"));
}

}  // namespace
}  // namespace davrinex::qt
