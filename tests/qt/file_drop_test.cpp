// Files that reach the window without the dialog: a file URL dropped onto
// the real window opens it; text, remote URLs and drops while a box is open
// are refused. And the command line's file argument.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qt/open_file.h"
#include "qt_window_fixture.h"

namespace davrinex::qt {
namespace {

const QString kFlight = QStringLiteral(DAVRINEX_EXAMPLES_DIR "/flight.csv");
const QString kFlightHex = QStringLiteral(DAVRINEX_EXAMPLES_DIR "/flight-hex.csv");

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}
std::unique_ptr<QMimeData> Text(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

class FileDropTest : public QtWindowTest {
 protected:
  static constexpr Qt::DropActions kAnyAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

  // A drag onto the centre of `target` as Qt delivers it: it enters, moves
  // and is dropped. Qt sends the move and the drop only to the widget that
  // accepted the entering drag, and a drag refused there ends; the cursor
  // then shows the refusal. The action the drop was accepted with, or
  // IgnoreAction.
  static Qt::DropAction DragAndDrop(QWidget* target, const QMimeData& data,
                                    Qt::DropActions actions = kAnyAction) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
      return Qt::IgnoreAction;
    }
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(target, &leave);
      return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  }
};

TEST_F(FileDropTest, AFileUrlDroppedOntoTheWindowOpensTheFile) {
  ShowWindow();
  ASSERT_TRUE(WaitUntil([&] { return form().Img2->Picture() != nullptr; }));  // first tick
  const auto data = Urls({QUrl::fromLocalFile(kFlight)});
  EXPECT_EQ(DragAndDrop(&window(), *data), Qt::CopyAction);
  EXPECT_FALSE(LogLoaded);  // once the drop is over
  ASSERT_TRUE(WaitUntil([] { return LogLoaded; })) << ::testing::PrintToString(box().texts());
  EXPECT_EQ(LastFrame, 1799);
  EXPECT_EQ(form().OpenDialog1->FileName(), kFlight.toStdString());
  EXPECT_EQ(widget_as<QComboBox>(form().ComboBox1)->count(), 4);
  EXPECT_TRUE(widget(form().Button2)->isEnabled());
  EXPECT_EQ(widget_as<QLineEdit>(form().Edit2)->text(), "02:59,9");
  EXPECT_TRUE(box().shown().empty());
}

TEST_F(FileDropTest, OfSeveralFilesTheFirstIsOpenedAlsoWhenDroppedOntoAnEditField) {
  ShowWindow();
  // File managers offer the names as text too, which an edit field would
  // insert; the window takes the file instead.
  const auto data = Urls({QUrl::fromLocalFile(kFlightHex), QUrl::fromLocalFile(kFlight)});
  data->setText(kFlightHex + "\n" + kFlight);
  QWidget* field = widget_as<QComboBox>(form().ComboBox1)->lineEdit();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(DragAndDrop(field, *data), Qt::CopyAction);
  ASSERT_TRUE(WaitUntil([] { return LogLoaded; }));
  EXPECT_EQ(form().OpenDialog1->FileName(), kFlightHex.toStdString());
  // The field shows a column name, not the file's.
  EXPECT_THAT(form().ComboBox1->Items(), ::testing::Contains(form().ComboBox1->Text()));
  EXPECT_FALSE(widget_as<QComboBox>(form().ComboBox1)->currentText().contains(".csv"));
}

TEST_F(FileDropTest, ADragThatOffersOnlyAMoveIsRefused) {
  ShowWindow();
  const auto data = Urls({QUrl::fromLocalFile(kFlight)});
  EXPECT_EQ(DragAndDrop(&window(), *data, Qt::MoveAction), Qt::IgnoreAction);
  QTest::qWait(50);
  EXPECT_FALSE(LogLoaded);
  // A link is as good as a copy.
  EXPECT_EQ(DragAndDrop(&window(), *data, Qt::LinkAction), Qt::LinkAction);
  ASSERT_TRUE(WaitUntil([] { return LogLoaded; }));
}

TEST_F(FileDropTest, TextAndRemoteUrlsAreRefusedAndChangeNothing) {
  ShowWindow();
  const auto text = Text(kFlight);
  const auto remote = Urls({QUrl(QStringLiteral("https://example.org/flight.csv"))});
  const auto remote_first =
      Urls({QUrl(QStringLiteral("https://example.org/flight.csv")), QUrl::fromLocalFile(kFlight)});
  for (const QMimeData* data : {text.get(), remote.get(), remote_first.get()}) {
    EXPECT_EQ(DragAndDrop(&window(), *data), Qt::IgnoreAction);
  }
  QTest::qWait(50);
  EXPECT_FALSE(LogLoaded);
  EXPECT_TRUE(form().OpenDialog1->FileName().empty());
  EXPECT_TRUE(form().ComboBox1->Items().empty());
  EXPECT_TRUE(box().shown().empty());
  // Text onto an edit field stays the field's, as before.
  EXPECT_NE(DragAndDrop(widget(form().Edit1), *text), Qt::IgnoreAction);
  EXPECT_TRUE(widget_as<QLineEdit>(form().Edit1)->text().contains(kFlight));
  QTest::qWait(50);
  EXPECT_FALSE(LogLoaded);
}

TEST_F(FileDropTest, AMissingFileShowsTheBoxAndNoDropIsTakenWhileItIsOpen) {
  ShowWindow();
  std::vector<Qt::DropAction> while_open;
  const auto good = Urls({QUrl::fromLocalFile(kFlight)});
  box().while_open = [&](const davrinex::testing::CapturedMessageBox::Box&) {
    while_open.push_back(DragAndDrop(&window(), *good));
  };
  const auto missing = Urls({QUrl::fromLocalFile(DAVRINEX_EXAMPLES_DIR "/no-such-flight.csv")});
  EXPECT_EQ(DragAndDrop(&window(), *missing), Qt::CopyAction);
  ASSERT_TRUE(WaitUntil([&] { return !box().shown().empty(); }));
  QTest::qWait(50);
  EXPECT_THAT(box().texts(), ::testing::ElementsAre("File not found."));
  EXPECT_THAT(while_open, ::testing::ElementsAre(Qt::IgnoreAction));
  EXPECT_FALSE(LogLoaded);
}

TEST(FileArgument, TheFirstArgumentAsAFullPath) {
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> file;
  };
  const std::vector<Case> cases = {
      {{"Davrinex"}, std::nullopt},
      {{"Davrinex", ""}, std::nullopt},
      {{"Davrinex", "/logs/flight.csv"}, "/logs/flight.csv"},
      {{"Davrinex", "/logs/../flight.csv", "second.csv"}, "/flight.csv"},
      {{"Davrinex", "logs/./flight.csv"}, here + "/logs/flight.csv"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const std::string& argument : c.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    EXPECT_EQ(file_argument(static_cast<int>(c.arguments.size()), argv.data()), c.file)
        << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace davrinex::qt
